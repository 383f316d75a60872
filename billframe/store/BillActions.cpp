/*
 * Carries out one BillAction on a list of bills in icstockbill and turns the outcome into an
 * ActionResult. run() wraps runOnce() so that a conflict repeats the whole attempt, and SetWrites
 * decides whether an attempt goes through the program's own SQL or through a function of the
 * server. The program's way reads and tests the bills, posts their stock, looks for shortages and
 * only then writes the new state, all in one transaction. The server's way makes a single call and
 * translates the reason it returns. Both take their refusal texts from ruleOf().
 */
#include "billframe/store/BillActions.h"

#include "billframe/store/StockPosting.h"
#include "common/BillKinds.h"
#include "common/FunctionCall.h"
#include "common/Session.h"
#include "common/owed/PaymentStore.h"
#include "common/SetWrites.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/ConflictRetry.h"
#include "platform/db/Connection.h"
#include "platform/db/IdMatch.h"

#include <QStringList>

#include <optional>

namespace {

// A state test: the flag column, whether the test is met when it is set (not 0) or when it
// is 0, and the reason shown after the bill number.
struct StateTest {
    int column;          // index in the reading query
    bool metWhenSet;
    const char* reason;
};

// The two tests are tried in order and a bill that meets either one is refused, so each describes
// a forbidden state, not a required one.
struct Rule {
    MessageKind nothingFound;
    StateTest first;
    StateTest second;
};

// Positions in the SELECT of readAndTest(), counted from 0. Changing the column order there means
// changing these and the literal indexes used beside them.
constexpr int StatusCol = 2;
constexpr int CancelCol = 3;

const Rule& ruleOf(BillAction action)
{
    static const Rule check{MessageKind::Warning, {StatusCol, true, "的单据已经审核!操作不成功"},
                            {CancelCol, true, "的单据已经作废!操作不成功"}};
    // Here the first test is met by a 0: a bill with fstatus 0 is refused, one with fstatus 1 and
    // fcancellation 0 passes both tests.
    static const Rule uncheck{MessageKind::Critical, {StatusCol, false, "的单据未审核!操作不成功"},
                              {CancelCol, true, "的单据已经作废!操作不成功"}};
    static const Rule cancel{MessageKind::Warning, {StatusCol, true, "的单据已经审核!操作不成功"},
                             {CancelCol, true, "的单据已经作废!操作不成功"}};
    // The reverse of cancel in its second test: fcancellation 0 is refused, while fstatus must
    // still be 0.
    static const Rule uncancel{MessageKind::Critical, {StatusCol, true, "的单据已经审核!操作不成功"},
                               {CancelCol, false, "的单据未作废!操作不成功"}};
    static const Rule remove{MessageKind::Warning, {StatusCol, true, "的单据已经审核!操作不成功"},
                             {CancelCol, true, "的单据作废!操作不成功"}};
    switch (action) {
    case BillAction::Check: return check;
    case BillAction::Uncheck: return uncheck;
    case BillAction::Cancel: return cancel;
    case BillAction::Uncancel: return uncancel;
    case BillAction::Delete: return remove;
    }
    // Reached only by a value outside the enumeration; the function has to return some reference.
    return check;
}

// An empty flag meets no test; any value other than 0 counts as set.
bool meets(const StateTest& test, const QVariantList& row)
{
    // Empty flags leave before the comparison because toInt() would make them 0. A NULL fstatus
    // therefore passes the first test of Uncheck, where a stored 0 is refused.
    const QVariant flag = row.at(test.column);
    if (flag.isNull() || flag.toString().trimmed().isEmpty())
        return false;
    return (flag.toInt() != 0) == test.metWhenSet;
}

QString whereBills(const db::IdMatch& ids)
{
    return QStringLiteral(" WHERE finterid ") + ids.condition;
}

} // namespace

// The connection and the kind are kept as references, so both must outlive the object.
BillActions::BillActions(db::Connection& connection, const BillKind& kind, int loginUserId, NegativeStock negativeStock)
    : m_connection(connection), m_kind(kind), m_loginUserId(loginUserId), m_negativeStock(negativeStock)
{
}

ActionResult BillActions::run(BillAction action, const QList<qint64>& billIds)
{
    try {
        // A rerun starts again at the reading of the bills, so the states are tested afresh; the
        // lists an attempt builds are local and nothing carries over.
        return db::rerunOnConflict(m_connection, [&] { return runOnce(action, billIds); });
    } catch (const db::DbError& e) {
        // An unknown outcome is still reported as a failure, but with the write key, since the
        // action may in fact have been committed.
        ActionResult failed = ActionResult::failure(e.message(), MessageKind::Critical);
        if (e.kind() == db::DbError::Kind::OutcomeUnknown)
            failed.unsettledKey = m_connection.writeKey();
        return failed;
    } catch (const std::exception& e) {
        return ActionResult::failure(QString::fromUtf8(e.what()), MessageKind::Critical);
    }
}

ActionResult BillActions::checkBills(db::Connection& connection, int loginUserId, const QList<qint64>& billIds)
{
    // Kind 0 only fills the parameter. The kind is read for its stock sign, which a direction of 0
    // cancels, and in freeNumbers(), which only Delete reaches.
    return BillActions(connection, billkinds::of(0), loginUserId).run(BillAction::Check, billIds);
}

ActionResult BillActions::runOnce(BillAction action, const QList<qint64>& billIds)
{
    return SetWrites::of(m_connection).run<ActionResult>([&] { return runWithProgramSql(action, billIds); },
                                                         [&] { return runOnServer(action, billIds); });
}

ActionResult BillActions::runWithProgramSql(BillAction action, const QList<qint64>& billIds)
{
    // Opened before the bills are read, so that the states tested are the ones overwritten. Each
    // return ahead of commit() abandons whatever was posted.
    db::Transaction transaction(m_connection);
    QList<Bill> bills;
    const ActionResult tested = readAndTest(action, db::matchAny(m_connection, billIds), &bills);
    if (!tested.done)
        return tested;
    // From here on only bills actually read count; requested ids without a bill have dropped out.
    QList<qint64> found;
    for (const Bill& bill : bills)
        found << bill.id;
    // Both postings come before write(), because Delete removes the bill's lines and the postings
    // are given nothing but the bill's id to work from.
    postWarehouses(bills, direction(action));
    // Cancelling (-1) a bill of a kind with stockSign 1 gives -1 and lowers the stock; with
    // stockSign -1 it gives 1 and puts the goods back. Check and Uncheck give 0.
    const int sign = direction(action) * m_kind.stockSign;
    if (sign != 0)
        postStock(bills, sign);
    // The shortage test follows the postings and reads through the same connection, so it sees the
    // quantities as this action would leave them.
    if (m_negativeStock == NegativeStock::Refused) {
        ActionResult refused = ActionResult::failure(QString(), MessageKind::None);
        if (sign != 0) {
            const db::Connection::Statement check = StockPosting::loweredBelowZero(m_connection, found, sign, {});
            refused.shortages = StockPosting::shortagesFrom(m_connection.query(check.sql, check.params));
        }
        // The warehouse figures are tested with the bare direction, as they were posted, and not
        // with the kind's sign.
        if (const qint64 defaultStock = session().gDefaultStockId; defaultStock != 0 && direction(action) != 0)
            refused.shortages << StockPosting::placesBelowZero(m_connection, found, direction(action), defaultStock);
        if (!refused.shortages.isEmpty())
            return refused;   // the transaction rolls back as it goes
    }
    write(action, bills, db::matchAny(m_connection, found));
    transaction.commit();
    return ActionResult::success();
}

ActionResult BillActions::readAndTest(BillAction action, const db::IdMatch& ids, QList<Bill>* bills)
{
    // On a refusal the list may already hold the bills that passed before the refused one, so it
    // is usable only when the result is done.
    const Rule& rule = ruleOf(action);
    const db::Recordset rs = m_connection.query(
        QStringLiteral("SELECT finterid, fbillno, fstatus, fcancellation, fBillNumber, fdate FROM icstockbill") + whereBills(ids)
            + QStringLiteral(" ORDER BY finterid"),
        {ids.value});
    if (rs.recordCount() == 0)
        return ActionResult::failure(QStringLiteral("数据读取错误！"), rule.nothingFound);
    // A set that keeps all its kinds changes nothing of a closed period; checking changes no figure.
    std::optional<db::Recordset> periods;
    // Without a periods recordset the refusal text in the loop stays empty and no bill is held
    // back by its date.
    if (session().allKinds() && action != BillAction::Check) {
        const db::Connection::Statement read = PeriodClose::periodsQuery();
        periods = m_connection.query(read.sql, read.params);
    }
    for (const QVariantList& row : rs.rows()) {
        // Only the first ten characters are parsed, so a value such as 2024-03-05T00:00:00 yields
        // 2024-03-05.
        const QDate date = QDate::fromString(row.at(5).toString().left(10), Qt::ISODate);
        if (const QString closed = periods ? PeriodClose::actionRefusal(*periods, date) : QString(); !closed.isEmpty())
            return ActionResult::failure(QStringLiteral("编号为:%1的单据：%2").arg(row.at(1).toString(), closed), MessageKind::Warning);
        // The first met test decides the message: a bill that is both checked and cancelled is
        // reported by Check as already checked. As the rows come in id order, the lowest refused
        // id is the one named.
        for (const StateTest& test : {rule.first, rule.second}) {
            if (meets(test, row))
                return ActionResult::failure(QStringLiteral("编号为:") + row.at(1).toString() + QString::fromUtf8(test.reason),
                                             MessageKind::Warning);
        }
        bills->append({row.at(0).toLongLong(), row.at(1).toString(), row.at(4).toString().trimmed()});
    }
    // Payments matter to unchecking alone, and are asked about once for all the bills after each
    // has passed its state tests.
    if (action == BillAction::Uncheck) {
        QList<qint64> found;
        for (const Bill& bill : *bills)
            found << bill.id;
        if (const QString settled = owed::PaymentStore::uncheckRefusal(m_connection, found); !settled.isEmpty())
            return ActionResult::failure(settled, MessageKind::Warning);
    }
    return ActionResult::success();
}

// A server set the program logged in to acts in its own functions, which test the operator's
// right, the bills' state, the closed period and the negative stock, and set the checker.
ActionResult BillActions::runOnServer(BillAction action, const QList<qint64>& billIds)
{
    const Rule& rule = ruleOf(action);
    const db::IdMatch ids = db::matchAny(m_connection, billIds);
    // Direction 0 separates Check and Uncheck, told apart by a 1 or 0 parameter, from the actions
    // that move stock and go by name. Both answers begin with the same three columns; only
    // move_bills adds the item columns.
    const db::Connection::Statement call =
        direction(action) == 0
            ? db::Connection::Statement{QStringLiteral("SELECT fbillno, reason, closed FROM api.check_bills(CAST(? AS bigint[]), ? = 1)"),
                                        {ids.value, action == BillAction::Check ? 1 : 0}}
            : db::Connection::Statement{QStringLiteral("SELECT fbillno, reason, closed, fitemid, fnumber, fname, fmodel, funit, ftaken, fqty, "
                                                       "fplace FROM api.move_bills(CAST(? AS bigint[]), ?)"),
                                        {ids.value, serverName(action)}};
    // The call goes with its commit: a refusal writes nothing, so nothing waits on the answer.
    const QList<db::Recordset> answers = FunctionCall::runAll(m_connection, {call});
    // Kept, its answer lost: the bills tell whether the function did the work; where it refused,
    // it wrote nothing, and asking again tells why.
    if (answers.isEmpty())
        return leftAsDone(action, ids) ? ActionResult::success() : runOnServer(action, billIds);
    const db::Recordset& answer = answers.first();
    // value(0) gives an empty row when there are none. Even a success must return a row, with
    // reason 0, or it is reported as no bill found.
    const QVariantList row = answer.rows().value(0);
    if (row.isEmpty())
        return ActionResult::failure(QStringLiteral("数据读取错误！"), rule.nothingFound);
    const QString billNo = row.at(0).toString();
    switch (row.at(1).toInt()) {
    case 0: break;
    case 3: return ActionResult::failure(QStringLiteral("编号为:%1的单据：%2").arg(billNo, PeriodClose::actionRefusalOf(row.at(2).toString())),
                                         MessageKind::Warning);
    // One row per short item, its columns 3 to 10 in the order of the Shortage fields. The message
    // stays empty because the shortages themselves are the answer.
    case 4: {
        ActionResult refused = ActionResult::failure(QString(), MessageKind::None);
        for (const QVariantList& item : answer.rows())
            refused.shortages << StockPosting::Shortage{item.at(3).toLongLong(), item.at(4).toString(), item.at(5).toString(), item.at(6).toString(),
                                                        item.at(7).toString(), item.at(8).toDouble(), item.at(9).toDouble(), item.at(10).toString()};
        return refused;
    }
    default:
        // Reason 1 stands for the rule's first test and any other remaining value for the second,
        // so the operator reads the same text as from readAndTest().
        const StateTest& test = row.at(1).toInt() == 1 ? rule.first : rule.second;
        return ActionResult::failure(QStringLiteral("编号为:") + billNo + QString::fromUtf8(test.reason), MessageKind::Warning);
    }
    return ActionResult::success();
}

// Counts the bills that do not yet stand as the action leaves them. If 5 and 6 were to be
// cancelled and 6 still has fcancellation 0, the count is 1 and the answer false.
bool BillActions::leftAsDone(BillAction action, const db::IdMatch& ids)
{
    // Kept for Delete, where a row that still exists is by itself proof that the work was not
    // done.
    QString undone = QStringLiteral("1 = 1");
    QVariantList params{ids.value};
    switch (action) {
    case BillAction::Check:
        undone = QStringLiteral("(fstatus <> 1 OR fchecker <> ?)");
        // Appended after ids.value because its placeholder follows the WHERE condition in the
        // finished statement.
        params << m_loginUserId;
        break;
    case BillAction::Uncheck: undone = QStringLiteral("fstatus <> 0"); break;
    case BillAction::Cancel: undone = QStringLiteral("fcancellation <> 1"); break;
    case BillAction::Uncancel: undone = QStringLiteral("fcancellation <> 0"); break;
    case BillAction::Delete: break;
    }
    return m_connection.scalar(QStringLiteral("SELECT count(*) FROM icstockbill") + whereBills(ids) + QStringLiteral(" AND ") + undone, params)
               .toLongLong()
           == 0;
}

// Check and Uncheck yield an empty name, which runOnServer() never sends, as their direction of 0
// leads to check_bills.
QString BillActions::serverName(BillAction action)
{
    switch (action) {
    case BillAction::Cancel: return QStringLiteral("cancel");
    case BillAction::Uncancel: return QStringLiteral("uncancel");
    case BillAction::Delete: return QStringLiteral("delete");
    case BillAction::Check:
    case BillAction::Uncheck: break;
    }
    return {};
}

// The 0 also steers control: it skips both postings and the shortage tests, and selects the server
// function.
int BillActions::direction(BillAction action)
{
    switch (action) {
    case BillAction::Cancel:
    case BillAction::Delete: return -1;
    case BillAction::Uncancel: return 1;
    case BillAction::Check:
    case BillAction::Uncheck: break;
    }
    return 0;
}

// The bills' new state; their stock has been moved already.
void BillActions::write(BillAction action, const QList<Bill>& bills, const db::IdMatch& ids)
{
    switch (action) {
    case BillAction::Check:
        // The operator's id is bound first, since the SET clause stands before the condition.
        m_connection.execute(QStringLiteral("UPDATE icstockbill SET fchecker = ?, fstatus = 1") + whereBills(ids), {m_loginUserId, ids.value});
        return;
    case BillAction::Uncheck:
        m_connection.execute(QStringLiteral("UPDATE icstockbill SET fchecker = 0, fstatus = 0") + whereBills(ids), {ids.value});
        return;
    case BillAction::Cancel:
        m_connection.execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1") + whereBills(ids), {ids.value});
        break;
    case BillAction::Uncancel:
        m_connection.execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 0") + whereBills(ids), {ids.value});
        break;
    case BillAction::Delete:
        freeNumbers(bills);
        m_connection.execute(QStringLiteral("DELETE FROM icstockbill") + whereBills(ids), {ids.value});
        m_connection.execute(QStringLiteral("DELETE FROM icstockbillentry") + whereBills(ids), {ids.value});
        break;
    }
    // Check and Uncheck have returned by now; only the actions that moved stock clear up after it.
    StockPosting::removeEmptyRows(m_connection);
}

// The sign already includes the kind's own, unlike the direction that postWarehouses() receives.
void BillActions::postStock(const QList<Bill>& bills, int sign)
{
    for (const Bill& bill : bills)
        StockPosting::post(m_connection, bill.id, sign);
}

void BillActions::postWarehouses(const QList<Bill>& bills, int direction)
{
    // A default warehouse id of 0 switches these postings off, and runWithProgramSql() leaves out
    // their shortage test on the same condition.
    const qint64 defaultStock = session().gDefaultStockId;
    if (direction == 0 || defaultStock == 0)
        return;
    for (const Bill& bill : bills) {
        const db::Connection::Statement posting = WarehouseStock::posting(bill.id, direction, defaultStock);
        m_connection.execute(posting.sql, posting.params);
    }
}

// A bill without a running number (one typed by hand, or an old one) frees nothing.
void BillActions::freeNumbers(const QList<Bill>& bills)
{
    for (const Bill& bill : bills) {
        bool numeric = false;
        // A running number of 57 goes on; an empty one, A12, 0 and -3 are skipped.
        const qint64 number = bill.runningNumber.toLongLong(&numeric);
        if (!numeric || number <= 0)
            continue;
        // The finterid column here takes the freed running number, not the bill's id. A number
        // already listed for the kind is passed over, so it cannot fail the whole deletion.
        m_connection.execute(QStringLiteral("INSERT INTO tblBillNoAdd (finterid, ftypeid, fbillnumber) VALUES (?, ?, ?)"
                                            " ON CONFLICT (ftypeid, finterid) DO NOTHING"),
                             {number, m_kind.kind, bill.billNo});
    }
}
