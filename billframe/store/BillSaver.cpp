/*
 * Saves new and changed bills together with their number and stock movement, and with their
 * warehouse movement where a default warehouse is set. Each save hands two routes to SetWrites:
 * statements built here, or one call of a server function with the bill as JSON. The statement
 * route collects writes in a list, sends them with the checks and ends in a commit; a refusal or a
 * question returns before that commit, so the transaction undoes what was sent. Column names must
 * be read before head and line statements are built. A commit whose outcome is unknown is reported
 * as unsettled, with the save's key.
 */
#include "billframe/store/BillSaver.h"

#include "billframe/store/BillChecks.h"
#include "billframe/store/BillData.h"
#include "billframe/store/RateCells.h"
#include "billframe/store/SaveAnswer.h"
#include "billframe/store/StockPosting.h"
#include "common/FunctionCall.h"
#include "common/SetWrites.h"
#include "common/owed/CreditCheck.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/WarehouseStock.h"
#include "common/CellConversion.h"
#include "platform/db/ConflictRetry.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

// Stored for a date cell that is blank or does not read as an ISO date.
const QString kNoDate = QStringLiteral("1900-01-01");
// A bill's lines go in groups of a power of two up to this many: one statement a group, and a
// few statement texts serve every bill.
constexpr int kLinesPerInsert = 64;

// Gives the largest power of two that exceeds neither the remaining lines nor the limit: 100 lines
// go as 64, 32 and 4. `remaining` must be at least 1, since the result is never 0.
int groupSize(qsizetype remaining)
{
    int size = 1;
    while (size * 2 <= std::min<qsizetype>(remaining, kLinesPerInsert))
        size *= 2;
    return size;
}

// The name becomes part of the SQL text, where it cannot be bound as a parameter, so it must first
// be found among the table's real columns. Case is ignored, and the layout's own spelling is what
// gets quoted.
QString checkedName(const QStringList& columns, const QString& table, const QString& name)
{
    if (!columns.contains(name, Qt::CaseInsensitive))
        throw db::DbError(QStringLiteral("%1 中没有字段 %2").arg(table, name));
    return db::Connection::quoteName(name);
}

// A count of 3 gives ?,?,? and a count of 0 gives an empty text.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The counterpart of the reader's sign handling. A rate is first converted to its stored form;
// then a red column of a red bill changes sign, so a typed 5 is stored as -5.
QVariant signedNumber(double value, const BillColumn& column, bool red)
{
    if (column.role == ColumnRoles::Rate)
        value = ratecells::stored(value);
    return red && column.isRed ? -value : value;
}

// The stored value of one cell of a bill line.
QVariant lineValue(const BillColumn& column, const LineCell& cell, bool red)
{
    // The id alone decides here; unlike in lookupValue, the cell's shown text is not consulted.
    if (column.lookupClass != 0)
        return cellconv::changeToNumber(cell.id);
    switch (column.type) {
    case BillColumn::Integer:
    case BillColumn::Decimal:
        return signedNumber(cellconv::changeToFloat(cell.text), column, red);
    // These columns store the cell's number, not its text, so the way the text is written does not
    // change what is stored.
    case BillColumn::Money:
    case BillColumn::Percent:
        return signedNumber(cell.value, column, red);
    case BillColumn::Date: {
        const QString text = cell.text.trimmed();
        // The trimmed text itself is stored once it proves to be a real date: 2024-02-29 is kept,
        // 2024-02-30 becomes kNoDate.
        return QDate::fromString(text, Qt::ISODate).isValid() ? text : kNoDate;
    }
    default:
        return cellconv::changeToString(cell.text);
    }
}

// Clearing a box may leave its old id behind, so an empty text counts as no choice and gives 0,
// just as an empty id does.
QVariant lookupValue(const QString& shown, const QString& id)
{
    if (shown.trimmed().isEmpty() || id.trimmed().isEmpty())
        return 0;
    return cellconv::changeToNumber(id);
}

// Why a bill is not saved, as the operator reads it, whoever finds it: the program or the server.
BillRefusal unreadable()
{
    return BillRefusal{QStringLiteral("数据读取错误!"), MessageKind::Critical};
}
const QString kChecked = QStringLiteral("该单据已经审核,不能修改,操作不成功");
const QString kCancelled = QStringLiteral("该单据已经作废,不能修改,操作不成功！");
const QString kNewNumberTaken = QStringLiteral("单据编号不能重复!");
// For a changed bill the taken number is told as critical, while kNewNumberTaken goes out with the
// default warning kind.
BillRefusal changedNumberTaken()
{
    return BillRefusal{QStringLiteral("编号不能重复!"), MessageKind::Critical};
}

// Reaches the operator only when the second attempt in insertThroughFunctions has lost its answer
// as well.
const QString kAnswerLost = QStringLiteral("数据库服务器的回答在网络上丢失了。服务器没有保存这张单据，没有保存任何内容；"
                                           "单据仍在窗口中，请再保存一次。");

QString repeatedNumber(const QString& billNo)
{
    return QStringLiteral("单据编号%1已被使用。编号前缀中没有“序号”，编不出新的编号，请在“单据编号管理”中给前缀加上“序号”后再保存。")
        .arg(billNo);
}

QString compact(const QJsonDocument& document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

using namespace saveanswer;
// The order is a contract, because the answer is read by position: 0 is the reason, 1 to 4
// describe the saved bill, 5 is the closed period and 6 to 13 are one shortage. A column added in
// the middle would shift every index after it in fromAnswer and shortagesAnswered.
const QString kAnswerColumns = QStringLiteral("reason, finterid, fbillnumber, fbillno, fentryids, closed, fitemid, fnumber, fname, "
                                              "fmodel, funit, ftaken, fqty, fplace");

// Each row of the answer is one shortage; fromAnswer takes the reason from the first row alone.
QList<StockShortage> shortagesAnswered(const db::Recordset& answer)
{
    QList<StockShortage> items;
    for (const QVariantList& row : answer.rows())
        items << StockShortage{row.at(6).toLongLong(), row.at(7).toString(), row.at(8).toString(), row.at(9).toString(),
                               row.at(10).toString(), row.at(11).toDouble(), row.at(12).toDouble(), row.at(13).toString()};
    return items;
}

// When the server asks about stock below zero: 2 whatever the save took, 1 only where it took
// stock below zero; 0 where the save is not to ask.
int askingOf(const SaveContext& context, bool newBill)
{
    if (!context.check)
        return 0;
    // A changed bill gets 2 whenever there is a check, even if checksShortagesOnly is set.
    return newBill && context.checksShortagesOnly ? 1 : 2;
}

} // namespace

// m_stored fixes the order of the line columns: readColumns names them and insertLines gives their
// values in this same order.
BillSaver::BillSaver(db::Connection& connection, const BillLayout& layout)
    : m_db(connection), m_layout(layout), m_stored(layout.storedColumns())
{
}

// Checks the layout's column names against the database and keeps the SQL pieces made from them
// for later saves. m_lineColumns doubles as the mark that this is done: it cannot be empty
// afterwards, since three fixed columns lead it.
void BillSaver::readColumns()
{
    if (!m_lineColumns.isEmpty())
        return;
    const QList<QStringList> columns = m_db.columnsOfEach({QStringLiteral("icstockbill"), QStringLiteral("icstockbillentry")});
    // Lookup fields come before text fields and unnamed fields are left out. headValues must walk
    // the fields in the same way, because names and values are matched by position alone.
    for (const QList<HeaderField>* fields : {&m_layout.lookupFields, &m_layout.textFields})
        for (const HeaderField& field : *fields)
            if (!field.fieldName.isEmpty())
                m_headNames << checkedName(columns.at(0), QStringLiteral("icstockbill"), field.fieldName);

    // insertLines starts every row with the values of these three columns, in this order: the
    // bill's id, the line's place and its entry id.
    QStringList names = {QStringLiteral("finterid"), QStringLiteral("forderid"), QStringLiteral("fentryid")};
    for (const BillColumn& column : m_stored)
        names << checkedName(columns.at(1), QStringLiteral("icstockbillentry"), column.fieldName);
    m_lineColumns = names.join(QLatin1Char(','));
    // The marks of one whole line; with two stored columns they are (?,?,?,?,?).
    m_lineMarks = QLatin1Char('(') + placeholders(int(names.size())) + QLatin1Char(')');
}

// Gives the values that belong to m_headNames, position by position. A field's index counts from 1
// and the bill's lists from 0. A list too short for an index yields an empty text, which
// lookupValue turns into 0.
QVariantList BillSaver::headValues(const BillData& bill) const
{
    QVariantList values;
    for (const HeaderField& field : m_layout.lookupFields)
        if (!field.fieldName.isEmpty())
            values << lookupValue(bill.lookupTexts.value(field.index - 1), bill.lookupIds.value(field.index - 1));
    for (const HeaderField& field : m_layout.textFields)
        if (!field.fieldName.isEmpty())
            values << bill.fieldTexts.value(field.index - 1).trimmed();
    return values;
}

// `taken` is the answer to raising the ICStockBill counter and holds its new value: a counter of
// 41 gives the bill id 42. No row means that there is no such counter yet, so it is started at 1
// and this bill gets that first id.
qint64 BillSaver::billIdFrom(const db::Recordset& taken)
{
    if (taken.recordCount() > 0)
        return taken.rows().first().first().toLongLong();
    m_db.execute(QStringLiteral("INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES ('ICStockBill', 1)"));
    return 1;
}

// Settles the bill's number and adds to `writes` the statements that record it. They take effect
// with the commit, so a save that is refused afterwards uses up no number. A kind without a
// numbering row cannot be saved at all.
billnumbering::Drawn BillSaver::takeNumber(const BillData& bill, const SaveContext& context,
                                           const billnumbering::NumberingReads& read, Writes& writes)
{
    if (!read.row)
        throw db::DbError(QStringLiteral("单据类型 %1 没有编号设置，单据不能保存").arg(context.kind));
    // Freed numbers are handed over only where the context lets them be used again; otherwise
    // drawNumber gets an empty list.
    const billnumbering::Drawn drawn =
        context.typedNumbers
            ? billnumbering::typedNumber(m_db, context.kind, *read.row, bill.date, bill.numberText)
            : billnumbering::drawNumber(m_db, context.kind, *read.row, bill.date,
                                        context.reuseFreed ? read.freed : QList<qint64>(), read.firstFree);
    // A number taken from the freed ones leaves the kind's counter where it stands.
    if (!drawn.freed)
        writes << Statement{QStringLiteral("UPDATE tblMaxBillNo SET fbillno = ? WHERE fTypeId = ?"), {drawn.counter, context.kind}};
    // A freed number equal to the one taken, or already carried by a bill, is never offered again.
    for (qint64 used : drawn.freedInUse + QList<qint64>{drawn.serial.toLongLong()})
        writes << Statement{QStringLiteral("DELETE FROM tblBillNoAdd WHERE ftypeid = ? AND finterid = ?"), {context.kind, used}};
    return drawn;
}

// Adds the INSERT statements for the lines and returns their entry ids in line order. With
// keepIds, a line that has an id keeps it and the rest are numbered from nextEntryId: ids 3, 0 and
// 5 with nextEntryId 6 become 3, 6 and 5. Without keepIds the ids are 1, 2, 3 and so on. The order
// column is numbered afresh from 1 in both cases.
QList<int> BillSaver::insertLines(qint64 billId, const BillData& bill, int nextEntryId, bool keepIds, Writes& writes) const
{
    QList<int> entryIds;
    QList<QVariantList> rows;
    for (const BillLine& line : bill.lines) {
        const int order = int(entryIds.size()) + 1;
        int entryId = order;
        if (keepIds)
            entryId = line.entryId > 0 ? line.entryId : nextEntryId++;
        QVariantList values = {billId, order, entryId};
        for (const BillColumn& column : m_stored)
            values << lineValue(column, line.cells.value(column.col), bill.red);
        rows << values;
        entryIds << entryId;
    }
    // Seventy lines make three statements, of 64, 4 and 2 rows; a bill without lines makes none.
    for (qsizetype first = 0; first < rows.size();) {
        const int size = groupSize(rows.size() - first);
        QStringList marks;
        QVariantList values;
        for (qsizetype row = first; row < first + size; ++row) {
            marks << m_lineMarks;
            // Appends the row's values one by one, not as a nested list, so that they line up with
            // the question marks.
            values << rows.at(row);
        }
        writes << Statement{QStringLiteral("INSERT INTO icstockbillentry (%1) VALUES %2").arg(m_lineColumns, marks.join(QLatin1Char(','))),
                            values};
        first += size;
    }
    return entryIds;
}

// The warehouses are compared first, since that needs nothing but the layout and the bill. What
// follows may run more than once after a conflict, so each attempt opens its own transaction and
// builds its own writes and result.
SaveResult BillSaver::insertBill(const BillData& bill, const SaveContext& context)
{
    if (std::optional<BillRefusal> refusal = billchecks::distinctWarehouses(m_layout, bill))
        return SaveResult{refusal};
    return SetWrites::of(m_db).run<SaveResult>([&] { return db::rerunOnConflict(m_db, [&] { return insertOnce(bill, context); }); },
                                               [&] { return db::rerunOnConflict(m_db, [&] { return insertThroughFunctions(bill, context); }); });
}

// Without a row the result stays as it was, and findSaved then sees an id that is still 0.
void BillSaver::takeHead(const db::Recordset& head, SaveResult& result)
{
    if (head.recordCount() == 0)
        return;
    const QVariantList& row = head.rows().first();
    result.billId = row.at(0).toLongLong();
    result.serial = row.at(1).toString();
    result.billNo = row.at(2).toString();
}

// Looks up a bill by the key its save was sent under. It returns true without searching when the
// id is already known or there is no key; false means that the search ran and no bill was found.
bool BillSaver::findSaved(db::Connection& connection, const QString& key, SaveResult& result)
{
    if (result.billId != 0 || key.isEmpty())
        return true;
    const db::Connection::Statement kept = connection.keptBillRead(key);
    takeHead(connection.query(QStringLiteral("SELECT finterid, fBillNumber, fbillno FROM icstockbill WHERE finterid = (%1)").arg(kept.sql),
                              kept.params),
             result);
    return result.billId != 0;
}

// One attempt at a new bill through statements. The lines and their stock movement are sent
// together with the checks, the head is written only once these have passed, and everything
// becomes lasting in the commit at the end. Every return before that leaves the transaction
// uncommitted.
SaveResult BillSaver::insertOnce(const BillData& bill, const SaveContext& context)
{
    readColumns();
    // A typed number must differ from every kind's numbers, so such a save has the set alone.
    db::Transaction tx(m_db, context.typedNumbers ? db::Connection::Writing::Alone : db::Connection::Writing::Alongside);
    if (context.typedNumbers && billnumbering::inUse(m_db, bill.numberText, std::nullopt))
        return SaveResult{BillRefusal{kNewNumberTaken}};

    // Where the set lets in one writer at a time, the bill takes its id and number first and its
    // lines go in under that id. Elsewhere it writes its lines beside other programs' saves and
    // takes its turn only for its id and number, which are thus taken last: until then the lines
    // and their stock movement stand under an id of their own that no stored bill has and no
    // other save takes at the same time.
    const bool numberedFirst = m_db.oneWriterAtATime();
    SaveResult result;
    Writes writes;
    if (numberedFirst) {
        if (std::optional<SaveResult> refused = takeIdAndNumber(bill, context, result, writes))
            return *refused;
    }
    // Session 7 puts its lines under -8, whereas billIdFrom starts the real ids at 1.
    const qint64 linesId = numberedFirst ? result.billId : -1 - m_db.sessionNumber();
    result.entryIds = insertLines(linesId, bill, 1, false, writes);
    // The posting is given only an id and works from the lines stored under it, so it must follow
    // their INSERT statements.
    writes << StockPosting::posting(linesId, context.stockSign) << StockPosting::emptiedRowsRemoval(linesId);
    const std::optional<PlaceMoves> places = newPlaceMoves(linesId, bill, context, writes);
    QList<db::Recordset> sent;
    // The exchange empties `writes`, so that what is sent here does not go out again with the
    // commit.
    if (std::optional<SaveResult> refused = sendChecked(std::exchange(writes, {}), sent, linesId, bill.date, context, {}, places))
        return *refused;
    if (!numberedFirst) {
        if (std::optional<SaveResult> refused = takeIdAndNumber(bill, context, result, writes))
            return *refused;
    }
    // The head carries the id, the serial and the number, so it can be built only now, when both
    // orders have taken them.
    writes << headInsert(bill, context, result);
    // Moves the lines from their temporary id to the real one, for instance from -8 to 42.
    if (!numberedFirst)
        writes << Statement{QStringLiteral("UPDATE icstockbillentry SET finterid = ? WHERE finterid = ?"), {result.billId, linesId}};
    // A save whose commit's answer is lost is found again by its key.
    if (!m_db.writeKey().isEmpty())
        writes << Statement{QStringLiteral("UPDATE tblWriteKey SET fbill = ? WHERE fkey = ?"), {result.billId, m_db.writeKey()}};
    return committed(tx, writes, std::move(result));
}

// Fills the id, serial and number in `result` and adds the numbering's statements to `writes`. A
// returned value is a refusal that the caller must pass on without committing; nullopt means to go
// on.
std::optional<SaveResult> BillSaver::takeIdAndNumber(const BillData& bill, const SaveContext& context, SaveResult& result,
                                                     Writes& writes)
{
    // The turn, the id, the numbering row, the freed numbers and the first free number after the
    // counter travel together; most saves need nothing more before their commit.
    const QList<db::Recordset> read =
        m_db.queryAll(QList<Statement>{m_db.turnTaking(),
                                       {QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE ftablename = 'ICStockBill' "
                                                       "RETURNING fmaxnum"),
                                        {}}}
                      + billnumbering::numberingQueries(context.kind, bill.date));
    // The answers come in the order of the statements: 0 is the turn, 1 the raised id counter, and
    // from 2 on the numbering reads. A statement added in front would shift them.
    result.billId = billIdFrom(read.at(1));
    const billnumbering::Drawn number = takeNumber(bill, context, billnumbering::numberingFrom(read.mid(2), bill.date), writes);
    // The id counter has already been raised here, but the refusal leaves without a commit, which
    // takes that back as well.
    if (number.repeats)
        return SaveResult{BillRefusal{repeatedNumber(number.billNo)}};
    result.serial = number.serial;
    result.billNo = number.billNo;
    return std::nullopt;
}

// Sends the remaining writes with the commit. If the outcome is unknown, the bill may or may not
// be stored, so this is neither a success nor a refusal: the result carries the key and the
// engine's text for settling it later. Other errors are thrown on, so that rerunOnConflict can see
// a conflict.
SaveResult BillSaver::committed(db::Transaction& tx, const Writes& writes, SaveResult result)
{
    try {
        tx.commitAfter(writes);
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::Kind::OutcomeUnknown)
            throw;
        result.unsettled = SaveResult::Unsettled{m_db.writeKey(), e.engineText()};
    }
    return result;
}

// Columns and values are built in the same three runs: the fixed start, the layout's fields and
// the fixed end. A change to one run needs the same change in the other. `taken` must already hold
// the id, serial and number.
BillSaver::Statement BillSaver::headInsert(const BillData& bill, const SaveContext& context, const SaveResult& taken) const
{
    QStringList columns = {QStringLiteral("finterid"), QStringLiteral("fstatus"), QStringLiteral("fcancellation")};
    columns << m_headNames;
    columns << QStringList{QStringLiteral("fdate"), QStringLiteral("fOperator"), QStringLiteral("ftrantype"),
                           QStringLiteral("fyear"), QStringLiteral("fperiod"), QStringLiteral("frob"),
                           QStringLiteral("fBillNumber"), QStringLiteral("fbillno")};
    // A new bill starts with status 0 and not cancelled, which is the state refuseChange demands
    // before a change.
    QVariantList values = {taken.billId, 0, 0};
    values << headValues(bill);
    values << QVariantList{bill.date.toString(Qt::ISODate), context.userId, context.kind, context.year, context.period,
                           bill.red ? 1 : 0, taken.serial, taken.billNo};
    return {QStringLiteral("INSERT INTO icstockbill (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), placeholders(int(columns.size()))),
            values};
}

// With nothing to check, `writes` stays full and goes out with the commit. Otherwise it is sent
// here together with the checks and left empty, so the commit that follows does not repeat it.
std::optional<SaveResult> BillSaver::refusedAfter(Writes& writes, qint64 billId, QDate date, const SaveContext& context,
                                                  const StockPosting::Taken& givenBack, const std::optional<PlaceMoves>& places)
{
    if (!context.forbidsNegativeStock && !context.check && context.defaultStock == 0 && context.creditCustomer == 0)
        return std::nullopt;
    QList<db::Recordset> sent;
    return sendChecked(std::exchange(writes, {}), sent, billId, date, context, givenBack, places);
}

// Sends the writes and judges what they did, within the caller's transaction. The order of the
// tests decides which refusal is told: closed period, stock below zero, credit, and last the
// question to the operator. For a new bill that is numbered last, `billId` is the temporary id of
// its lines, and the credit check and context.check are given that id too.
std::optional<SaveResult> BillSaver::sendChecked(Writes writes, QList<db::Recordset>& sent, qint64 billId, QDate date,
                                                 const SaveContext& context, const StockPosting::Taken& givenBack,
                                                 const std::optional<PlaceMoves>& places)
{
    // A changed bill answers for what replacing its old lines by the new ones did. The checks go
    // with the writes, the warehouses' last, and so does the read of the periods a set that keeps
    // all its kinds closes, first.
    const bool placesChecked = places && (context.forbidsNegativeStock || context.check);
    const bool closesPeriods = context.defaultStock != 0;
    if (closesPeriods)
        writes.prepend(PeriodClose::periodsQuery());
    if (context.forbidsNegativeStock)
        writes << StockPosting::loweredBelowZero(m_db, {billId}, context.stockSign, givenBack);
    if (placesChecked)
        writes << StockPosting::placesLoweredBelowZero(places->sql, places->params, places->givenBack);
    // The answers are taken off the ends in the reverse of the order in which the checks were
    // added: the periods from the front, then the warehouses and after them the stock from the
    // back. Swapping two of these would read one check's rows as another's.
    sent = m_db.queryAll(writes);
    if (closesPeriods) {
        if (const QString closed = PeriodClose::billRefusal(sent.takeFirst(), date); !closed.isEmpty())
            return SaveResult{BillRefusal{closed}};
    }
    // Where negative stock is not forbidden, these shortages do not refuse the bill but are handed
    // to context.check below.
    const QList<StockPosting::Shortage> inPlaces =
        placesChecked ? StockPosting::shortagesFrom(sent.takeLast()) : QList<StockPosting::Shortage>();
    if (context.forbidsNegativeStock) {
        QList<StockPosting::Shortage> items = StockPosting::shortagesFrom(sent.takeLast()) + inPlaces;
        // The refusal has no text of its own; the list of shortages says what is missing.
        if (!items.isEmpty())
            return SaveResult{.refusal = BillRefusal{QString(), MessageKind::None}, .shortages = std::move(items)};
    }
    if (context.creditCustomer > 0) {
        const owed::CreditCheck::Verdict credit = owed::CreditCheck::check(m_db, context.creditCustomer, context.creditSale, billId);
        if (credit.kind == owed::CreditCheck::Verdict::Refuse)
            return SaveResult{BillRefusal{credit.message}};
    }
    if (context.check) {
        // The transaction rolls back as it goes; the question is asked outside it.
        if (SaveQuestion question = context.check(m_db, billId, inPlaces))
            return SaveResult{.refusal = BillRefusal{QString(), MessageKind::None}, .question = std::move(question)};
    }
    return std::nullopt;
}

// Reads the warehouses from the bill in hand through lookupValue, so that a cleared box counts as
// 0 here just as it does in the stored head. A layout without one of the two fields leaves that
// place at its default.
WarehouseStock::BillPlaces BillSaver::placesOf(const BillData& bill, const SaveContext& context) const
{
    WarehouseStock::BillPlaces places{.kind = context.kind, .defaultStock = context.defaultStock};
    for (const HeaderField& field : m_layout.lookupFields) {
        const qint64 id = lookupValue(bill.lookupTexts.value(field.index - 1), bill.lookupIds.value(field.index - 1)).toLongLong();
        if (field.fieldName.compare(QLatin1String("fstockid1"), Qt::CaseInsensitive) == 0)
            places.from = id;
        else if (field.fieldName.compare(QLatin1String("fstockid2"), Qt::CaseInsensitive) == 0)
            places.to = id;
    }
    return places;
}

// Without a default warehouse no places are followed. The head is not stored yet when a new bill's
// lines are posted, so the warehouses come from the bill itself. givenBack stays empty, as there
// are no old lines, and linesMovesSql fills the parameters that belong to its SQL text.
std::optional<BillSaver::PlaceMoves> BillSaver::newPlaceMoves(qint64 linesId, const BillData& bill, const SaveContext& context,
                                                              Writes& writes) const
{
    if (context.defaultStock == 0)
        return std::nullopt;
    const WarehouseStock::BillPlaces places = placesOf(bill, context);
    writes << WarehouseStock::linesPosting(linesId, places, 1);
    PlaceMoves moves;
    moves.sql = WarehouseStock::linesMovesSql(linesId, places, moves.params);
    return moves;
}

// Puts the question after the first save has returned, so no transaction stays open while the
// operator thinks. On a yes, the whole save runs again without the check, and the other tests
// apply once more to whatever has changed meanwhile. On a no, the first result goes back with
// nothing stored.
SaveResult BillSaver::confirmed(const std::function<SaveResult(const SaveContext&)>& save, SaveContext context)
{
    SaveResult result = save(context);
    if (!result.question || !result.question())
        return result;
    // `context` is a copy, so the caller's own check stays set for the next bill.
    context.check = nullptr;
    return save(context);
}

// Called inside the transaction that makes the change, before anything is written. The bill's own
// id goes along with the number test, since the number may be the one that this bill already
// carries.
std::optional<BillRefusal> BillSaver::refuseChange(qint64 billId, const BillData& bill, const SaveContext& context)
{
    if (context.typedNumbers && billnumbering::inUse(m_db, bill.numberText, std::nullopt, billId))
        return changedNumberTaken();

    const db::Recordset rs = m_db.query(
        QStringLiteral("SELECT fstatus, fcancellation FROM icstockbill WHERE finterid = ?"), {billId});
    if (rs.recordCount() == 0)
        return unreadable();
    if (rs.integer(QStringLiteral("fstatus")) != 0)
        return BillRefusal{kChecked};
    if (rs.integer(QStringLiteral("fcancellation")) != 0)
        return BillRefusal{kCancelled};
    return std::nullopt;
}

// Offers the same two routes as insertBill, under the same rerun on a conflict, but works on a
// bill that keeps its id.
SaveResult BillSaver::updateBill(qint64 billId, const BillData& bill, const SaveContext& context)
{
    if (std::optional<BillRefusal> refusal = billchecks::distinctWarehouses(m_layout, bill))
        return SaveResult{refusal};
    return SetWrites::of(m_db).run<SaveResult>(
        [&] { return db::rerunOnConflict(m_db, [&] { return updateOnce(billId, bill, context); }); },
        [&] { return db::rerunOnConflict(m_db, [&] { return updateThroughFunctions(billId, bill, context); }); });
}

SaveResult BillSaver::insertThroughFunctions(const BillData& bill, const SaveContext& context)
{
    // Sent again, a save whose lost answer stored nothing is answered anew: its question is
    // asked, or its refusal told.
    SaveResult result = insertCalled(bill, context);
    // The save is repeated once at most; a second lost answer is returned as it is, with its
    // refusal.
    return result.answerLost ? insertCalled(bill, context) : result;
}

SaveResult BillSaver::insertCalled(const BillData& bill, const SaveContext& context)
{
    // A typed number must differ from every kind's numbers, so such a save has the set alone.
    db::Transaction tx(m_db, context.typedNumbers ? db::Connection::Writing::Alone : db::Connection::Writing::Alongside);
    // The red flag travels as 1 or 0 and becomes a truth value through ? = 1 in the statement; the
    // head and the lines travel as JSON text. The values must stay in the order of the marks.
    const Statement call{QStringLiteral("SELECT %1 FROM api.save_bill(?, ?, ? = 1, ?, CAST(? AS jsonb), CAST(? AS jsonb), ?, ?)")
                             .arg(kAnswerColumns),
                         {context.kind, bill.date.toString(Qt::ISODate), bill.red ? 1 : 0, bill.numberText, headObject(bill),
                          lineObjects(bill), m_db.writeKey(), askingOf(context, true)}};
    SaveResult result;
    // A new bill's lines are numbered in their order.
    for (qsizetype line = 1; line <= bill.lines.size(); ++line)
        result.entryIds << int(line);
    return calledAndCommitted(tx, call, context, std::move(result));
}

// The lines' present entry ids go in a list of their own, one for each line and in the same order
// as the line objects, which do not contain them.
SaveResult BillSaver::updateThroughFunctions(qint64 billId, const BillData& bill, const SaveContext& context)
{
    db::Transaction tx(m_db);
    QJsonArray entries;
    for (const BillLine& line : bill.lines)
        entries.append(line.entryId);
    const Statement call{QStringLiteral("SELECT %1 FROM api.change_bill(?, ?, ?, CAST(? AS jsonb), CAST(? AS jsonb), CAST(? AS jsonb), ?)")
                             .arg(kAnswerColumns),
                         {billId, bill.date.toString(Qt::ISODate), bill.numberText, headObject(bill), lineObjects(bill),
                          compact(QJsonDocument(entries)), askingOf(context, false)}};
    SaveResult result;
    result.billId = billId;
    // Holds the number box's text until fromAnswer puts the bill's number from the answer in its
    // place.
    result.billNo = bill.numberText.trimmed();
    return calledAndCommitted(tx, call, context, std::move(result));
}

// The fields are keyed by their columns' names as the server spells them, in lower case, which
// the server's save takes as they stand; it folds any other spelling itself, at a cost.
QString BillSaver::headObject(const BillData& bill) const
{
    // headValues leaves out the unnamed fields, so `at` may move on only for a named one;
    // otherwise each later value would land under the wrong column.
    const QVariantList values = headValues(bill);
    QJsonObject head;
    qsizetype at = 0;
    for (const QList<HeaderField>* fields : {&m_layout.lookupFields, &m_layout.textFields})
        for (const HeaderField& field : *fields)
            if (!field.fieldName.isEmpty())
                head.insert(field.fieldName.toLower(), QJsonValue::fromVariant(values.at(at++)));
    return compact(QJsonDocument(head));
}

// Uses the same lineValue as insertLines, so signs, rates and dates are already in their stored
// form when the server gets them. The place of a line is its position in the array.
QString BillSaver::lineObjects(const BillData& bill) const
{
    QJsonArray lines;
    for (const BillLine& line : bill.lines) {
        QJsonObject values;
        for (const BillColumn& column : m_stored)
            values.insert(column.fieldName.toLower(), QJsonValue::fromVariant(lineValue(column, line.cells.value(column.col), bill.red)));
        lines.append(values);
    }
    return compact(QJsonDocument(lines));
}

// Has three ways out. An unknown outcome gives an unsettled result, an answer is read by
// fromAnswer, and an empty list means that the save was sent but its answer did not arrive, so the
// tables are asked instead. A billId of 0 in `result` marks a new bill throughout.
SaveResult BillSaver::calledAndCommitted(db::Transaction& tx, const Statement& call, const SaveContext& context, SaveResult result)
{
    QList<db::Recordset> sent;
    try {
        sent = FunctionCall::runCommitting(m_db, tx, {call});
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::Kind::OutcomeUnknown)
            throw;
        // Apart from the key and the error text, the result then holds only what the caller had
        // put in before the call.
        result.unsettled = SaveResult::Unsettled{m_db.writeKey(), e.engineText()};
        return result;
    }
    if (!sent.isEmpty())
        return fromAnswer(sent.first(), context, std::move(result));
    // Kept, but its answer was lost: a new bill is found by the save's key, a changed one's lines
    // are read back.
    if (result.billId == 0) {
        if (!findSaved(m_db, m_db.writeKey(), result))
            return SaveResult{.refusal = BillRefusal{kAnswerLost, MessageKind::Critical}, .answerLost = true};
        return result;
    }
    // The server may have numbered the added lines itself, so the ids are read back in line order
    // instead of being worked out here.
    result.entryIds.clear();
    for (const QVariantList& row :
         m_db.query(QStringLiteral("SELECT fentryid FROM icstockbillentry WHERE finterid = ? ORDER BY forderid"), {result.billId}).rows())
        result.entryIds << row.at(0).toInt();
    return result;
}

// Turns the server's reason into the result that the statement route would give. An answer without
// rows reads as NoSuchBill, which, like a reason not listed here, ends in the message that the
// data could not be read.
SaveResult BillSaver::fromAnswer(const db::Recordset& answer, const SaveContext& context, SaveResult result)
{
    const QVariantList row = answer.rows().value(0);
    // Noted before the switch, because the id is the only sign of a new bill and decides which
    // message a taken number gets.
    const bool newBill = result.billId == 0;
    switch (row.value(0, int(NoSuchBill)).toInt()) {
    case Saved:
        result.billId = row.at(1).toLongLong();
        result.serial = row.at(2).toString();
        result.billNo = row.at(3).toString();
        // The ids come as one text such as 3,6,5; a null leaves those that the caller has set.
        if (!row.at(4).isNull()) {
            result.entryIds.clear();
            for (const QString& id : row.at(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                result.entryIds << id.toInt();
        }
        return result;
    case Checked: return SaveResult{BillRefusal{kChecked}};
    case Cancelled: return SaveResult{BillRefusal{kCancelled}};
    case ClosedPeriod: return SaveResult{BillRefusal{PeriodClose::billRefusalOf(row.at(5).toString())}};
    case NegativeRefused:
        return SaveResult{.refusal = BillRefusal{QString(), MessageKind::None}, .shortages = shortagesAnswered(answer)};
    // The check gets 0 in place of a bill id here, while sendChecked passes the id that the lines
    // stand under.
    case NegativeAsked:
        // The check is given every item and place the server found below zero.
        return SaveResult{.refusal = BillRefusal{QString(), MessageKind::None},
                          .question = context.check(m_db, 0, shortagesAnswered(answer))};
    case NumberTaken:
        return SaveResult{newBill ? BillRefusal{kNewNumberTaken} : changedNumberTaken()};
    case NumberRepeats: return SaveResult{BillRefusal{repeatedNumber(row.at(3).toString())}};
    default: return SaveResult{unreadable()};
    }
}

// Replaces all the lines instead of comparing old with new. Whatever is needed of the old bill is
// read first; then its movement is taken out, the head is updated, the lines are deleted and
// inserted again, and the new movement is put in. Moving a read of the old lines below the writes
// would make it see the new ones.
SaveResult BillSaver::updateOnce(qint64 billId, const BillData& bill, const SaveContext& context)
{
    readColumns();
    db::Transaction tx(m_db);
    if (std::optional<BillRefusal> refusal = refuseChange(billId, bill, context))
        return SaveResult{refusal};

    // Read with the opposite sign while the old lines still stand. The check needs it to judge
    // only the difference: a line of 10 changed to 8 answers for 2, not for the whole quantity.
    const StockPosting::Taken givenBack =
        context.forbidsNegativeStock ? StockPosting::taken(m_db, {billId}, -context.stockSign) : StockPosting::Taken();
    // What returning the old lines takes out of each warehouse: what they had put in.
    std::optional<PlaceMoves> places;
    if (context.defaultStock != 0 && (context.forbidsNegativeStock || context.check)) {
        places = PlaceMoves{};
        places->givenBack = WarehouseStock::moved(m_db, billId, context.defaultStock);
        // Only the SQL is built here; sendChecked runs it after the writes, when it finds the new
        // lines.
        places->sql = WarehouseStock::billMovesSql(billId, context.defaultStock, places->params);
    }
    const int nextEntryId = int(m_db.scalar(QStringLiteral("SELECT ifnull(max(fentryid), 0) + 1 FROM icstockbillentry "
                                                           "WHERE finterid = ?"),
                                            {billId})
                                    .toLongLong());
    // The number box's text becomes the bill's number only where the set's numbers are typed.
    const QVariantList stored =
        m_db.query(QStringLiteral("SELECT fBillNumber, fbillno FROM icstockbill WHERE finterid = ?"), {billId}).rows().value(0);
    SaveResult result;
    result.billId = billId;
    result.serial = stored.value(0).toString();
    result.billNo = context.typedNumbers ? bill.numberText.trimmed() : stored.value(1).toString();

    // The values below follow this order: three fixed ones, those of m_headNames, and last the
    // bill's id for the WHERE.
    QStringList sets = {QStringLiteral("fdate = ?"), QStringLiteral("fbillno = ?"), QStringLiteral("fOperator = ?")};
    for (const QString& name : m_headNames)
        sets << name + QStringLiteral(" = ?");
    QVariantList values = {bill.date.toString(Qt::ISODate), result.billNo, context.userId};
    values << headValues(bill) << billId;
    // The old lines leave the stock before they are replaced.
    Writes writes = {StockPosting::posting(billId, -context.stockSign)};
    // No warehouses are passed, so they come from the stored bill; this must run before the head
    // is updated and the old lines are deleted.
    if (context.defaultStock != 0)
        writes << WarehouseStock::posting(billId, -1, context.defaultStock);
    writes << Statement{QStringLiteral("UPDATE icstockbill SET %1 WHERE finterid = ?").arg(sets.join(QLatin1Char(','))), values}
           << Statement{QStringLiteral("DELETE FROM icstockbillentry WHERE finterid = ?"), {billId}};
    result.entryIds = insertLines(billId, bill, nextEntryId, true, writes);
    // Unlike for a new bill, the removal is not tied to a bill id: an item dropped from the bill
    // is no longer among its lines, yet its stock row may now be empty.
    writes << StockPosting::posting(billId, context.stockSign) << StockPosting::emptyRowsRemoval();
    // Comes after the new head and lines, so that it posts to the warehouses the bill now names.
    if (context.defaultStock != 0)
        writes << WarehouseStock::posting(billId, 1, context.defaultStock);
    if (std::optional<SaveResult> refused = refusedAfter(writes, billId, bill.date, context, givenBack, places))
        return *refused;
    return committed(tx, writes, std::move(result));
}
