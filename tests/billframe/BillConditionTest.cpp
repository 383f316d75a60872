/*
 * Checks how query conditions become SQL text with ? placeholders and a separate list of
 * parameters. The first tests compare text and parameters directly for grid rows, for simple boxes
 * with a date range and for the state lists, and show which input is refused with an exception.
 * The fixture further down runs the built condition on the view vGIn and compares the lines found
 * with those of a hand-written condition. A built piece is either empty or starts with AND, so it
 * can be appended to a query that already has a WHERE.
 */
#include "billframe/journal/BillCondition.h"
#include "platform/db/DbError.h"
#include "tests/billframe/BillFixture.h"

namespace {

using Row = QueryConditions::Row;

// The columns the builder may use. Names are matched without regard to case but written as they
// are spelt here: a row that asks for fqty gives "fQty" in the SQL.
const QStringList Columns = {QStringLiteral("finterid"), QStringLiteral("fentryid"), QStringLiteral("fdate"),
                             QStringLiteral("fbillno"), QStringLiteral("fQty"), QStringLiteral("fMemory"),
                             QStringLiteral("fitemidName"), QStringLiteral("fsupplyidNumber")};

// Builds one grid row. The title is the same for all rows, so a test that looks for it in a
// message sets its own. The conjunctions and operators are Chinese literals, hence fromUtf8.
Row row(const char* conjunction, const char* column, const char* kind, const char* op, const QString& value)
{
    return Row{QString::fromUtf8(conjunction), QStringLiteral("title"), QString::fromUtf8(column), QString::fromUtf8(kind),
               QString::fromUtf8(op), value};
}

TEST(BillConditionTest, EachKindAndOperatorGivesItsTestWithTheValueBound)
{
    struct Case {
        const char* column;
        const char* kind;
        const char* op;
        QString value;
        const char* test;   // inside " AND (" ... ")"; empty when the row takes no part
        QVariantList params;
    };
    const Case cases[] = {
        {"fQty", "1", "大于", QStringLiteral("5"), "\"fQty\" > ?", {5.0}},
        {"fqty", "1", "大于等于", QStringLiteral("-2.5"), "\"fQty\" >= ?", {-2.5}},
        {"fQty", "1", "等于", QString(), "\"fQty\" = ?", {0.0}},
        {"fQty", "1", "小于", QStringLiteral("１２.５"), "\"fQty\" < ?", {12.5}},
        {"fQty", "1", "小于等于", QStringLiteral("-0"), "\"fQty\" <= ?", {0.0}},
        {"fQty", "1", "不等于", QStringLiteral("7"), "\"fQty\" <> ?", {7.0}},
        {"fQty", "1", "包含", QStringLiteral("7"), "", {}},
        {"fbillno", "2", "包含", QStringLiteral("01"), "\"fbillno\" LIKE ? ESCAPE '!'", {QStringLiteral("%01%")}},
        {"fbillno", "2", "不包含", QStringLiteral("5%_!\\"), "\"fbillno\" NOT LIKE ? ESCAPE '!'", {QStringLiteral("%5!%!_!!\\%")}},
        {"fbillno", "2", "为空", QStringLiteral("ignored"), "(\"fbillno\" IS NULL OR \"fbillno\" = '')", {}},
        {"fbillno", "2", "不为空", QString(), "(\"fbillno\" IS NOT NULL AND \"fbillno\" <> '')", {}},
        {"fbillno", "2", "等于", QString(), "\"fbillno\" = ?", {QString()}},
        {"fbillno", "2", "等于", QStringLiteral("' or 1=1 --"), "\"fbillno\" = ?", {QStringLiteral("' or 1=1 --")}},
        {"fbillno", "2", "不等于", QStringLiteral("a"), "\"fbillno\" <> ?", {QStringLiteral("a")}},
        {"fbillno", "2", "大于等于", QStringLiteral("RK24"), "\"fbillno\" >= ?", {QStringLiteral("RK24")}},
        {"fbillno", "2", "小于等于", QStringLiteral("RK25"), "\"fbillno\" <= ?", {QStringLiteral("RK25")}},
        {"fbillno", "2", "大于", QStringLiteral("RK25"), "", {}},
        {"fdate", "3", "大于等于", QStringLiteral("2024-05-07"), "\"fdate\" >= ?", {QStringLiteral("2024-05-07")}},
        {"fdate", "3", "不等于", QStringLiteral(" 2024-05-07 "), "\"fdate\" <> ?", {QStringLiteral("2024-05-07")}},
        {"fdate", "3", "包含", QStringLiteral("2024"), "", {}},
        {"fdate", "4", "等于", QStringLiteral("2024-05-07"), "", {}},
        {"", "", "等于", QStringLiteral("1"), "", {}},
    };
    const BillCondition builder(Columns);
    for (const Case& k : cases) {
        // A single row has nothing before it to join, so its conjunction stays empty.
        const SqlWhere where = builder.grid({row("", k.column, k.kind, k.op, k.value)});
        // A row that takes no part must give no text at all, since an empty pair of brackets after
        // AND would be a syntax error.
        const QString expected = *k.test ? QStringLiteral(" AND (") + QString::fromUtf8(k.test) + QLatin1Char(')') : QString();
        EXPECT_EQ(where.text, expected) << k.kind << " " << k.op;
        EXPECT_EQ(where.params, k.params) << k.kind << " " << k.op;
    }
}

TEST(BillConditionTest, RowsJoinInOrderWithoutBracketsAndSkipIncompleteOnes)
{
    const BillCondition builder(Columns);
    struct Case {
        QList<Row> rows;
        const char* text;
        QVariantList params;
    };
    // The first row's 或 is dropped in the first case as well, because nothing stands before it;
    // after that 与 becomes AND and 或 becomes OR. The last two cases, one incomplete row and no
    // row, give no text, so the grid then restricts nothing.
    const Case cases[] = {
        // A, 与 B, 或 C: AND binds first, as the operator reads it.
        {{row("或", "fbillno", "2", "包含", QStringLiteral("01")), row("与", "fQty", "1", "大于", QStringLiteral("5")),
          row("或", "fdate", "3", "大于等于", QStringLiteral("2024-05-01"))},
         " AND (\"fbillno\" LIKE ? ESCAPE '!' AND \"fQty\" > ? OR \"fdate\" >= ?)",
         {QStringLiteral("%01%"), 5.0, QStringLiteral("2024-05-01")}},
        // An incomplete first row: the next row opens the bracket and its 或 is dropped.
        {{row("", "fbillno", "2", "", QStringLiteral("01")), row("或", "fQty", "1", "大于", QStringLiteral("5"))},
         " AND (\"fQty\" > ?)", {5.0}},
        // A later row without a conjunction takes no part; the rows after it still do.
        {{row("", "fQty", "1", "大于", QStringLiteral("1")), row("", "fQty", "1", "小于", QStringLiteral("9")),
          row("或", "fQty", "1", "等于", QStringLiteral("4"))},
         " AND (\"fQty\" > ? OR \"fQty\" = ?)", {1.0, 4.0}},
        {{row("", "fbillno", "2", "", QString())}, "", {}},
        {{}, "", {}},
    };
    for (const Case& k : cases) {
        const SqlWhere where = builder.grid(k.rows);
        EXPECT_EQ(where.text, QString::fromUtf8(k.text));
        EXPECT_EQ(where.params, k.params);
    }
}

TEST(BillConditionTest, SimpleConditionsGiveTheDateRangeAndOneTestPerFilledBox)
{
    QueryConditions c;
    c.from = QDate(2024, 5, 1);
    c.to = QDate(2024, 5, 31);
    // The empty box and the one holding only blanks give no test. The middle one is trimmed and
    // its underscore escaped, so " 电_阻 " is bound as %电!_阻%.
    c.boxes = {{QStringLiteral("fsupplyidNumber"), QString()}, {QStringLiteral("fitemidName"), QStringLiteral(" 电_阻 ")},
               {QStringLiteral("fMemory"), QStringLiteral("   ")}};
    const SqlWhere where = BillCondition(Columns).seek(c);
    // The dates come before the boxes, and the last day is included by <=, unlike the periods of
    // the state lists, which stop before the following day.
    EXPECT_EQ(where.text, QStringLiteral(" AND (\"fdate\" >= ? AND \"fdate\" <= ? AND \"fitemidName\" LIKE ? ESCAPE '!')"));
    EXPECT_EQ(where.params, QVariantList({QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), QStringLiteral("%电!_阻%")}));

    // With advanced set, seek reads the grid rows instead, so the dates and boxes still held in c
    // no longer count.
    c.advanced = true;
    EXPECT_TRUE(BillCondition(Columns).seek(c).isEmpty()) << "the grid has no row";
}

TEST(BillConditionTest, StateListsGiveTheirPieces)
{
    // A given day in place of the current one keeps the expected bounds the same whenever the test
    // runs.
    const QDate today(2024, 5, 7);
    struct Case {
        int period, check, cancel, direction;
        const char* text;
        QVariantList params;
    };
    const int all = QueryConditions::All;
    // Periods 1, 2 and 3 are the day, month and year that hold the given day, from their first day
    // up to but not including the day after their last: for 7 May 2024 the month runs from
    // 2024-05-01 to before 2024-06-01. For the check and cancel lists 1 asks for <> 0 and 2 for =
    // 0, while direction uses 0 for frob = 0 and 1 for frob <> 0. A list left on All adds nothing,
    // and only the period binds values.
    const Case cases[] = {
        {1, all, all, all, " AND fdate >= ? AND fdate < ?", {QStringLiteral("2024-05-07"), QStringLiteral("2024-05-08")}},
        {2, all, all, all, " AND fdate >= ? AND fdate < ?", {QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01")}},
        {3, all, all, all, " AND fdate >= ? AND fdate < ?", {QStringLiteral("2024-01-01"), QStringLiteral("2025-01-01")}},
        {all, 1, 2, 0, " AND fstatus <> 0 AND fcancellation = 0 AND frob = 0", {}},
        {all, 2, 1, 1, " AND fstatus = 0 AND fcancellation <> 0 AND frob <> 0", {}},
        {all, all, all, all, "", {}},
    };
    for (const Case& k : cases) {
        QueryConditions c;
        c.period = k.period;
        c.checkState = k.check;
        c.cancelState = k.cancel;
        c.direction = k.direction;
        const SqlWhere where = BillCondition::states(c, today);
        EXPECT_EQ(where.text, QString::fromUtf8(k.text)) << k.period << k.check << k.cancel << k.direction;
        EXPECT_EQ(where.params, k.params);
    }
}

// A number condition takes what a number cell takes; anything else stops the query with the
// condition's title and the reason, rather than quietly comparing with 0.
TEST(BillConditionTest, ANumberConditionThatIsNotANumberIsRefused)
{
    const BillCondition builder(Columns);
    // A plain conversion to double would accept 1e308 and the twenty digits, so the rule is
    // narrower than whether the text can be parsed as a number.
    for (const QString& value : {QStringLiteral("x"), QStringLiteral("1e308"), QStringLiteral("12345678901234567890"),
                                 QStringLiteral("1,000")}) {
        Row r = row("", "fQty", "1", "大于", value);
        r.title = QStringLiteral("数量");
        try {
            // Only the exception matters here; getting past this call means the value was taken.
            builder.grid({r});
            ADD_FAILURE() << value.toStdString() << " was taken";
        } catch (const std::invalid_argument& e) {
            // Only the beginning with the row's title is compared, which leaves the wording of the
            // reason open.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("查询条件“数量”："))) << e.what();
        }
    }
}

TEST(BillConditionTest, AColumnTheViewLacksIsRefused)
{
    const BillCondition builder(Columns);
    // A column name cannot be bound like a value, so it has to be one of the listed columns. The
    // error is a DbError, not the invalid_argument that a bad number gives.
    EXPECT_THROW(builder.grid({row("", "fqty; DROP TABLE icstockbill", "1", "大于", QStringLiteral("1"))}), db::DbError);
    QueryConditions c;
    c.boxes = {{QStringLiteral("fnosuch"), QStringLiteral("x")}};
    // The boxes of the simple conditions follow the same rule as the grid rows.
    EXPECT_THROW(builder.simple(c), db::DbError);
}

// The built condition finds exactly what a hand-written query finds on the demo bills.
class BillConditionQueryTest : public BillFixture {
protected:
    // Returns the bill id and entry number of each line found. The fixed order lets two results be
    // compared as lists, and WHERE 1=1 lets the condition be empty or start with AND.
    QList<QPair<qint64, qint64>> lines(const QString& where, const QVariantList& params = {})
    {
        QList<QPair<qint64, qint64>> found;
        const db::Recordset rs = db().query(
            QStringLiteral("SELECT finterid, fentryid FROM vGIn WHERE 1=1") + where + QStringLiteral(" ORDER BY finterid, fentryid"), params);
        for (const QVariantList& r : rs.rows())
            found.append({r.at(0).toLongLong(), r.at(1).toLongLong()});
        return found;
    }
    // Takes the columns from the view itself instead of the list at the top. The given day, 20 May
    // 2024, decides what ThisMonth means.
    QList<QPair<qint64, qint64>> built(const QueryConditions& c)
    {
        const SqlWhere where = BillCondition(db().columnsOf(QStringLiteral("vGIn"))).where(c, QDate(2024, 5, 20));
        return lines(where.text, where.params);
    }
    // Simple conditions for the whole of May 2024. cancelState is All so that cancelled bills are
    // found too, as the hand-written queries do not exclude them.
    static QueryConditions simple(const QList<QueryConditions::TextBox>& boxes)
    {
        QueryConditions c;
        c.from = QDate(2024, 5, 1);
        c.to = QDate(2024, 5, 31);
        c.boxes = boxes;
        c.cancelState = QueryConditions::All;
        return c;
    }
};

TEST_F(BillConditionQueryTest, FindsWhatTheHandWrittenQueryFinds)
{
    // The lower-case fitemidname must still reach the view's fitemidName.
    QueryConditions dates = simple({{QStringLiteral("fitemidname"), QStringLiteral("线")}});
    dates.from = QDate(2024, 5, 3);
    dates.to = QDate(2024, 5, 8);
    EXPECT_EQ(built(dates), lines(QStringLiteral(" AND fdate BETWEEN '2024-05-03' AND '2024-05-08' AND fitemidName LIKE '%线%'")));
    // Two empty results would be equal as well, so the comparison above needs at least one line to
    // mean something.
    EXPECT_FALSE(built(dates).isEmpty());

    QueryConditions grid;
    grid.advanced = true;
    grid.cancelState = QueryConditions::All;
    // Without brackets a line counts when its quantity is over 1000 and its supplier is 01, or
    // when its fMemory contains 氧化, whatever the quantity and supplier.
    grid.rows = {row("", "fQty", "1", "大于", QStringLiteral("1000")), row("与", "fsupplyidNumber", "2", "等于", QStringLiteral("01")),
                 row("或", "fMemory", "2", "包含", QStringLiteral("氧化"))};
    EXPECT_EQ(built(grid), lines(QStringLiteral(" AND (fQty > 1000 AND fsupplyidNumber = '01' OR fMemory LIKE '%氧化%')")));
    // A fixed count also catches the case where both queries change in the same way.
    EXPECT_EQ(built(grid).size(), 5);

    QueryConditions states = simple({});
    states.period = QueryConditions::ThisMonth;
    states.checkState = QueryConditions::NotSet;
    states.direction = QueryConditions::Blue;
    EXPECT_EQ(built(states), lines(QStringLiteral(" AND fdate LIKE '2024-05-%' AND fstatus = 0 AND frob = 0")));
}

TEST_F(BillConditionQueryTest, TypedTextIsOnlyEverAValue)
{
    const QString hostile = QStringLiteral("' or 1=1 --");
    // No line holds this text yet, so nothing is found. Read as SQL, its quote would end the value
    // and change the condition.
    EXPECT_TRUE(built(simple({{QStringLiteral("fMemory"), hostile}})).isEmpty());
    EXPECT_TRUE(built(simple({{QStringLiteral("fMemory"), QStringLiteral("%")}})).isEmpty()) << "a typed % is a percent sign";

    // Puts the same text, followed by 100%, into one line, so that both searches now have exactly
    // one line to find.
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fMemory = ? WHERE finterid = 4 AND fentryid = 2"),
                 {QString(QStringLiteral("备注") + hostile + QStringLiteral(" 100%"))});
    const QList<QPair<qint64, qint64>> expected = {{4, 2}};
    EXPECT_EQ(built(simple({{QStringLiteral("fMemory"), hostile}})), expected);
    // The typed 0% matches the end of 100%, with the percent sign compared as a character.
    EXPECT_EQ(built(simple({{QStringLiteral("fMemory"), QStringLiteral("0%")}})), expected);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt(), 20);
}

TEST_F(BillConditionQueryTest, AStoredMinusOneCountsAsSet)
{
    // Set is tested as <> 0 and NotSet as = 0, so -1 counts as set just as 1 does. A test for = 1
    // would miss this bill.
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = -1, fstatus = -1 WHERE finterid = 4"));
    QueryConditions c = simple({});
    c.cancelState = QueryConditions::Set;
    c.checkState = QueryConditions::Set;
    EXPECT_EQ(built(c), lines(QStringLiteral(" AND finterid = 4")));
    c.cancelState = QueryConditions::NotSet;
    // checkState is still Set, so these are the checked bills of May that are not cancelled; bill
    // 4 no longer belongs to them.
    EXPECT_EQ(built(c), lines(QStringLiteral(" AND finterid IN (1, 2)")));
}

} // namespace
