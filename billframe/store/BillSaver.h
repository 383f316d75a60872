#pragma once

#include "billframe/store/BillLayout.h"
#include "billframe/store/BillNumbering.h"
#include "billframe/store/SaveContext.h"
#include "billframe/store/SaveResult.h"
#include "billframe/store/StockPosting.h"

#include <QStringList>
#include <functional>

struct BillData;

// Writes a bill of one kind, its lines and its stock movement, all in one transaction: the
// bill id, the running number and a reused freed number are taken inside it, so a failed save
// leaves every counter as it was and two saves at once get distinct ids and numbers. On a
// server, new bills are written beside one another and take their id and number in turn, last.
// Refusals come back in the result; database and conversion errors are thrown after the
// rollback. A save the server undid where it met another program's is run again unseen; one
// whose commit's answer was lost and could not be settled comes back unsettled, with its key.
// On a server set logged in through the program's functions, the server's functions check,
// number and write the bill instead, in one exchange with the commit.
class BillSaver {
public:
    // Its first save throws db::DbError when a field name of the layout is not a column of the
    // bill tables.
    BillSaver(db::Connection& connection, const BillLayout& layout);

    SaveResult insertBill(const BillData& bill, const SaveContext& context);
    SaveResult updateBill(qint64 billId, const BillData& bill, const SaveContext& context);

    // Runs `save` with the context's check; when the check asks something, asks it after the
    // rollback and, on yes, runs `save` again without the check.
    static SaveResult confirmed(const std::function<SaveResult(const SaveContext&)>& save, SaveContext context);
    // A new bill whose save's answer was lost though the server kept it: its id and numbers,
    // found in `connection` by the save's key, where `result` lacks them. False where the key
    // was kept without a bill: the save's answer was a refusal or a question about stock, and
    // nothing of the bill is stored.
    static bool findSaved(db::Connection& connection, const QString& key, SaveResult& result);

private:
    // A save reads what it must first, then sends its writes together.
    using Statement = db::Connection::Statement;
    using Writes = QList<Statement>;

    // On a server set logged in through the program's functions, a save is one call of them,
    // sent with the commit: the server checks the operator's right and the bill, numbers, writes
    // and posts it, and sets the maker and the status itself.
    SaveResult insertThroughFunctions(const BillData& bill, const SaveContext& context);
    SaveResult insertCalled(const BillData& bill, const SaveContext& context);
    SaveResult updateThroughFunctions(qint64 billId, const BillData& bill, const SaveContext& context);
    // The head's values keyed by their columns, and the lines', as JSON.
    QString headObject(const BillData& bill) const;
    QString lineObjects(const BillData& bill) const;
    // Sends `call` with the commit and reads what it answered into `result`: the bill as stored,
    // or why not.
    SaveResult calledAndCommitted(db::Transaction& tx, const Statement& call, const SaveContext& context, SaveResult result);
    SaveResult fromAnswer(const db::Recordset& answer, const SaveContext& context, SaveResult result);
    // Reads the bill tables' columns, where they are still to be read.
    void readColumns();
    // The id and numbers of the bill the row of `head` holds (finterid, fBillNumber, fbillno).
    static void takeHead(const db::Recordset& head, SaveResult& result);
    // One attempt each, in a transaction of its own.
    SaveResult insertOnce(const BillData& bill, const SaveContext& context);
    SaveResult updateOnce(qint64 billId, const BillData& bill, const SaveContext& context);
    QVariantList headValues(const BillData& bill) const;
    // Commits after `writes`; a commit whose answer was lost and could not be settled leaves
    // `result` unsettled.
    SaveResult committed(db::Transaction& tx, const Writes& writes, SaveResult result);
    // The bill id the UPDATE of the id counter returned, or the first one.
    qint64 billIdFrom(const db::Recordset& taken);
    // Takes the turn, and the bill's id and number into `result`, adding the writes that take the
    // number; the refusal where the number repeats.
    std::optional<SaveResult> takeIdAndNumber(const BillData& bill, const SaveContext& context, SaveResult& result,
                                              Writes& writes);
    // The number drawn from what was read at the turn, and the writes that take it.
    billnumbering::Drawn takeNumber(const BillData& bill, const SaveContext& context,
                                    const billnumbering::NumberingReads& read, Writes& writes);
    QList<int> insertLines(qint64 billId, const BillData& bill, int nextEntryId, bool keepIds, Writes& writes) const;
    // The head of a new bill, under the id and numbers `taken` carries.
    Statement headInsert(const BillData& bill, const SaveContext& context, const SaveResult& taken) const;
    // What a save moved in the warehouses, for their check: a select of fitemid, fstockid, fqty
    // with what it binds, and what returning a changed bill's old lines took out of each place.
    struct PlaceMoves {
        QString sql;
        QVariantList params;
        WarehouseStock::Quantities givenBack;
    };
    // Where the negative-stock rule, the closed periods or the context's check have something to
    // look at, sends the writes and returns the refusal or question about bill `billId` dated
    // `date`, whose rollback is left to the caller; otherwise leaves the writes to go with the next
    // statements. `givenBack` is what returning a changed bill's old lines took.
    std::optional<SaveResult> refusedAfter(Writes& writes, qint64 billId, QDate date, const SaveContext& context,
                                           const StockPosting::Taken& givenBack = {},
                                           const std::optional<PlaceMoves>& places = std::nullopt);
    // Sends the writes, with the negative-stock check where the set forbids negative stock (for
    // each warehouse too where `places` says what moved) and the read of the periods where the set
    // closes them, and returns that refusal or the context's question, as refusedAfter does; `sent`
    // gets the rows of each write.
    std::optional<SaveResult> sendChecked(Writes writes, QList<db::Recordset>& sent, qint64 billId, QDate date,
                                          const SaveContext& context, const StockPosting::Taken& givenBack = {},
                                          const std::optional<PlaceMoves>& places = std::nullopt);
    // The warehouses the head of `bill` names.
    WarehouseStock::BillPlaces placesOf(const BillData& bill, const SaveContext& context) const;
    // Where the set keeps all its kinds, adds the posting of the new bill's lines, stored under
    // `linesId`, to the warehouses and returns their moves; nothing otherwise.
    std::optional<PlaceMoves> newPlaceMoves(qint64 linesId, const BillData& bill, const SaveContext& context,
                                            Writes& writes) const;
    std::optional<BillRefusal> refuseChange(qint64 billId, const BillData& bill, const SaveContext& context);

    db::Connection& m_db;
    BillLayout m_layout;
    QList<BillColumn> m_stored;
    QStringList m_headNames;       // quoted, lookup fields first
    QString m_lineColumns;
    QString m_lineMarks;           // one line's placeholders, in brackets
};
