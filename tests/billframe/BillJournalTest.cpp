/*
 * Checks the bill journal's list by loading it from a prepared database and comparing rows,
 * blanks, totals and ids with direct queries or with figures worked out by hand. Most tests first
 * write the list setup or extra bill lines, then load, since a load reads what the tables hold at
 * that moment. The tests about the cost right also publish a changed session before they read the
 * setup, and put the old session back at the end. The last test needs no database: it feeds text
 * cells straight to the totals.
 */
#include "billframe/journal/BillCondition.h"
#include "billframe/journal/BillJournal.h"
#include "billframe/journal/JournalLayout.h"
#include "billframe/journal/JournalSetup.h"
#include "billframe/journal/JournalTotals.h"
#include "common/Session.h"
#include "platform/db/DbError.h"
#include "tests/billframe/BillFixture.h"

namespace {

class BillJournalTest : public BillFixture {
protected:
    // Builds a new journal for kind 1 on each call, so a layout written just before by setLayout
    // is the one used. The condition is a piece of SQL with no bound values and starts with "
    // AND", the same form that sqlSum takes.
    JournalData load(const QString& where = QString())
    {
        return BillJournal(db(), 1, QStringLiteral("vGIn")).load(SqlWhere{where, {}});
    }
    // The kind's list setup with these columns (field, bill-level, summed), in order.
    void setLayout(const QList<std::tuple<const char*, bool, bool>>& columns)
    {
        // The kind's existing columns go first; otherwise they would be listed along with the new
        // ones and shift the positions the tests index.
        db().execute(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = 1"));
        int entry = 0;
        // Entries are numbered from 1 in list order, and the field name doubles as the title. The
        // flags are bound in the reverse of their tuple order: summed goes to fIsSum, then
        // bill-level to fIsMerge.
        for (const auto& [field, billLevel, summed] : columns)
            db().execute(QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign, "
                                        "fDataFormat, fIsShow, fIsSum, fIsMerge) VALUES (1, ?, ?, ?, 7, '', 1, ?, ?)"),
                         {++entry, QString::fromUtf8(field), QString::fromUtf8(field), summed ? 1 : 0, billLevel ? 1 : 0});
    }
    // total() gives 0.0 over no rows, where SUM would give NULL. Both arguments are joined into
    // the statement as text, so the condition has to continue "WHERE 1=1".
    double sqlSum(const QString& expression, const QString& where = QString())
    {
        return db().scalar(QStringLiteral("SELECT total(") + expression + QStringLiteral(") FROM vGIn WHERE 1=1") + where).toDouble();
    }
};

TEST_F(BillJournalTest, BillLevelCellsAreBlankExactlyOnTheMarkedColumnsOfLaterLines)
{
    // The marked columns do not come first: the mark decides, not the position.
    setLayout({{"fitemidNumber", false, false}, {"fbillno", true, false}, {"fQty", false, true},
               {"fsupplyidName", true, false}, {"fnote", true, false}, {"fMemory", false, false}});
    const JournalData data = load();
    // Selects the journal's columns in their expected order: three key columns, the six laid out
    // above, then fstatus at index 9, which is compared with checked() and not with a cell.
    // fbillno appears twice, as a key and as a laid-out column.
    const db::Recordset view = db().query(QStringLiteral(
        "SELECT finterid, fentryid, fbillno, fitemidNumber, fbillno, fQty, fsupplyidName, fnote, fMemory, fstatus "
        "FROM vGIn ORDER BY finterid, forderid"));
    ASSERT_EQ(data.rowCount(), view.recordCount());
    ASSERT_EQ(data.columns.size(), JournalLayout::KeyColumns + 6);
    // No bill in the expected ids has -1, so the first row always counts as the start of a bill.
    qint64 previous = -1;
    for (int r = 0; r < view.recordCount(); ++r) {
        const QVariantList& v = view.row(r);
        // A bill starts where finterid differs from the row before. This works because the query
        // sorts by finterid, which keeps a bill's lines together.
        const bool first = v.at(0).toLongLong() != previous;
        previous = v.at(0).toLongLong();
        EXPECT_EQ(data.firstOfBill(r), first) << r;
        EXPECT_EQ(data.checked(r), v.at(9).toInt() != 0) << r;
        const QStringList cells = data.cells(r);
        ASSERT_EQ(cells.size(), data.columns.size()) << r;
        for (int c = 0; c < data.columns.size(); ++c) {
            // On a bill's second line, fbillno at index 4 is expected blank while fitemidNumber at
            // index 3 still shows its value.
            const bool blank = data.columns[c].billLevel && !first;
            EXPECT_EQ(cells[c], blank ? QString() : v.at(c).toString()) << r << "," << c;
        }
    }
    // Each bill appears once, in list order, however many lines it has.
    EXPECT_EQ(data.billIds, QList<qint64>({1, 2, 4, 5, 7, 8, 12, 15, 19}));
    EXPECT_FALSE(data.truncated);
}

TEST_F(BillJournalTest, TotalsEqualTheSqlSumsWithBillLevelValuesCountedOncePerBill)
{
    setLayout({{"fbillno", true, false}, {"fBillNumber", true, true}, {"fitemidName", false, false},
               {"fQty", false, true}, {"fAmount", false, true}, {"fPrice", false, false}});
    for (const char* where : {"", " AND finterid IN (1, 8)", " AND frob = 1"}) {
        const JournalData data = load(QString::fromUtf8(where));
        ASSERT_EQ(data.totals.size(), data.columns.size());
        // Index 3 is the first column after the three keys, so the six laid-out columns have their
        // totals at 3 to 8.
        EXPECT_EQ(data.totals[3], QStringLiteral("合计"));
        // The expected sum comes from the bill table, where a bill is one row. Summed over the
        // view, a bill with three lines would count its number three times.
        EXPECT_EQ(data.totals[4].toDouble(),
                  db().scalar(QStringLiteral("SELECT total(CAST(fBillNumber AS REAL)) FROM icstockbill WHERE ftrantype = 1 AND finterid IN "
                                             "(SELECT finterid FROM vGIn WHERE 1=1") + QString::fromUtf8(where) + QStringLiteral(")")).toDouble())
            << where;
        EXPECT_DOUBLE_EQ(data.totals[6].toDouble(), sqlSum(QStringLiteral("fQty"), QString::fromUtf8(where))) << where;
        EXPECT_DOUBLE_EQ(data.totals[7].toDouble(), sqlSum(QStringLiteral("fAmount"), QString::fromUtf8(where))) << where;
        EXPECT_EQ(data.totals[8], QString()) << "not summed";
    }
    // Sums keep the precision of their cells: no 0.30000000000000004.
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = 0.1 WHERE finterid = 8 AND fentryid = 1"));
    // As doubles, 0.1 + 0.2 gives 0.30000000000000004. The filter below takes the whole bill, so
    // the expected 0.3 also relies on no other line of bill 8 adding an amount.
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = 0.2 WHERE finterid = 8 AND fentryid = 2"));
    EXPECT_EQ(load(QStringLiteral(" AND finterid = 8")).totals[7], QStringLiteral("0.3"));
}

TEST_F(BillJournalTest, ATotalThatComesToNothingHasNoMinusSign)
{
    // A receipt of 0.3 and returns of 0.1 and 0.2 add up to nothing, not to -0.0.
    setLayout({{"fbillno", true, false}, {"fAmount", false, true}});
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = -0.1 WHERE finterid = 8 AND fentryid = 1"));
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = -0.2 WHERE finterid = 8 AND fentryid = 2"));
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = 0.3 WHERE finterid = 1 AND fentryid = 1"));
    // AND binds tighter than OR, so this picks two lines of bill 8 and one of bill 1. The outer
    // brackets keep the OR from escaping the conditions it is joined to.
    const JournalData data = load(QStringLiteral(" AND (finterid = 8 AND fentryid IN (1, 2) OR finterid = 1 AND fentryid = 1)"));
    ASSERT_EQ(data.rowCount(), 3);
    // In doubles, 0.3 - 0.1 - 0.2 leaves about -2.8e-17, which would print as "-0.0" at one
    // decimal.
    EXPECT_EQ(data.totals[JournalLayout::KeyColumns + 1], QStringLiteral("0.0"));
}

TEST_F(BillJournalTest, NothingFoundGivesNoRowsNoTotalsAndNoIds)
{
    const JournalData data = load(QStringLiteral(" AND 1=0"));
    EXPECT_EQ(data.rowCount(), 0);
    EXPECT_TRUE(data.totals.isEmpty());
    EXPECT_EQ(data.billCount(), 0);
    // The columns come from the list setup and not from the rows found, so they are there even for
    // an empty list. setLayout is not called here, so the count depends on the fixture's data.
    EXPECT_EQ(data.columns.size(), JournalLayout::KeyColumns + 18) << "the demo list setup";
}

TEST_F(BillJournalTest, TheListStopsAtTheCapAndSaysSo)
{
    // One bill of 20,001 lines beside the demo bills.
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (900, 'BIG', '2024-06-01', 1)"));
    // The recursion still steps at i = 20000, so the last line is 20001, one more than the cap.
    // Each line has quantity 1 and amount 2.
    db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20001) "
                                "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount) "
                                "SELECT 900, i, i, 13, 1, 2 FROM n"));
    const JournalData data = load(QStringLiteral(" AND finterid = 900"));
    EXPECT_TRUE(data.truncated);
    EXPECT_EQ(data.rowCount(), BillJournal::RowCap);
    EXPECT_EQ(data.totals[3], QStringLiteral("合计(部分)"));
    // With quantity 1 per line, the sum equals the number of lines added up: 20001 here would mean
    // that the line beyond the cap was counted.
    EXPECT_EQ(data.totals[JournalLayout::KeyColumns + 14], QStringLiteral("20000")) << "fQty of the listed lines";

    const JournalData exact = load(QStringLiteral(" AND finterid = 900 AND fentryid > 1"));
    EXPECT_FALSE(exact.truncated);
    EXPECT_EQ(exact.rowCount(), BillJournal::RowCap);
}

TEST_F(BillJournalTest, AListColumnTheViewLacksStopsTheFill)
{
    setLayout({{"fbillno", true, false}, {"fnosuchcolumn", false, false}});
    // A wrong column in the setup surfaces as a database error; it is not silently dropped from
    // the list.
    EXPECT_THROW(load(), db::DbError);
}

// In a set that keeps all its kinds, a clerk without the right to see costs (E04) lists an
// issue's lines without their unit cost and cost amount, and may not ask by them; a receipt
// keeps the prices typed from its invoices; the right brings the cost back.
TEST_F(BillJournalTest, AClerkWhoMayNotSeeCostsListsAnIssueWithoutThem)
{
    const Session before = session();
    // Works on its own copy of the names. contains() is case-sensitive, and the setup may spell a
    // field as fPrice or fprice.
    const auto lower = [](QStringList names) {
        for (QString& name : names)
            name = name.toLower();
        return names;
    };
    for (const bool allowed : {false, true}) {
        Session s = before;
        s.gDefaultStockId = 1;
        s.gUserType = 0;
        // E04 is the only difference between the two runs.
        s.rights = allowed ? QStringLiteral(",A01,B01,E04,") : QStringLiteral(",A01,B01,");
        publishSession(s);
        for (const auto& [kind, view, costWorkedOut] : {std::tuple{3, "vGSCOut", true}, std::tuple{1, "vGIn", false}}) {
            // The setup is read again after each publish, because the fields it offers depend on
            // the rights in the session.
            const JournalSetup setup = JournalSetup::read(db(), kind, QString::fromLatin1(view));
            QStringList asked;
            for (const QueryField& field : setup.fields)
                asked << field.column;
            QStringList listed;
            for (const JournalColumn& column : BillJournal(db(), QString::fromLatin1(view), setup).load(SqlWhere{}).columns)
                listed << column.field;
            // Kind 3 without the right gives false || false, so cost is hidden; kind 1 gives false
            // || true and keeps its prices.
            const bool shown = allowed || !costWorkedOut;
            for (const char* cost : {"fprice", "famount"}) {
                EXPECT_EQ(lower(listed).contains(QLatin1String(cost)), shown) << view << " lists " << cost << ", allowed " << allowed;
                EXPECT_EQ(lower(asked).contains(QLatin1String(cost)), shown) << view << " asks by " << cost << ", allowed " << allowed;
            }
            // Quantity must remain in each case, so an empty column list cannot pass for hidden
            // costs.
            EXPECT_TRUE(lower(listed).contains(QStringLiteral("fqty"))) << view;
        }
    }
    publishSession(before);
}

// 销售出库单's journal lists what each line sold for, summed, to a clerk with the cost right and
// to one without it alike: 销售金额 is no cost. A sale of 2 at 8.80 lists 17.60.
TEST_F(BillJournalTest, TheSalesJournalListsTheSalesAmountWithOrWithoutTheCostRight)
{
    const Session before = session();
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fcancellation, fOperator) "
                                "VALUES (9101, 'XS9101', '2024-05-20', 4, 0, 1)"));
    // The cost amount is 2 × 1.5 = 3 and the sales amount 2 × 8.8 = 17.6, so a mix-up of the two
    // columns would show.
    db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, "
                                "famountTax) VALUES (9101, 1, 1, 13, 2, 1.5, 3, 17.6)"));
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "with the cost right" : "without the cost right");
        Session s = before;
        s.gDefaultStockId = 1;
        s.gUserType = 0;
        s.rights = allowed ? QStringLiteral(",E01,E04,") : QStringLiteral(",E01,");
        publishSession(s);
        const JournalSetup setup = JournalSetup::read(db(), 4, QStringLiteral("vGProductOut"));
        const JournalData data = BillJournal(db(), QStringLiteral("vGProductOut"), setup).load(SqlWhere{});
        qsizetype at = -1;
        for (qsizetype c = 0; c < data.columns.size(); ++c)
            if (data.columns.at(c).field.compare(QLatin1String("famountTax"), Qt::CaseInsensitive) == 0)
                at = c;
        // Stops here when the column is missing, before -1 is used as an index below.
        ASSERT_GE(at, 0);
        EXPECT_EQ(data.columns.at(at).title, QStringLiteral("销售金额"));
        EXPECT_TRUE(data.columns.at(at).summed);
        ASSERT_GT(data.rowCount(), 0);
        // No filter is given, so this relies on the sale added above being the first row listed.
        EXPECT_EQ(data.cells(0).at(at).toDouble(), 17.6);
    }
    publishSession(before);
}

} // namespace

// A cell counts where it reads as a number, spaces and a plus sign allowed; the total shows as
// many decimals as its most precise cell.
TEST(BillJournalTotalsTest, OnlyCellsThatReadAsNumbersAreAddedUp)
{
    // Only the fifth column is summed, which is why the cells are added at index 4 and the total
    // is read there.
    const QList<JournalColumn> columns{{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")},
                                       {QStringLiteral("d")}, {QStringLiteral("fAmount"), {}, 7, {}, false, true}};
    // Counted are " 1.5 ", "+2", "1e2" and "-0.25". Letters, empty text, full-width digits, a
    // double sign, a thousands comma and hex are passed over. The two decimals of "-0.25" set the
    // precision of the total.
    const char* cells[] = {" 1.5 ", "+2", "abc", "", "1e2", "１２", "+-3", "-0.25", "12,000", "0x10"};
    JournalTotals totals(columns);
    for (const char* cell : cells)
        totals.add(4, cell);
    // 1.5 + 2 + 100 - 0.25
    EXPECT_EQ(totals.cells(false).at(4), QStringLiteral("103.25"));
}
