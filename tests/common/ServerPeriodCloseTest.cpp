// 期末结账 and 期末反结账 of a server set through its functions, as a clerk's program does once
// logged in, on a clerks' role that may not write the tables a close writes: the server checks
// the rights W04 and W05 and what the program checks, works out the balances itself, and keeps
// the first-in-first-out layers the program sends only where they add up to them. The same books
// closed and reopened in a file give the same rows.
#include "common/stockbooks/PeriodClose.h"
#include "platform/db/DbError.h"
#include "tests/common/StockBooksFixture.h"
#include "tests/support/BookTwins.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/ServerRefusal.h"

#include <QFile>

namespace {

constexpr qint64 A = 24;
constexpr qint64 B = 25;
constexpr int kDefault = 52;   // 原料仓, the set's default warehouse
constexpr int kOther = 53;
constexpr int kW04 = 54;       // the template's ids of the rights
constexpr int kW05 = 55;
constexpr int kE04 = 185;      // the close keeps its layers by what goods cost, which E04 shows
// Every table a close or reopen writes, compared row by row with the file's.
const QStringList kCloseTables{QStringLiteral("tblstockbal"), QStringLiteral("tblfifolayer"), QStringLiteral("tblsysteminfo"),
                               QStringLiteral("tblowedbal")};

QString rightRefusal(const char* right)
{
    return QStringLiteral("服务器拒绝了这项操作：操作员“仓管员”没有这项工作的权限（%1）。请管理员在“权限设置”中授予后再做。")
        .arg(QLatin1String(right));
}

class ServerPeriodCloseTest : public StockBooksFixture {
protected:
    void SetUp() override
    {
        StockBooksFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set's functions";
        storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
        storeman->mayOnlyRead({QStringLiteral("tblstockbal"), QStringLiteral("tblfifolayer"), QStringLiteral("tblsysteminfo")});
        asClerk = storeman->connection();
        const QString path = folder() + QStringLiteral("/file.qv");
        QFile::copy(testing_support::builtTemplatePath(), path);
        file = db::Connection::open(path);
    }

    // January's books, in a set that starts with January and keeps all its kinds, with 原料仓 as
    // its default warehouse:
    // item A starts with 10 at 100 in no warehouse, takes in 10 at 120, issues 15 booked at
    // `issued` and moves 2 to the other warehouse; on 3 February 4 come in there at 52. Item B,
    // where negative stock is allowed, issues 3 at 30 that never came in; else it takes in 5 at
    // 40 and issues 3 at 24.
    struct Books {
        const char* what;
        double issued;   // 160 first-in-first-out, 165 at the weighted average of 11
        bool negative;
    };
    static void write(db::Connection& c, const Books& books)
    {
        clear(c);
        c.execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = CASE ftypeid WHEN 1 THEN '2024' ELSE '1' END WHERE ftypeid IN (1, 2)"));
        c.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (42, 47)"));
        c.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (42, ?), (47, ?)"),
                  {books.negative ? QStringLiteral("1") : QStringLiteral("0"), QString::number(kDefault)});
        addInitial(c, A, 10, 100);
        addBill(c, {1, QDate(2024, 1, 5), {{A, 10, 120}}, 1, 0, 0, kDefault});
        addBill(c, {3, QDate(2024, 1, 10), {{A, 15, books.issued}}, 1, 0, 0, kDefault});
        addBill(c, {9, QDate(2024, 1, 20), {{A, 2, 24}}, 1, 0, 0, kDefault, kOther});
        if (!books.negative)
            addBill(c, {1, QDate(2024, 1, 2), {{B, 5, 40}}, 1, 0, 0, kDefault});
        addBill(c, {3, QDate(2024, 1, 12), {{B, 3, books.negative ? 30 : 24}}, 1, 0, 0, kDefault});
        addBill(c, {1, QDate(2024, 2, 3), {{A, 4, 52}}, 1, 0, 0, kOther});
    }

    // Every row a close or reopen writes, to the places the books keep.
    static QList<QList<QVariantList>> written(db::Connection& c)
    {
        QList<QList<QVariantList>> tables;
        for (const char* sql : {"SELECT fitemid, round(fqty, 6), round(famount, 6), round(famounttax, 6), ftypeid, fyear, fperiod, "
                                "fstockid, funitid FROM tblStockBal ORDER BY coalesce(fyear, 0), coalesce(fperiod, 0), coalesce(ftypeid, 0), fitemid, "
                                "coalesce(fstockid, 0), coalesce(funitid, 0)",
                                "SELECT fyear, fperiod, fitemid, flayer, round(fqty, 6), round(famount, 6) FROM tblFifoLayer "
                                "ORDER BY fyear, fperiod, fitemid, flayer",
                                "SELECT ftypeid, trim(fvalue) FROM tblSystemInfo WHERE ftypeid IN (4, 5) ORDER BY ftypeid"})
            tables << c.query(QString::fromLatin1(sql)).rows();
        return tables;
    }

    // The server's rows of every table a close or reopen writes are the file's, to the last bit.
    void expectTwins(const std::string& what)
    {
        const QStringList differ = testing_support::twinDifferences(db(), *file, kCloseTables);
        EXPECT_TRUE(differ.isEmpty()) << what << ": " << differ.join(QLatin1Char('\n')).toStdString();
    }

    // An item's closing balance of a month, company-wide: units and value.
    QVariantList closing(int month, qint64 item)
    {
        return asClerk->query(QStringLiteral("SELECT round(total(fqty), 6), round(total(famount), 6) FROM tblStockBal "
                                             "WHERE fyear = 2024 AND fperiod = ? AND ftypeid = 2 AND fitemid = ?"),
                              {month, item}).row(0);
    }
    // The layers that open a month: item, layer, units, value.
    QList<QVariantList> layers(int month)
    {
        return asClerk->query(QStringLiteral("SELECT fitemid, flayer, round(fqty, 6), round(famount, 6) FROM tblFifoLayer "
                                             "WHERE fyear = 2024 AND fperiod = ? ORDER BY fitemid, flayer"), {month}).rows();
    }

    // What the server says to `sql` run as it stands on the clerk's connection.
    QString refusalOf(const QString& sql, const QVariantList& params = {}) { return testing_support::serverRefusal(*asClerk, sql, params); }

    std::unique_ptr<testing_support::ClerkOperator> storeman;
    db::ConnectionPtr asClerk;
    db::ConnectionPtr file;
};

using Layers = QList<QVariantList>;

// January, February (with the bill dated after January) and March (no movement) closed, then
// reopened one by one: after each step the server's rows are the file's. The figures, worked
// out by hand: first-in-first-out A's issue of 15 costs 10 at 100 and 5 at 60, which leaves one
// layer of 5 at 60, the value booked; booked at the average, 55 is left and no layer is kept in
// January, but in February the opening rows are the stock's one layer. B owing 3 keeps none.
TEST_F(ServerPeriodCloseTest, ClosingAndReopeningWriteWhatTheFilesSqlWrites)
{
    storeman->logInWith({kW04, kW05, kE04});
    struct Case {
        Books books;
        QVariantList janA, janB, febA;
        Layers openFeb, openMar;
    };
    const QVariantList owing{-3.0, -30.0};
    const QList<Case> cases = {
        {{"first-in-first-out, negative stock allowed", 160, true}, {5.0, 60.0}, owing, {9.0, 112.0},
         {{A, 0, 5.0, 60.0}}, {{A, 0, 5.0, 60.0}, {A, 1, 4.0, 52.0}}},
        {{"first-in-first-out, negative stock refused", 160, false}, {5.0, 60.0}, {2.0, 16.0}, {9.0, 112.0},
         {{A, 0, 5.0, 60.0}, {B, 0, 2.0, 16.0}}, {{A, 0, 5.0, 60.0}, {A, 1, 4.0, 52.0}, {B, 0, 2.0, 16.0}}},
        {{"weighted average, negative stock allowed", 165, true}, {5.0, 55.0}, owing, {9.0, 107.0},
         {}, {{A, 0, 5.0, 55.0}, {A, 1, 4.0, 52.0}}},
        {{"weighted average, negative stock refused", 165, false}, {5.0, 55.0}, {2.0, 16.0}, {9.0, 107.0},
         {{B, 0, 2.0, 16.0}}, {{A, 0, 5.0, 55.0}, {A, 1, 4.0, 52.0}, {B, 0, 2.0, 16.0}}},
    };
    for (const Case& c : cases) {
        const char* what = c.books.what;
        write(db(), c.books);
        write(*file, c.books);
        ASSERT_EQ(written(*asClerk), written(*file)) << what;
        for (int month : {1, 2, 3}) {
            ASSERT_EQ(PeriodClose::close(*asClerk, {2024, month}, kDefault), QString()) << what << month;
            ASSERT_EQ(PeriodClose::close(*file, {2024, month}, kDefault), QString()) << what << month;
            EXPECT_EQ(written(*asClerk), written(*file)) << what << " closing " << month;
            expectTwins(what + std::string(" closing ") + std::to_string(month));
        }
        EXPECT_EQ(closing(1, A), c.janA) << what;
        EXPECT_EQ(closing(1, B), c.janB) << what;
        EXPECT_EQ(closing(2, A), c.febA) << what;
        EXPECT_EQ(closing(3, A), c.febA) << what;
        EXPECT_EQ(layers(2), c.openFeb) << what;
        EXPECT_EQ(layers(3), c.openMar) << what;
        EXPECT_EQ(layers(4), c.openMar) << what;
        for (int month : {4, 3, 2}) {
            ASSERT_EQ(PeriodClose::reopen(*asClerk, {2024, month}, {2024, 1}), QString()) << what << month;
            ASSERT_EQ(PeriodClose::reopen(*file, {2024, month}, {2024, 1}), QString()) << what << month;
            EXPECT_EQ(written(*asClerk), written(*file)) << what << " reopening " << month;
            expectTwins(what + std::string(" reopening ") + std::to_string(month));
        }
        EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear IS NOT NULL")).toInt(), 0) << what;
        EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM tblFifoLayer")).toInt(), 0) << what;
    }
}

// Every kind of line, red ones, a cancelled bill and a bill of no kind, with and without a
// default warehouse: A ends January with 14 at 140, all at 10 a unit. In 原料仓 10 + 1 + 3 + 2 -
// 5 + 2 (a red issue) + 1 (a red transfer) = 14 at 140, taxed 158.2; in the other 4 - 2 - 1 - 1
// = 0. Without a default warehouse the receipt of 3 that names none stays apart: 3 at 30, 原料仓
// 11 at 110.
TEST_F(ServerPeriodCloseTest, EveryKindOfLineClosesAsInTheFile)
{
    storeman->logInWith({kW04, kW05, kE04});
    struct Case {
        const char* what;
        int defaultStock;
        QList<QVariantList> rows;   // warehouse, units, value, tax
    };
    const QList<Case> cases = {
        {"原料仓 the default", kDefault, {{kDefault, 14.0, 140.0, 158.2}, {kOther, 0.0, 0.0, 0.0}}},
        {"no default warehouse", 0, {{0, 3.0, 30.0, 33.9}, {kDefault, 11.0, 110.0, 124.3}, {kOther, 0.0, 0.0, 0.0}}},
    };
    for (const Case& c : cases) {
        for (db::Connection* books : {&db(), file.get()}) {
            clear(*books);
            books->execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 47"));
            if (c.defaultStock != 0)
                books->execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (47, ?)"), {QString::number(c.defaultStock)});
            const QDate day(2024, 1, 15);
            addBill(*books, {1, day, {{A, 10, 100}}, 1, 0, 0, kDefault});
            addBill(*books, {2, day, {{A, 4, 40}}, 1, 0, 0, kOther});
            addBill(*books, {5, day, {{A, 1, 10}}, 1, 0, 0, kDefault});
            addBill(*books, {5, day, {{A, -2, -20}}, 1, 0, 0, kOther});
            addBill(*books, {6, day, {{A, 3, 30}}, 1, 0, 0, 0});
            addBill(*books, {7, day, {{A, 2, 20}}, 1, 0, 0, kDefault});
            addBill(*books, {4, day, {{A, 5, 50}}, 1, 0, 0, kDefault});
            addBill(*books, {8, day, {{A, 1, 10}}, 1, 0, 0, kOther});
            addBill(*books, {3, day, {{A, -2, -20}}, 1, 0, 1, kDefault});
            addBill(*books, {9, day, {{A, -1, -10}}, 1, 0, 1, kDefault, kOther});
            addBill(*books, {1, day, {{A, 100, 1000}}, 1, 1, 0, kDefault});
            addBill(*books, {0, day, {{A, 7, 70}}, 1, 0, 0, kDefault});
            books->execute(QStringLiteral("UPDATE icstockbillentry SET famountTax = famount * 1.13"));
        }
        ASSERT_EQ(PeriodClose::close(*asClerk, {2024, 1}, c.defaultStock), QString()) << c.what;
        ASSERT_EQ(PeriodClose::close(*file, {2024, 1}, c.defaultStock), QString()) << c.what;
        EXPECT_EQ(written(*asClerk), written(*file)) << c.what;
        expectTwins(c.what);
        EXPECT_EQ(asClerk->query(QStringLiteral("SELECT coalesce(fstockid, 0), round(fqty, 6), round(famount, 6), round(famounttax, 6) "
                                                "FROM tblStockBal WHERE ftypeid = 2 ORDER BY coalesce(fstockid, 0)")).rows(),
                  c.rows)
            << c.what;
        ASSERT_EQ(PeriodClose::reopen(*asClerk, {2024, 2}, {2024, 1}), QString()) << c.what;
        ASSERT_EQ(PeriodClose::reopen(*file, {2024, 2}, {2024, 1}), QString()) << c.what;
        EXPECT_EQ(written(*asClerk), written(*file)) << c.what;
        expectTwins(c.what);
    }
}

// Without W04 or W05 the server refuses the program's close and reopen, and the same calls
// made by hand, and writes nothing.
TEST_F(ServerPeriodCloseTest, AnOperatorWithoutTheRightIsRefused)
{
    storeman->logInWith({});
    write(db(), {"first-in-first-out", 160, false});
    const auto before = written(*asClerk);
    try {
        PeriodClose::close(*asClerk, {2024, 1}, kDefault);
        ADD_FAILURE() << "closed without W04";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), rightRefusal("W04"));
    }
    EXPECT_EQ(refusalOf(QStringLiteral("SELECT api.close_period(2024, 1, '[]')")), rightRefusal("W04"));
    EXPECT_EQ(written(*asClerk), before);

    ASSERT_EQ(PeriodClose::close(db(), {2024, 1}, kDefault), QString()) << "the owner, with the program's SQL";
    const auto closed = written(*asClerk);
    try {
        PeriodClose::reopen(*asClerk, {2024, 2}, {2024, 1});
        ADD_FAILURE() << "reopened without W05";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), rightRefusal("W05"));
    }
    EXPECT_EQ(refusalOf(QStringLiteral("SELECT api.reopen_period(2024, 2)")), rightRefusal("W05"));
    EXPECT_EQ(written(*asClerk), closed);
    // The clerks' role itself may not write what a close writes.
    EXPECT_FALSE(refusalOf(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 5")).isEmpty());
    EXPECT_FALSE(refusalOf(QStringLiteral("DELETE FROM tblStockBal WHERE ftypeid = 2")).isEmpty());
    EXPECT_FALSE(refusalOf(QStringLiteral("INSERT INTO tblFifoLayer VALUES (2024, 2, 24, 0, 5, 99)")).isEmpty());
    EXPECT_EQ(written(*asClerk), closed);
}

// What the program refuses, the functions refuse when called by hand, with the program's words,
// and write nothing: a month closed twice, the set's first month reopened, a month with a bill
// not checked, a set not initialised, and layers that are not the books' own.
TEST_F(ServerPeriodCloseTest, TheFunctionsRefuseWhatTheProgramRefuses)
{
    storeman->logInWith({kW04, kW05, kE04});
    write(db(), {"first-in-first-out", 160, false});
    const QString kRefused = QStringLiteral("服务器拒绝了这项操作：");
    const QString closeJanuary = QStringLiteral("SELECT api.close_period(2024, 1, CAST(? AS jsonb))");
    const QString layersRefusal = kRefused + QStringLiteral("送来的先进先出库存层与2024年第1期的期末结存不符，不能结账！");
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString call;
        QVariantList params;
        QString refusal;
    };
    const QList<Case> cases = {
        {"the first month reopened", [] {}, QStringLiteral("SELECT api.reopen_period(2024, 1)"), {},
         kRefused + QStringLiteral("当前期间是账套启用期间,不能反结账!")},
        {"a month not the current one", [] {}, QStringLiteral("SELECT api.close_period(2024, 2, '[]')"), {},
         kRefused + QStringLiteral("账套参数中的当前期间缺失或与登录时的期间（2024年第2期）不一致，不能结账！")},
        {"a bill not checked", [&] { addBill({3, QDate(2024, 1, 31), {{A, 1, 12}}, 0, 0, 0, kDefault}); }, closeJanuary, {"[]"},
         kRefused + QStringLiteral("当前期间存在未审核的单据!不能结账")},
        {"initialisation not finished", [&] { db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '0' WHERE ftypeid = 14")); },
         closeJanuary, {"[]"}, kRefused + QStringLiteral("系统尚未结束初始化！不能结账")},
        {"A's layer worth 70", [] {}, closeJanuary, {R"([{"item":24,"layer":0,"qty":5,"amount":70}])"}, layersRefusal},
        {"A's value moved to a layer below zero", [] {}, closeJanuary,
         {R"([{"item":24,"layer":0,"qty":10,"amount":120},{"item":24,"layer":1,"qty":-5,"amount":-60}])"}, layersRefusal},
        {"A's layer numbered 1 alone", [] {}, closeJanuary, {R"([{"item":24,"layer":1,"qty":5,"amount":60}])"}, layersRefusal},
        {"two layers numbered 0", [] {}, closeJanuary,
         {R"([{"item":24,"layer":0,"qty":2,"amount":24},{"item":24,"layer":0,"qty":3,"amount":36}])"}, layersRefusal},
        {"a layer without its value", [] {}, closeJanuary, {R"([{"item":24,"layer":0,"qty":5}])"}, layersRefusal},
        {"an item not closed", [] {}, closeJanuary, {R"([{"item":26,"layer":0,"qty":1,"amount":1}])"}, layersRefusal},
    };
    for (const Case& c : cases) {
        c.prepare();
        const auto before = written(*asClerk);
        EXPECT_EQ(refusalOf(c.call, c.params), c.refusal) << c.what;
        EXPECT_EQ(written(*asClerk), before) << c.what;
        write(db(), {"first-in-first-out", 160, false});
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 14"));
    }

    // The books' own layers pass; then the month is closed, and closed once only.
    EXPECT_EQ(refusalOf(closeJanuary, {R"([{"item":24,"layer":0,"qty":5,"amount":60},{"item":25,"layer":0,"qty":2,"amount":16}])"}),
              QString());
    EXPECT_EQ(layers(2), (Layers{{A, 0, 5.0, 60.0}, {B, 0, 2.0, 16.0}}));
    EXPECT_TRUE(PeriodClose::close(*asClerk, {2024, 1}, kDefault).contains(QStringLiteral("不一致，不能结账")));
    setStoredPeriod(2024, 1);
    const auto closed = written(*asClerk);
    EXPECT_EQ(PeriodClose::close(*asClerk, {2024, 1}, kDefault), QStringLiteral("2024年第1期已经结账，不能重复结账!"));
    EXPECT_EQ(refusalOf(closeJanuary, {"[]"}), kRefused + QStringLiteral("2024年第1期已经结账，不能重复结账!"));
    EXPECT_EQ(written(*asClerk), closed);
}

} // namespace
