#pragma once

#include "billframe/store/ActionResult.h"
#include "billframe/store/BillAction.h"
#include "billframe/store/StockPosting.h"

#include <QList>

namespace db {
class Connection;
struct IdMatch;
}
struct BillKind;

// Checks, unchecks, cancels, uncancels and deletes bills of one module. Each call tests the
// state of every chosen bill and writes only when all pass, in one transaction that holds the
// write lock from the first read, so two operators acting on one bill cannot both pass the
// test. Cancelling, uncancelling and deleting move the lines' stock by the kind's sign; where
// the account set forbids negative stock, an action that takes an item below zero is refused
// with the items and nothing moves.
class BillActions {
public:
    enum class NegativeStock { Allowed, Refused };

    BillActions(db::Connection& connection, const BillKind& kind, int loginUserId,
                NegativeStock negativeStock = NegativeStock::Allowed);

    // Ids that name no bill are passed over; when none names one the action is refused.
    ActionResult run(BillAction action, const QList<qint64>& billIds);
    // Checks bills of any kinds together, in one transaction: checking moves no stock and frees
    // no number, so it takes nothing of a kind. The caller tests the operator's right for each
    // bill's kind; a server's function tests it again.
    static ActionResult checkBills(db::Connection& connection, int loginUserId, const QList<qint64>& billIds);

private:
    struct Bill {
        qint64 id = 0;
        QString billNo;
        QString runningNumber;
    };

    // One attempt, in a transaction of its own.
    ActionResult runOnce(BillAction action, const QList<qint64>& billIds);
    ActionResult runWithProgramSql(BillAction action, const QList<qint64>& billIds);
    ActionResult runOnServer(BillAction action, const QList<qint64>& billIds);
    // Whether the bills `ids` stand as `action` leaves them (a deleted one is gone, a checked one
    // carries this operator as its checker).
    bool leftAsDone(BillAction action, const db::IdMatch& ids);
    // The action as the set's function names it.
    static QString serverName(BillAction action);
    ActionResult readAndTest(BillAction action, const db::IdMatch& ids, QList<Bill>* bills);
    // +1 when the action puts the bills' movements into the stock, -1 when it takes them out, 0
    // when it moves none.
    static int direction(BillAction action);
    void write(BillAction action, const QList<Bill>& bills, const db::IdMatch& ids);
    void postStock(const QList<Bill>& bills, int sign);
    // With all kinds kept, the quantities per warehouse of the session's set.
    void postWarehouses(const QList<Bill>& bills, int direction);
    void freeNumbers(const QList<Bill>& bills);

    db::Connection& m_connection;
    const BillKind& m_kind;
    int m_loginUserId;
    NegativeStock m_negativeStock;
};
