/*
 * Saves bills through BillSaver into the fixture's database and compares the returned SaveResult
 * with the rows, number counters and stock left behind. A typical test prepares tables with plain
 * SQL, adjusts a SaveContext, saves, and then reads back by query, by BillReader or by
 * StockPosting. Two kinds of failure are kept apart: a bill that may not be saved comes back as a
 * refusal in the result, while a database or conversion failure is thrown. In both cases a
 * snapshot taken beforehand is the measure of whether the save left anything behind. Some tests
 * add a second connection, to show what a save does while another writer is at work.
 */
#include "billframe/store/BillChecks.h"
#include "billframe/store/BillReader.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "common/BillKindView.h"
#include "platform/db/DbError.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/InjectedFault.h"

#include <QSet>
#include <thread>

namespace {

// Holds the helpers for both suites below, since BillSavingSeamsTest derives from it. They work on
// the fixture's own connection, so they see what that connection sees, including work it has not
// yet committed.
class BillSavingTest : public BillFixture {
protected:
    // What a save can use up or add: the id counter, the number counter of kind 1, the counts of
    // heads, lines and freed numbers, and the stock of the items. maxId comes from tblMaxNum and
    // not from the bills, so an id that was taken and not given back shows even when no bill
    // remains. Rows are counted and not compared, so a changed text in a head has to be checked by
    // a query of its own.
    struct Snapshot {
        qint64 maxId, counter, bills, lines, freed;
        QMap<qint64, StockPosting::Level> stock;
        bool operator==(const Snapshot&) const = default;
    };
    // The initializers follow the order of the fields. The first five are all qint64, so two of
    // them swapped would still compile, and a test that reads a single field, such as counter or
    // maxId, would get the other's value.
    Snapshot snapshot()
    {
        // A null value turns into 0 here, as QVariant::toLongLong does, so an empty counter
        // compares equal to another empty one.
        auto count = [&](const char* sql) { return db().scalar(QLatin1String(sql)).toLongLong(); };
        return {count("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'ICStockBill'"),
                count("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1"), count("SELECT count(*) FROM icstockbill"),
                count("SELECT count(*) FROM icstockbillentry"), count("SELECT count(*) FROM tblBillNoAdd"),
                StockPosting::current(db())};
    }
    // An item without a stock row gives a default Level, because QMap::value supplies one for a
    // missing key. The whole stock is read again at each call, so a level from before a save must
    // be kept in a variable first.
    StockPosting::Level stockOf(qint64 item) { return StockPosting::current(db()).value(item); }
    // Builds a new BillSaver for the one save, so nothing a saver holds passes from one call to
    // the next. It calls insertBill directly: a question raised by the context's check is returned
    // in the result and not asked, which is the work of BillSaver::confirmed.
    SaveResult insert(const BillData& b, SaveContext c)
    {
        BillSaver saver(db(), layout());
        return saver.insertBill(b, c);
    }
};

// Follows one new bill into all the places it is stored: the head, the counters it takes from and
// the stock of an item that had some and of one that had none.
TEST_F(BillSavingTest, NewBillStoresHeaderLinesNumberAndStock)
{
    // Item 70 is entered in both item tables but gets no row in tblTimeStock, so the second line
    // of the bill is the first receipt of that item.
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (70, '0901', '新货品', 3, 1)"));
    db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (70, '0901', '新货品')"));
    const StockPosting::Level before = stockOf(13);
    // The expected id is derived from the counter in tblMaxNum, since that is where a save takes
    // it from; the highest stored bill id may be lower.
    const qint64 lastId = db().scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename='ICStockBill'")).toLongLong();
    const SaveResult r = insert(bill({{13, 10, 0.5}, {70, 4, 2}}), context());
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.billId, lastId + 1);
    // The prefix is RK and the bill's date as 240514, for 2024-05-14; the serial follows it and is
    // also stored by itself in fBillNumber.
    EXPECT_EQ(r.billNo, QStringLiteral("RK240514") + r.serial);
    EXPECT_EQ(r.entryIds, (QList<int>{1, 2}));

    db::Recordset h = db().query(QStringLiteral("SELECT * FROM icstockbill WHERE finterid = ?"), {r.billId});
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.text(QStringLiteral("fbillno")), r.billNo);
    EXPECT_EQ(h.text(QStringLiteral("fBillNumber")), r.serial);
    EXPECT_EQ(h.integer(QStringLiteral("fsupplyid")), 43);
    EXPECT_EQ(h.integer(QStringLiteral("fstockid1")), 0);
    EXPECT_EQ(h.text(QStringLiteral("fnote")), QStringLiteral("备注"));
    EXPECT_EQ(h.text(QStringLiteral("fdate")), QStringLiteral("2024-05-14"));
    for (const char* f : {"ftrantype", "fOperator"})
        EXPECT_EQ(h.integer(QLatin1String(f)), 1) << f;
    // Year and period agree with the bill's date: 2024-05-14 gives 2024 and 5.
    EXPECT_EQ(h.integer(QStringLiteral("fyear")), 2024);
    EXPECT_EQ(h.integer(QStringLiteral("fperiod")), 5);

    EXPECT_EQ(stockOf(13).qty, before.qty + 10);
    EXPECT_DOUBLE_EQ(stockOf(13).amount, before.amount + 5);
    EXPECT_EQ(stockOf(70), (StockPosting::Level{4, 8}));   // first receipt inserts the row
}

// A red bill is entered with positive figures and the sign is applied on the way into the table: 5
// units at 10 are stored as -5 and -50, and the stock falls by as much. The reader turns the sign
// back, so that the data it returns can be shown or saved again as entered.
TEST_F(BillSavingTest, RedBillStoresNegatedValuesAndReloadsThemPositive)
{
    const StockPosting::Level before = stockOf(14);
    const SaveResult r = insert(bill({{14, 5, 10}}, true), context());
    ASSERT_TRUE(r.saved());
    db::Recordset line = db().query(QStringLiteral("SELECT fqty, fPrice, famount FROM icstockbillentry WHERE finterid = ?"),
                                    {r.billId});
    EXPECT_EQ(line.number(QStringLiteral("fqty")), -5);
    EXPECT_EQ(line.number(QStringLiteral("famount")), -50);
    EXPECT_EQ(line.number(QStringLiteral("fPrice")), 10);   // not a red column
    EXPECT_EQ(stockOf(14).qty, before.qty - 5);
    EXPECT_DOUBLE_EQ(stockOf(14).amount, before.amount - 50);

    const std::optional<StoredBill> stored = BillReader::read(db(), layout(), QStringLiteral("vGIn"), r.billId);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->data.red);
    ASSERT_EQ(stored->data.lines.size(), 1);
    // Cells are keyed by column number: 6 is the quantity, 8 the amount and 1 the item, whose id
    // is held as text.
    EXPECT_EQ(stored->data.lines[0].cells.value(6).value, 5);
    EXPECT_EQ(stored->data.lines[0].cells.value(8).value, 50);
    EXPECT_EQ(stored->data.lines[0].cells.value(1).id, QStringLiteral("14"));
}

// The flag is set to -1 behind the saver's back, then the bill is read and saved again with the
// data just read. Had the reader taken only 1 for red, the bill would have come back as a blue
// one. Ending at -5 and -50 again shows that the sign was neither lost nor applied twice.
TEST_F(BillSavingTest, ARedBillMarkedWithATrueFlagStaysRedThroughAChangedSave)
{
    const SaveResult r = insert(bill({{14, 5, 10}}, true), context());
    ASSERT_TRUE(r.saved());
    db().execute(QStringLiteral("UPDATE icstockbill SET frob = -1 WHERE finterid = ?"), {r.billId});
    const std::optional<StoredBill> stored = BillReader::read(db(), layout(), QStringLiteral("vGIn"), r.billId);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->data.red);

    BillSaver saver(db(), layout());
    ASSERT_TRUE(saver.updateBill(r.billId, stored->data, context()).saved());
    db::Recordset line = db().query(QStringLiteral("SELECT fqty, famount FROM icstockbillentry WHERE finterid = ?"), {r.billId});
    EXPECT_EQ(line.number(QStringLiteral("fqty")), -5);
    EXPECT_EQ(line.number(QStringLiteral("famount")), -50);
}

// Calls the checks directly, without a save, so each one is tested apart from the others. An empty
// optional means the check has passed.
TEST_F(BillSavingTest, RefusalsBeforeWritingHaveTheirMessages)
{
    const BillLayout l = layout();
    // The check is kept as a function and run in the loop below. The lambdas capture the layout
    // and the bills by reference, so these have to be declared before the table and outlive it.
    struct Case {
        std::function<std::optional<BillRefusal>()> check;
        QString text;
    };
    BillData noSupplier = bill({{13, 1, 1}});
    noSupplier.lookupTexts[0].clear();
    BillData zeroQty = bill({{13, 1, 1}, {14, 0, 1}});
    BillData codeless = bill({});
    BillData typedEmpty = bill({{13, 1, 1}});
    typedEmpty.numberText = QStringLiteral("   ");
    const Case cases[] = {
        {[&] { return billchecks::requiredHeader(l, noSupplier); }, QStringLiteral("供应商不能为空")},
        {[&] { return billchecks::requiredCells(l, zeroQty); }, QStringLiteral("第2行第6列不能为空！")},
        {[&] { return billchecks::hasLines(codeless); }, QStringLiteral("请录入明细!")},
        {[&] { return billchecks::numberGiven(typedEmpty, true); }, QStringLiteral("请输入单据编号!")},
    };
    for (const Case& c : cases) {
        const std::optional<BillRefusal> refusal = c.check();
        ASSERT_TRUE(refusal) << c.text.toStdString();
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->kind, MessageKind::Warning);
    }
    // Rows are counted from 1, as in the message: the line at index 1 is reported as row 2.
    EXPECT_EQ(billchecks::requiredCells(l, zeroQty)->row, 2);
    // The same blank number passes when the second argument is false, because then the number is
    // drawn and nobody has to type one.
    EXPECT_FALSE(billchecks::numberGiven(typedEmpty, false));
    EXPECT_FALSE(billchecks::requiredHeader(l, bill({{13, 1, 0}})));   // a missing price is fine
}

// These refusals depend on what is stored, so they come from insertBill and updateBill and not
// from the checks above. One saver is used for all the cases, which also shows that it goes on
// working after a refusal.
TEST_F(BillSavingTest, RefusalsWhileWritingChangeNothing)
{
    SaveContext typed = context();
    typed.typedNumbers = true;
    BillData first = bill({{13, 1, 1}});
    first.numberText = QStringLiteral("X-1");
    const SaveResult saved = insert(first, typed);
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(saved.billNo, QStringLiteral("X-1"));
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (900, 'Y-3', '2024-05-01', 3)"));
    // Taken after bill X-1 and the hand-made bill 900 are in place, so the comparison at the end
    // covers the refused saves and not their preparation.
    const Snapshot before = snapshot();

    BillSaver saver(db(), layout());
    BillData again = bill({{14, 1, 1}});
    again.numberText = QStringLiteral(" Y-3 ");   // another kind's number counts too
    EXPECT_EQ(saver.insertBill(again, typed).refusal->text, QStringLiteral("单据编号不能重复!"));

    // One refused change: the SQL to run first, if any, the bill to change, the number typed for
    // it, and the message and icon expected.
    struct Case {
        QString setup;
        qint64 id;
        QString number;
        QString text;
        MessageKind icon;
    };
    // A repeated number has a different text and icon here than for a new bill. Bill 12345 does
    // not exist, so reading it fails. In the last two cases Z is a number no bill carries, so the
    // refusal can come only from the state of the bill.
    const Case cases[] = {
        {QString(), saved.billId, QStringLiteral("Y-3"), QStringLiteral("编号不能重复!"), MessageKind::Critical},
        {QString(), 12345, QStringLiteral("Z"), QStringLiteral("数据读取错误!"), MessageKind::Critical},
        {QStringLiteral("UPDATE icstockbill SET fstatus = 1 WHERE finterid = 1"), 1, QStringLiteral("Z"),
         QStringLiteral("该单据已经审核,不能修改,操作不成功"), MessageKind::Warning},
        {QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = 4"), 4, QStringLiteral("Z"),
         QStringLiteral("该单据已经作废,不能修改,操作不成功！"), MessageKind::Warning},
    };
    for (const Case& c : cases) {
        if (!c.setup.isEmpty())
            db().execute(c.setup);
        BillData change = bill({{15, 2, 2}});
        change.numberText = c.number;
        const SaveResult r = saver.updateBill(c.id, change, typed);
        ASSERT_FALSE(r.saved()) << c.text.toStdString();
        EXPECT_EQ(r.refusal->text, c.text);
        EXPECT_EQ(r.refusal->kind, c.icon);
    }
    Snapshot after = snapshot();
    // The flags were set by plain SQL, which posts nothing, so stock and line count must be
    // exactly as before. Either would differ if a refused change had already removed or posted
    // lines.
    EXPECT_EQ(after.stock, before.stock);
    EXPECT_EQ(after.lines, before.lines);
}

// The context does not ask for typed numbers here, and the refusal is the same as with the flag at
// 1. The whole snapshot is compared, so the refused change may not take a number or an id either.
TEST_F(BillSavingTest, ABillCheckedWithATrueFlagIsNotChanged)
{
    // A flag written as a true Boolean reads -1 and is set all the same.
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = -1, fchecker = 1 WHERE finterid = 4"));
    startFromRebuiltStock();
    const Snapshot before = snapshot();
    BillSaver saver(db(), layout());
    BillData change = bill({{15, 2, 2}});
    change.numberText = QStringLiteral("RK2405070003");
    const SaveResult r = saver.updateBill(4, change, context());
    ASSERT_FALSE(r.saved());
    EXPECT_EQ(r.refusal->text, QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    EXPECT_EQ(snapshot(), before);
}

// The changed bill carries X-2 itself, so X-1 between spaces can clash only with the first bill,
// and only if the spaces are dropped before the numbers are compared.
TEST_F(BillSavingTest, ATypedNumberInSpacesIsARepeatOnAChangedSaveToo)
{
    SaveContext typed = context();
    typed.typedNumbers = true;
    BillData first = bill({{13, 1, 1}});
    first.numberText = QStringLiteral("X-1");
    const SaveResult a = insert(first, typed);
    first.numberText = QStringLiteral("X-2");
    const SaveResult b = insert(first, typed);
    ASSERT_TRUE(a.saved() && b.saved());
    BillSaver saver(db(), layout());
    BillData change = bill({{14, 1, 1}});
    change.numberText = QStringLiteral(" X-1 ");
    const SaveResult r = saver.updateBill(b.billId, change, typed);
    ASSERT_FALSE(r.saved());
    EXPECT_EQ(r.refusal->text, QStringLiteral("编号不能重复!"));
}

// A typed number is stored without spaces at either end, and a stored bill carries it however
// the stored number is padded: numbers typed before they were trimmed may still have spaces.
// A new save and a changed save judge alike.
TEST_F(BillSavingTest, TypedNumbersAreStoredAndComparedWithoutSpacesAtEitherEnd)
{
    const QString no = QStringLiteral("RK2612140006");
    const QString wide = QStringLiteral("\u3000");   // the full-width space of a Chinese input method
    // One pair of numbers: the one another bill carries and the one typed. inUse tells whether the
    // two count as the same number, in which case both the new and the changed save are refused.
    struct Case {
        QString stored;   // another bill's number as an earlier build stored it; empty: none
        QString typed;
        bool inUse;
    };
    const Case cases[] = {
        {{}, no + QStringLiteral(" "), false},
        {{}, QStringLiteral(" ") + no, false},
        {{}, QStringLiteral("  ") + no + QStringLiteral("  "), false},
        {{}, QStringLiteral("\t") + no + QStringLiteral("\t"), false},
        {{}, wide + no + wide, false},
        {no, no + QStringLiteral(" "), true},
        {no, QStringLiteral(" ") + no, true},
        {no + QStringLiteral(" "), no, true},
        {QStringLiteral(" ") + no, no + QStringLiteral(" "), true},
        {QStringLiteral("\t") + no + wide, no, true},
        // Letters are one without regard to ASCII case.
        {QStringLiteral("rk2612140006"), no, true},
        {QStringLiteral("\trK2612140006 "), QStringLiteral(" ") + no, true},
        // Numbers that only begin or end like it are others.
        {no + QStringLiteral("0"), no, false},
        {no + QStringLiteral(" A"), no + QStringLiteral(" "), false},
        {no + QStringLiteral("\u2014"), no, false},
        {QStringLiteral("A ") + no, no, false},
    };
    // Marks the bills that were there at the start. Each case deletes the heads above this id, so
    // the bills of one case cannot repeat a number in the next.
    const qint64 last = db().scalar(QStringLiteral("SELECT max(finterid) FROM icstockbill")).toLongLong();
    SaveContext typed = context();
    typed.typedNumbers = true;
    BillSaver saver(db(), layout());
    for (const Case& c : cases) {
        const std::string where = QStringLiteral("[%1] [%2]").arg(c.stored, c.typed).toStdString();
        // Deletes heads alone: the lines and the posted stock of those bills stay, so stock cannot
        // be compared with the bills in this test. Bill 900 goes as well as long as the starting
        // ids lie below it.
        db().execute(QStringLiteral("DELETE FROM icstockbill WHERE finterid > ?"), {last});
        if (!c.stored.isEmpty())
            db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) "
                                        "VALUES (900, ?, '2026-12-14', 1)"),
                         {c.stored});
        // A bill with a drawn number, made to be changed later in the same case. Its own number
        // differs from the typed one, so any clash comes from the other stored bill.
        const qint64 changed = insert(bill({{13, 1, 1}}), context()).billId;
        BillData b = bill({{14, 1, 1}});
        b.numberText = c.typed;

        // ASSERT_TRUE and ASSERT_FALSE need a function returning void and leave only the lambda,
        // so after a failed judgement of the new save the changed save is still judged. The
        // expected text is passed in because the two kinds of save word a repeat differently.
        const auto expectJudged = [&](const SaveResult& r, const QString& refusal) {
            if (c.inUse) {
                ASSERT_FALSE(r.saved()) << where;
                EXPECT_EQ(r.refusal->text, refusal) << where;
                return;
            }
            ASSERT_TRUE(r.saved()) << where;
            EXPECT_EQ(r.billNo, no) << where;
            EXPECT_EQ(storedBillNo(r.billId), no) << where;
        };
        const SaveResult added = saver.insertBill(b, typed);
        expectJudged(added, QStringLiteral("单据编号不能重复!"));
        db().execute(QStringLiteral("DELETE FROM icstockbill WHERE finterid = ?"), {added.billId});   // or it repeats
        expectJudged(saver.updateBill(changed, b, typed), QStringLiteral("编号不能重复!"));
    }
}

// A bill stored with spaces around its number is no repeat of itself when changed, and the
// change stores the number without them.
TEST_F(BillSavingTest, AChangedBillIsNotARepeatOfItsOwnPaddedNumber)
{
    SaveContext typed = context();
    typed.typedNumbers = true;
    const SaveResult first = insert(bill({{13, 1, 1}}), context());
    ASSERT_TRUE(first.saved());
    // The padding is written by SQL because a save would have trimmed it. The change then types
    // the same padded text, so the bill's own row is the one that matches and must be left out of
    // the search for repeats.
    db().execute(QStringLiteral("UPDATE icstockbill SET fbillno = ' RK2612140006 ' WHERE finterid = ?"), {first.billId});
    BillSaver saver(db(), layout());
    BillData change = bill({{14, 1, 1}});
    change.numberText = QStringLiteral(" RK2612140006 ");
    ASSERT_TRUE(saver.updateBill(first.billId, change, typed).saved());
    EXPECT_EQ(storedBillNo(first.billId), QStringLiteral("RK2612140006"));
}

// Makes the save fail at two points after it has begun to write, and then by a value that cannot
// be converted. The snapshot must be the same afterwards, so ids, counter, freed number, rows and
// stock all come back together.
TEST_F(BillSavingTest, FailureAfterTheHeaderLeavesEverythingAsItWas)
{
    setSession([](Session& s) { s.gIsAddDelNumber = 1; });
    // Gives the save a freed number to take. Together with reuseFreed this makes the failing save
    // use up a row of tblBillNoAdd, and the freed count in the snapshot shows whether that row is
    // back.
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, 2)"));
    SaveContext c = context();
    c.reuseFreed = true;
    const struct {
        // The first fault strikes at the bill's second line, when the head is already written; the
        // second strikes when the stock is posted.
        const char* table;
        const char* event;
        const char* when;
    } faults[] = {
        {"icstockbillentry", "INSERT", "NEW.forderid = 2"},
        {"tblTimeStock", "UPDATE", ""},
    };
    for (const auto& fault : faults) {
        // Has to be a named object: a temporary would be destroyed at the end of this statement,
        // before the save it is meant for. The snapshot is taken after it, so it compares two
        // states with the fault in place.
        const testing_support::InjectedFault injected(db(), QLatin1String(fault.table), QLatin1String(fault.event),
                                                      QLatin1String(fault.when));
        const Snapshot before = snapshot();
        EXPECT_THROW(insert(bill({{13, 1, 1}, {14, 2, 2}}), c), db::DbError) << fault.table;
        EXPECT_EQ(snapshot(), before) << fault.table;
        EXPECT_EQ(db().transactionDepth(), 0);
    }
    // A conversion error in a line is the same kind of failure.
    BillData bad = bill({{13, 1, 1}});
    // Only the text of the quantity is altered, and that is enough to make the save throw. The
    // exception need not be a DbError, so the expectation below accepts any std::exception.
    bad.lines[0].cells[6].text = QStringLiteral("abc");
    const Snapshot before = snapshot();
    EXPECT_THROW(insert(bad, c), std::exception);
    EXPECT_EQ(snapshot(), before);
}

// A number differing from a stored one only in ASCII case is that number: the automatic number
// and a reused freed number pass over it, a typed one is refused, and a typed one that is a
// freed number in other letters takes that freed number. The number is stored as typed.
TEST_F(BillSavingTest, BillNumbersAreOneWithoutRegardToLetterCase)
{
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'RK序号', flength = 4 WHERE fTypeId = 1"));
    const qint64 counter = db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong();
    // Writes a number as the format above does, filled with zeros to four digits: 7 becomes 0007.
    const auto serial = [](qint64 n) { return QString::number(n).rightJustified(4, QLatin1Char('0')); };
    // Bill 900 carries the counter's next number in small letters, so the save has to go on to
    // counter + 2. Bill 901 carries number 3 in mixed case and blocks the freed 3 used further
    // down.
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (900, ?, '2024-05-14', 1), "
                                "(901, 'rK0003', '2024-05-14', 1)"),
                 {QString(QStringLiteral("rk") + serial(counter + 1))});
    EXPECT_EQ(insert(bill({{13, 1, 1}}), context()).billNo, QStringLiteral("RK") + serial(counter + 2));

    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, 3), (1, 9)"));
    SaveContext reuse = context();
    reuse.reuseFreed = true;
    // Freed number 3 would give RK0003, which equals the stored rK0003, so it is dropped and 9 is
    // taken. Both rows are therefore gone after a single save.
    EXPECT_EQ(insert(bill({{13, 1, 1}}), reuse).billNo, QStringLiteral("RK0009"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd")).toInt(), 0);

    SaveContext typed = context();
    typed.typedNumbers = true;
    BillData own = bill({{13, 1, 1}});
    own.numberText = QStringLiteral("rk0009");
    EXPECT_EQ(insert(own, typed).refusal->text, QStringLiteral("单据编号不能重复!"));

    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, 5)"));
    own.numberText = QStringLiteral(" rk0005");
    const SaveResult r = insert(own, typed);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.billNo, QStringLiteral("rk0005"));
    // The bill keeps the small letters as typed, while the serial is that of the freed number 5 it
    // matched. Its row in tblBillNoAdd is used up.
    EXPECT_EQ(r.serial, QStringLiteral("0005"));
    EXPECT_EQ(storedBillNo(r.billId), QStringLiteral("rk0005"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd")).toInt(), 0);
    // Letters outside ASCII keep their case apart, as in the set's codes.
    own.numberText = QStringLiteral("ＲＫ-1");
    ASSERT_TRUE(insert(own, typed).saved());
    own.numberText = QStringLiteral("ｒｋ-1");
    EXPECT_TRUE(insert(own, typed).saved());
}

// A typed number is the operator's: it advances the counter and leaves the freed numbers to
// the numbered bills, which take them in the order of the lost-number list.
TEST_F(BillSavingTest, TypedNumbersLeaveTheFreedNumbersToNumberedBills)
{
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'RK序号', flength = 4 WHERE fTypeId = 1"));
    const qint64 counter = db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong();
    // The positions run against the numbers: 9 stands at position 3 and 3 at position 9. Taking
    // the smallest number first would give RK0003 first, so the two saves at the end tell the
    // orders apart.
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fposition) VALUES (1, 3, 9), (1, 9, 3)"));
    SaveContext typed = context();
    typed.typedNumbers = true;
    typed.reuseFreed = true;
    BillData own = bill({{13, 1, 1}});
    own.numberText = QStringLiteral("手工-1");
    const SaveResult r = insert(own, typed);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.billNo, QStringLiteral("手工-1"));
    // A typed number that matches no freed one still uses the counter: the bill is called 手工-1,
    // but its serial is the counter's next. The freed 3 and 9 stay, although reuseFreed is set.
    EXPECT_EQ(r.serial, QString::number(counter + 1).rightJustified(4, QLatin1Char('0')));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong(), counter + 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(finterid) FROM tblBillNoAdd")).toString(), QStringLiteral("3,9"));

    SaveContext reuse = context();
    reuse.reuseFreed = true;
    EXPECT_EQ(insert(bill({{13, 1, 1}}), reuse).billNo, QStringLiteral("RK0009"));
    EXPECT_EQ(insert(bill({{13, 1, 1}}), reuse).billNo, QStringLiteral("RK0003"));
    // Both reused numbers came from the list, so the counter still stands where the typed bill
    // left it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong(), counter + 1);
}

TEST_F(BillSavingTest, CountersAndFreedNumbersAreTakenByTheSave)
{
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'RK序号', flength = 4 WHERE fTypeId = 1"));
    const qint64 counter = db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong();
    // No positions are given and 7 is entered before 3, yet 3 is taken first: among such rows the
    // smaller number goes first, whatever the order of entry.
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, 7), (1, 3)"));
    SaveContext reuse = context();
    reuse.reuseFreed = true;
    EXPECT_EQ(insert(bill({{13, 1, 1}}), reuse).billNo, QStringLiteral("RK0003"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong(), counter);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(finterid) FROM tblBillNoAdd")).toString(), QStringLiteral("7"));
    // The number shown earlier may have gone meanwhile: the save takes the next one.
    const SaveResult next = insert(bill({{13, 1, 1}}), context());
    EXPECT_EQ(next.billNo, QStringLiteral("RK") + QString::number(counter + 1).rightJustified(4, QLatin1Char('0')));

    // Without a counter row no number can be drawn, and the save throws instead of starting at
    // some number of its own. The snapshot must match, so an id taken along the way is given back.
    db().execute(QStringLiteral("DELETE FROM tblMaxBillNo WHERE fTypeId = 1"));
    const Snapshot before = snapshot();
    EXPECT_THROW(insert(bill({{13, 1, 1}}), context()), db::DbError);
    EXPECT_EQ(snapshot(), before);
}

// However a number was made, typed, drawn from the counter or reused, no two bills of one
// kind carry it: a drawn number that a stored bill carries is passed over (a freed one is
// dropped), and a typed number takes the freed number it equals, and no other.
TEST_F(BillSavingTest, NoTwoBillsOfOneKindShareANumber)
{
    // One save and the state expected after it. The fields counter and freed are totals after the
    // step, not differences, so a step cannot be moved or removed without working out the later
    // ones again.
    struct Step {
        QString before;    // what the administrator or another program does first
        QString typed;     // empty: the number is drawn
        bool reuse;
        QString billNo;
        QString serial;
        qint64 counter;
        QString freed;     // the kind's freed numbers afterwards
    };
    // The steps of a scenario build on each other's bills, while each scenario has a prefix letter
    // of its own, so bills left by an earlier one cannot get in the way.
    struct Scenario {
        QString pattern;
        qint64 counter;
        QList<int> freed;
        QList<Step> steps;
    };
    // Puts the counter back to 8 after D0010 and D0011 are stored. The next save draws 9, which no
    // bill carries; the one after it meets 10 and 11, passes over both and ends at 12.
    const QString setBack = QStringLiteral("UPDATE tblMaxBillNo SET fbillno = 8 WHERE fTypeId = 1");
    // F0003 belongs to kind 1, so the freed 3 is dropped and the save takes 7. F0010 belongs to
    // kind 3, so a bill of kind 1 may still be given that number when the counter moves from 9 to
    // 10.
    const QString carried = QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) "
                                           "VALUES (900, 'F0003', '2024-05-14', 1), (901, 'F0010', '2024-05-14', 3)");
    // In the A scenario the typed A0011 uses serial 10 and leaves the counter at 10. The next draw
    // gives 11, which is already carried, so it goes on to 12 and the counter with it. In the B
    // scenario the typed B0003 equals the freed 3 and takes it, so the counter stays at 9 and the
    // next bill, with no freed number left, gets 10.
    const Scenario scenarios[] = {
        // A typed number ahead of the counter, then the option to type turned off.
        {QStringLiteral("A序号"), 9, {},
         {{{}, QStringLiteral("A0011"), false, QStringLiteral("A0011"), QStringLiteral("0010"), 10, {}},
          {{}, {}, false, QStringLiteral("A0012"), QStringLiteral("0012"), 12, {}}}},
        {QStringLiteral("B序号"), 9, {3},
         {{{}, QStringLiteral("B0003"), true, QStringLiteral("B0003"), QStringLiteral("0003"), 9, {}},
          {{}, {}, true, QStringLiteral("B0010"), QStringLiteral("0010"), 10, {}}}},
        // Equal to a freed number that is not next, while freed numbers are not reused.
        {QStringLiteral("C序号"), 9, {3, 5},
         {{{}, QStringLiteral(" C0005 "), false, QStringLiteral("C0005"), QStringLiteral("0005"), 9, QStringLiteral("3")},
          {{}, {}, true, QStringLiteral("C0003"), QStringLiteral("0003"), 9, {}}}},
        {QStringLiteral("D序号"), 9, {},
         {{{}, {}, false, QStringLiteral("D0010"), QStringLiteral("0010"), 10, {}},
          {{}, {}, false, QStringLiteral("D0011"), QStringLiteral("0011"), 11, {}},
          {setBack, {}, false, QStringLiteral("D0009"), QStringLiteral("0009"), 9, {}},
          {{}, {}, false, QStringLiteral("D0012"), QStringLiteral("0012"), 12, {}}}},
        // The counter's next waits for reuse: a typed number leaves it waiting.
        {QStringLiteral("E序号"), 8, {9},
         {{{}, QStringLiteral("MY-002"), true, QStringLiteral("MY-002"), QStringLiteral("0010"), 10, QStringLiteral("9")},
          {{}, {}, true, QStringLiteral("E0009"), QStringLiteral("0009"), 10, {}},
          {{}, {}, true, QStringLiteral("E0011"), QStringLiteral("0011"), 11, {}}}},
        // Another kind's bill with the same number does not count.
        {QStringLiteral("F序号"), 9, {3, 7},
         {{carried, {}, true, QStringLiteral("F0007"), QStringLiteral("0007"), 9, {}},
          {{}, {}, true, QStringLiteral("F0010"), QStringLiteral("0010"), 10, {}}}},
    };
    for (const Scenario& s : scenarios) {
        db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = ?, fbillno = ?, flength = 4 WHERE fTypeId = 1"),
                     {s.pattern, s.counter});
        // Clears what the scenario before may have left, of every kind, so that the list holds
        // exactly the numbers given for this one.
        db().execute(QStringLiteral("DELETE FROM tblBillNoAdd"));
        for (int n : s.freed)
            db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, ?)"), {n});
        for (const Step& step : s.steps) {
            const std::string where = QString(s.pattern + QLatin1Char(' ') + step.billNo).toStdString();
            if (!step.before.isEmpty())
                db().execute(step.before);
            SaveContext c = context();
            c.typedNumbers = !step.typed.isEmpty();
            c.reuseFreed = step.reuse;
            BillData b = bill({{13, 1, 1}});
            b.numberText = step.typed;
            const SaveResult r = insert(b, c);
            ASSERT_TRUE(r.saved()) << where;
            EXPECT_EQ(r.billNo, step.billNo) << where;
            EXPECT_EQ(r.serial, step.serial) << where;
            EXPECT_EQ(db().query(QStringLiteral("SELECT fbillno, fBillNumber FROM icstockbill WHERE finterid = ?"), {r.billId})
                          .row(0),
                      (QVariantList{step.billNo, step.serial}))
                << where;
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toLongLong(),
                      step.counter)
                << where;
            // The inner query sorts the numbers so that the joined text has one form, and ifnull
            // turns an empty list into empty text, which equals the default QString of the steps.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT ifnull(group_concat(finterid), '') FROM "
                                                 "(SELECT finterid FROM tblBillNoAdd WHERE ftypeid = 1 ORDER BY finterid) AS freed"))
                          .toString(),
                      step.freed)
                << where;
        }
    }
    // Looks at the bills of all scenarios together. The kind is part of the grouping, so F0010
    // carried by a bill of kind 1 and one of kind 3 is no repeat.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM icstockbill GROUP BY ftrantype, trim(fbillno) "
                                         "HAVING count(*) > 1) AS repeated"))
                  .toInt(),
              0);
}

// Without 序号 in the format every bill of a month gets the same number, so the month's
// second bill cannot be numbered; it is refused and nothing is taken.
TEST_F(BillSavingTest, AFormatWithoutARunningNumberNumbersOneBillAMonth)
{
    // With two digits for the year, a bill of May 2024 is numbered RK2405 whatever the counter
    // says.
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'RK年月', fYLength = 2 WHERE fTypeId = 1"));
    // Freed number 3 is there to be taken by mistake: the second save asks for reuse, and the
    // snapshot shows that its refusal leaves the row in place.
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, 3)"));
    EXPECT_EQ(insert(bill({{13, 1, 1}}), context()).billNo, QStringLiteral("RK2405"));
    SaveContext reuse = context();
    reuse.reuseFreed = true;
    const Snapshot before = snapshot();
    const SaveResult again = insert(bill({{13, 1, 1}}), reuse);
    ASSERT_FALSE(again.saved());
    EXPECT_TRUE(again.refusal->text.contains(QStringLiteral("RK2405")));
    EXPECT_TRUE(again.refusal->text.contains(QStringLiteral("序号")));
    EXPECT_EQ(again.refusal->kind, MessageKind::Warning);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BillSavingTest, ChangedSaveKeepsLineIdsAndMovesStockBetweenItems)
{
    const SaveResult first = insert(bill({{13, 10, 1}, {14, 3, 2}}), context());
    // Read after the first save, so a already includes the 10 units of this bill, and the change
    // has to take them off again.
    const StockPosting::Level a = stockOf(13), b = stockOf(15);
    BillSaver saver(db(), layout());
    // Line 1 keeps its id and changes item A -> B; line 2 is removed; a new line gets max + 1.
    BillData change = bill({{15, 4, 1, first.entryIds[0]}, {16, 1, 1}});
    const SaveResult second = saver.updateBill(first.billId, change, context());
    ASSERT_TRUE(second.saved());
    EXPECT_EQ(second.entryIds, (QList<int>{1, 3}));
    EXPECT_EQ(stockOf(13).qty, a.qty - 10);
    EXPECT_EQ(stockOf(15).qty, b.qty + 4);

    // Hands the new line its id back, as a caller that goes on editing has to. The same bill saved
    // again then keeps 1 and 3, and posting it once more must not move the stock, which the
    // comparison with a rebuild at the end confirms.
    change.lines[1].entryId = second.entryIds[1];
    EXPECT_EQ(saver.updateBill(first.billId, change, context()).entryIds, (QList<int>{1, 3}));
    db::Recordset h = db().query(QStringLiteral("SELECT fyear, fBillNumber FROM icstockbill WHERE finterid = ?"), {first.billId});
    EXPECT_EQ(h.text(QStringLiteral("fBillNumber")), first.serial);
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

TEST_F(BillSavingTest, TwoConnectionsSavingAtOnceGetDistinctIdsAndNumbers)
{
    constexpr int kBills = 25;
    // One list per thread, chosen by which, so the two never write to the same list and need no
    // lock.
    QList<SaveResult> results[2];
    auto run = [&](int which) {
        // Opened inside the thread, so each saver works on a connection of its own and the two
        // meet only in the database.
        db::ConnectionPtr connection = openAnother();
        BillSaver saver(*connection, BillLayout::read(*connection, 1));
        for (int i = 0; i < kBills; ++i)
            results[which] << saver.insertBill(bill({{13 + which, 1, 1}}), context());
    };
    std::thread one(run, 0), two(run, 1);
    // Both threads must have ended before the lists are read and the stock is compared with the
    // bills.
    one.join();
    two.join();
    QSet<qint64> ids;
    QSet<QString> numbers;
    for (const auto& list : results)
        for (const SaveResult& r : list) {
            ids << r.billId;
            numbers << r.billNo;
        }
    // A set keeps equal values once, so a repeated id or number would leave fewer than the 50 that
    // 2 times 25 saves must give.
    EXPECT_EQ(ids.size(), 2 * kBills);
    EXPECT_EQ(numbers.size(), 2 * kBills);
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

// A writer waits for another one as long as a file does, then says the set is busy; nothing of
// its save is kept, and its connection works on once the other has finished.
TEST_F(BillSavingTest, ASaveThatWaitsTooLongForAnotherWriterIsToldTheSetIsBusy)
{
    const Snapshot before = snapshot();
    const db::ConnectionPtr other = openAnother();
    other->begin();
    // Sets the counter of kind 9 to its own value: this makes the other connection a writer with
    // an open transaction but changes no data, so the snapshot stays valid.
    other->execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = fbillno WHERE fTypeId = 9"));
    try {
        insert(bill({{13, 1, 1}}), context());
        ADD_FAILURE() << "the save should have been refused";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isBusy());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("账套正被其他程序使用，操作没有完成。"))) << e.message().toStdString();
    }
    // Ends the other writer's transaction before the last save, which could otherwise not get
    // through. The depth of 0 shows that the refused save left no transaction open on this
    // connection.
    other->rollback();
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(insert(bill({{13, 1, 1}}), context()).saved());
}

// The server undoes a transaction that met another's (a deadlock, a serialization failure):
// the save runs again unseen and is kept once; one that meets it every time is told as busy.
TEST_F(BillSavingTest, ASaveTheServerUndoesForAConflictRunsAgainAndIsKeptOnce)
{
    if (!onServer())
        GTEST_SKIP() << "only a server undoes a transaction for a conflict";
    // Installs a trigger that fails the first times inserts of a line, with the two error codes in
    // turn: the first attempt gets 40P01, the second 40001. The count is kept in a sequence
    // because PostgreSQL does not undo nextval on rollback; a count kept in a table would start
    // again with each attempt and the failures would not end.
    const auto conflicts = [&](int times) {
        db().executeScript(QStringLiteral(
            "DROP TRIGGER IF EXISTS conflicting ON icstockbillentry; DROP SEQUENCE IF EXISTS conflicts; "
            "CREATE SEQUENCE conflicts; "
            "CREATE OR REPLACE FUNCTION conflicting() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
            "IF nextval('conflicts') <= %1 THEN RAISE EXCEPTION 'deadlock detected' USING ERRCODE = "
            "CASE WHEN mod(currval('conflicts'), 2) = 0 THEN '40001' ELSE '40P01' END; END IF; RETURN NEW; END $f$; "
            "CREATE TRIGGER conflicting BEFORE INSERT ON icstockbillentry FOR EACH ROW EXECUTE FUNCTION conflicting();")
                               .arg(times));
    };
    const Snapshot expected = snapshot();
    // The bill has one line, so each attempt inserts once: two attempts fail and the third goes
    // through.
    conflicts(2);
    const SaveResult saved = insert(bill({{13, 2, 1}}), context());
    ASSERT_TRUE(saved.saved());
    // Id and serial are just one further on, and the stock rises by 2 and not by 6: the two undone
    // attempts left nothing behind.
    EXPECT_EQ(saved.billId, expected.maxId + 1);
    EXPECT_EQ(saved.serial.toLongLong(), expected.counter + 1);
    const Snapshot after = snapshot();
    EXPECT_EQ(after.bills, expected.bills + 1);
    EXPECT_EQ(after.lines, expected.lines + 1);
    EXPECT_DOUBLE_EQ(after.stock.value(13).qty, expected.stock.value(13).qty + 2);

    // More failures than the save makes attempts, so that it gives up and reports the set as busy.
    // The number has to stay above the saver's limit.
    conflicts(100);
    try {
        insert(bill({{13, 2, 1}}), context());
        ADD_FAILURE() << "the save should have been refused";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("账套正被其他程序使用"))) << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

} // namespace

namespace {

// Takes over the helpers and adds none. These tests reach into places where other code joins the
// save: the check after posting, the unit cost and the reading of rates and signs.
class BillSavingSeamsTest : public BillSavingTest {};

// A check after posting (the negative-stock check of outbound bills) sees the posted stock
// and rolls the whole save back, new or changed. Its question is asked after the rollback,
// while another connection may write; a yes saves again without the check.
TEST_F(BillSavingSeamsTest, ACheckAfterPostingRollsBackAndAsksOutsideTheTransaction)
{
    const StockPosting::Level held = stockOf(14);
    ASSERT_GT(held.qty, 0);
    SaveContext outbound = context();
    // Makes the saved quantities leave the stock instead of entering it; the rest of the context
    // stays that of an inbound bill.
    outbound.stockSign = -1;
    QList<StockPosting::Shortage> seen;
    bool answer = false;
    int asked = 0;
    // Runs inside the save, on its connection, so it sees the stock with this bill already posted.
    // An empty question lets the save stand; any other has it rolled back and handed to the caller
    // in the result.
    outbound.check = [&](db::Connection& c, qint64 billId, const QList<StockShortage>&) -> SaveQuestion {
        seen = StockPosting::belowZero(c, StockPosting::taken(c, {billId}, -1));
        if (seen.isEmpty())
            return {};
        // Called after the check has returned and the save is undone, so it uses only variables of
        // the test and not the connection passed to the check.
        return [&] {
            ++asked;
            // Nothing of the save holds the account set: another program writes at once.
            db::Connection::open(setPath())->execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = fbillno WHERE fTypeId = 9"));
            return answer;
        };
    };
    const Snapshot before = snapshot();
    // One unit more than there is of item 14 leaves -1, while item 13 has enough, so just one
    // shortage is reported. The question is returned without being asked, which is why asked is
    // still 0 below.
    const SaveResult refused = insert(bill({{14, held.qty + 1, 1}, {13, 1, 1}}), outbound);
    ASSERT_FALSE(refused.saved());
    ASSERT_TRUE(refused.question);
    EXPECT_TRUE(refused.refusal->text.isEmpty());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].itemId, 14);
    EXPECT_EQ(seen[0].number, QStringLiteral("0102"));
    EXPECT_DOUBLE_EQ(seen[0].billQty, held.qty + 1);
    EXPECT_DOUBLE_EQ(seen[0].stockAfter, -1);
    EXPECT_DOUBLE_EQ(seen[0].stockBefore(), held.qty);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(asked, 0);

    BillSaver saver(db(), layout());
    // Goes through confirmed, which calls the save with a context, asks the returned question and,
    // on a yes, calls the save a second time. The save is passed as a function for that reason.
    const auto insertWith = [&](const BillData& b) {
        return BillSaver::confirmed([&](const SaveContext& c) { return saver.insertBill(b, c); }, outbound);
    };
    const SaveResult closed = insertWith(bill({{14, held.qty + 1, 1}}));
    EXPECT_FALSE(closed.saved());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stockOf(14), held);

    // Takes exactly what is there: the stock ends at 0, which is not below zero, so there is no
    // question and asked stays at 1.
    const SaveResult taken = insertWith(bill({{14, held.qty, 1}}));
    ASSERT_TRUE(taken.saved());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(asked, 1);
    const Snapshot afterTaking = snapshot();
    // Changes the same line from held to held + 2. The old quantity is put back before the new one
    // is taken, so the stock goes from 0 to -2 and not to -(held + 2).
    BillData more = bill({{14, held.qty + 2, 1, taken.entryIds.first()}});
    EXPECT_FALSE(saver.updateBill(taken.billId, more, outbound).saved());
    EXPECT_EQ(snapshot(), afterTaking);

    answer = true;
    const SaveResult continued =
        BillSaver::confirmed([&](const SaveContext& c) { return saver.updateBill(taken.billId, more, c); }, outbound);
    ASSERT_TRUE(continued.saved());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stockOf(14).qty, -2);
}

TEST_F(BillSavingSeamsTest, UnitCostIsAmountOverQuantity)
{
    db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid IN (13, 14)"));
    // Item 13 has 4 units worth 10, so one costs 2.5. Item 14 has an amount but no quantity, and
    // 99999 has no row at all; both give 0 instead of a division by zero or a failure.
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (13, 4, 10), (14, 0, 5)"));
    EXPECT_DOUBLE_EQ(StockPosting::unitCost(db(), 13), 2.5);
    EXPECT_EQ(StockPosting::unitCost(db(), 14), 0);
    EXPECT_EQ(StockPosting::unitCost(db(), 99999), 0);
}

// A rate column is stored as a fraction and shown times 100; loaded lines keep their sign
// only when asked to.
TEST_F(BillSavingSeamsTest, RatesAreStoredAsFractionsAndSignsKeptOnRequest)
{
    db().execute(QStringLiteral("ALTER TABLE icstockbillentry ADD fTaxRate REAL"));
    db().execute(QStringLiteral(
        "INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fFieldType, fColId, fIsRed, fIsSum,"
        " fCanNull, fNumberDec, fIsLock, fWidth, fIsMultiRows, fFormula, fSystemType, fSystemTypeId, fIsInsert, fIsVisible)"
        " VALUES (1, 10, '税率', 'fTaxRate', 2, 0, 0, 0, 0, 1, 2, 0, 1000, 0, '', 1, 8, 1, 1)"));
    // Has to follow the new column and its layout row: the reader below goes through the view of
    // this kind, which must be made again to include the rate.
    billview::recreateBillKindView(db(), 1);
    BillData b = bill({{14, 5, 10}}, true);
    // The rate is entered as 17 and stored as 0.17. Its column is not marked red, so the fraction
    // stays positive even though the bill is red.
    b.lines[0].cells.insert(10, LineCell{QStringLiteral("17"), QString(), 17});
    const SaveResult r = insert(b, context());
    ASSERT_TRUE(r.saved());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fTaxRate FROM icstockbillentry WHERE finterid = ?"), {r.billId}).toDouble(),
                     0.17);
    const std::optional<StoredBill> shown = BillReader::read(db(), layout(), QStringLiteral("vGIn"), r.billId);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->data.lines[0].cells.value(10).value, 17);
    EXPECT_EQ(shown->data.lines[0].cells.value(10).text, QStringLiteral("17"));
    EXPECT_EQ(shown->data.lines[0].cells.value(6).value, 5);
    // Signed lines show what was typed: a red bill's red columns are turned back, a blue
    // bill's negative line stays negative.
    const std::optional<StoredBill> red = BillReader::read(db(), layout(), QStringLiteral("vGIn"), r.billId, true);
    EXPECT_EQ(red->data.lines[0].cells.value(6).value, 5);
    EXPECT_EQ(red->data.lines[0].cells.value(8).value, 50);
    // A blue bill with a typed quantity of -5 at 10, so -5 and -50 are stored, the same figures as
    // for the red bill above. The bill's red flag alone decides whether the reader turns them
    // back.
    const SaveResult loss = insert(bill({{14, -5, 10}}), context());
    ASSERT_TRUE(loss.saved());
    const std::optional<StoredBill> blue = BillReader::read(db(), layout(), QStringLiteral("vGIn"), loss.billId, true);
    EXPECT_EQ(blue->data.lines[0].cells.value(6).value, -5);
    EXPECT_EQ(blue->data.lines[0].cells.value(8).value, -50);
}

} // namespace
