#include "billframe/editor/EditorNumbering.h"
#include "billframe/store/BillSaver.h"
#include "common/mdlMain.h"
#include "tests/billframe/RelayedBillFixture.h"
#include "tests/support/AdministratorLogIn.h"
#include "tests/support/OtherProgram.h"
#include "tests/billframe/BillFixture.h"

namespace {

class BillNumberingTest : public BillFixture {
protected:
    void setRow(const QString& pattern, qint64 last, int width, const QVariant& yearDigits)
    {
        db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = ?, fbillno = ?, flength = ?, fYLength = ? "
                                    "WHERE fTypeId = 1"),
                     {pattern, last, width, yearDigits});
    }
    void freeNumbers(const QList<int>& numbers)
    {
        for (int n : numbers)
            db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, ?)"), {n});
    }
    const QDate may14{2013, 5, 14};
    QString serial;   // the running number of the bill on screen
};

TEST_F(BillNumberingTest, PatternWidthsAndYearDigits)
{
    struct Case {
        QString pattern;
        qint64 last;
        int width;
        QVariant yearDigits;
        QString number;
        QString serial;
    };
    const Case cases[] = {
        {QStringLiteral("RK年月日序号"), 11, 4, QVariant(), QStringLiteral("RK1305140012"), QStringLiteral("0012")},
        {QStringLiteral("RK年月日序号"), 11, 4, 0, QStringLiteral("RK05140012"), QStringLiteral("0012")},
        {QStringLiteral("RK年月日序号"), 11, 4, 4, QStringLiteral("RK201305140012"), QStringLiteral("0012")},
        {QStringLiteral("A序号"), 999, 3, 2, QStringLiteral("A1000"), QStringLiteral("1000")},
        {QStringLiteral("序号"), 0, 6, 2, QStringLiteral("000001"), QStringLiteral("000001")},
        {QStringLiteral("序号-序号/年年"), 4, 2, 2, QStringLiteral("05-05/1313"), QStringLiteral("05")},
        {QStringLiteral("PD月"), 4, 2, 2, QStringLiteral("PD05"), QStringLiteral("05")},
    };
    for (const Case& c : cases) {
        setRow(c.pattern, c.last, c.width, c.yearDigits);
        EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), c.number) << c.pattern.toStdString();
        EXPECT_EQ(serial, c.serial);
        EXPECT_EQ(serial.size(), std::max<qsizetype>(c.width, QString::number(c.last + 1).size()));
    }
}

TEST_F(BillNumberingTest, FreedNumbersAreReusedSmallestFirstOnlyWhenTheOptionIsOn)
{
    setRow(QStringLiteral("RK序号"), 11, 6, 2);
    freeNumbers({7, 3});
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (3, 1)"));
    EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), QStringLiteral("RK000012"));

    setSession([](Session& s) { s.gIsAddDelNumber = 1; });
    EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), QStringLiteral("RK000003"));
    EXPECT_EQ(serial, QStringLiteral("000003"));
    // Reading never consumes: the freed number is still waiting.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd WHERE ftypeid = 1")).toInt(), 2);
    // A typed number never takes a freed one, so none is proposed either.
    setSession([](Session& s) { s.gIsUpdateBillNo = 1; });
    EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), QStringLiteral("RK000012"));
}

// A number that a stored bill of the kind already carries is never proposed: the freed
// numbers and the counter's next are passed over. Proposing only reads.
TEST_F(BillNumberingTest, NumbersStoredBillsOfTheKindCarryArePassedOver)
{
    struct Stored {
        int kind;
        QString number;
    };
    struct Case {
        QString pattern;
        QList<Stored> stored;
        QList<int> freed;
        bool reuse;
        QString number;
    };
    const Case cases[] = {
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK0010")}, {1, QStringLiteral("RK0011")}}, {}, false,
         QStringLiteral("RK0012")},
        {QStringLiteral("RK序号"), {{3, QStringLiteral("RK0010")}}, {}, false, QStringLiteral("RK0010")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK0003")}}, {3, 7}, true, QStringLiteral("RK0007")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK0003")}, {1, QStringLiteral("RK0007")}}, {3, 7}, true,
         QStringLiteral("RK0010")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK0003")}}, {3}, false, QStringLiteral("RK0010")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK0010")}}, {10}, false, QStringLiteral("RK0011")},
        // Numbers stored with spaces at either end carry the number all the same.
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK0010 ")}, {1, QStringLiteral(" RK0011")}}, {}, false,
         QStringLiteral("RK0012")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral("\tRK0010\u3000")}}, {}, false, QStringLiteral("RK0011")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral(" RK0003 ")}}, {3, 7}, true, QStringLiteral("RK0007")},
        {QStringLiteral("RK序号"), {{3, QStringLiteral("RK0010 ")}}, {}, false, QStringLiteral("RK0010")},
        {QStringLiteral("RK序号"), {{1, QStringLiteral("RK00100")}, {1, QStringLiteral("RK0010 1")}}, {}, false,
         QStringLiteral("RK0010")},
        // Only a number of the same date parts clashes.
        {QStringLiteral("RK月序号"), {{1, QStringLiteral("RK060010")}}, {}, false, QStringLiteral("RK050010")},
        {QStringLiteral("RK月序号"), {{1, QStringLiteral("RK050010")}}, {}, false, QStringLiteral("RK050011")},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM tblBillNoAdd"));
        db().execute(QStringLiteral("DELETE FROM icstockbill WHERE finterid >= 900"));
        setRow(c.pattern, 9, 4, 2);
        freeNumbers(c.freed);
        int id = 900;
        for (const Stored& s : c.stored)
            db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, '2013-05-14', ?)"),
                         {id++, s.number, s.kind});
        setSession([&](Session& s) { s.gIsAddDelNumber = c.reuse ? 1 : 0; });
        EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), c.number) << c.number.toStdString();
        EXPECT_TRUE(c.number.endsWith(serial));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd")).toInt(), c.freed.size());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toInt(), 9);
    }
}

TEST_F(BillNumberingTest, AFreedNumberIsTakenFromTheKindAskedFor)
{
    setSession([](Session& s) { s.gIsAddDelNumber = 1; });
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'LL序号', fbillno = 11, flength = 4 WHERE fTypeId = 3"));
    freeNumbers({2});
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (3, 5)"));
    EXPECT_EQ(billnumbering::getBillNo(state, 3, may14, 0, serial), QStringLiteral("LL0005"));
}

TEST_F(BillNumberingTest, KeepingTheSerialRebuildsOnlyTheDateParts)
{
    setRow(QStringLiteral("RK年月日序号"), 11, 4, 2);
    EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), QStringLiteral("RK1305140012"));
    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = 40 WHERE fTypeId = 1"));
    EXPECT_EQ(billnumbering::getBillNo(state, 1, QDate(2013, 6, 2), 1, serial), QStringLiteral("RK1306020012"));
}

TEST_F(BillNumberingTest, NoNumberWithoutARowOrWithUnusableYearDigits)
{
    db().execute(QStringLiteral("DELETE FROM tblMaxBillNo WHERE fTypeId = 1"));
    EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), QString());
    EXPECT_TRUE(prompts.messages().isEmpty());

    db().execute(QStringLiteral("INSERT INTO tblMaxBillNo (fTypeId, fDefaultBillName, fNewBillName, fPreLetter, "
                                "fbillno, flength, fYLength) VALUES (1, 'a', 'a', 'RK年序号', 1, 4, 5)"));
    serial = QStringLiteral("0009");
    const QString number = billnumbering::getBillNo(state, 1, may14, 0, serial);
    EXPECT_EQ(number, QString());
    EXPECT_NE(number, QStringLiteral("False"));
    ASSERT_EQ(prompts.log().size(), 1);
    EXPECT_EQ(prompts.log().first().icon, ui::Icon::Critical);
    EXPECT_EQ(serial, QStringLiteral("0009"));
}

// The first number after the counter that no stored bill of the kind carries, found by the
// server in one statement: stored in another case or with spaces it is carried all the same, and
// a bill of another kind carries nothing; past the width the number grows a digit.
TEST_F(BillNumberingTest, TheFirstFreeNumberAfterTheCounterIsWhatTheUsualDrawGives)
{
    const QList<QPair<QString, int>> stored = {{QStringLiteral("rk97 "), 1}, {QStringLiteral(" RK98"), 1},
                                               {QStringLiteral("RK99"), 3}, {QStringLiteral("RK100"), 1}};
    qint64 id = 900;
    for (const auto& [number, kind] : stored)
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, '2013-05-14', ?)"),
                     {id++, number, kind});
    struct Case {
        qint64 counter;
        QString number;
    };
    const Case cases[] = {{94, QStringLiteral("RK95")}, {95, QStringLiteral("RK96")}, {96, QStringLiteral("RK99")},
                          {98, QStringLiteral("RK99")}, {99, QStringLiteral("RK101")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        setRow(QStringLiteral("RK序号"), c.counter, 2, 2);
        EXPECT_EQ(billnumbering::getBillNo(state, 1, may14, 0, serial), c.number);
        EXPECT_EQ(c.number, QStringLiteral("RK") + serial);
        const db::Connection::Statement search = billnumbering::firstFreeQuery(1, may14);
        EXPECT_EQ(billnumbering::firstFreeFrom(db().query(search.sql, search.params)), serial.toLongLong());
    }
    // Without 序号 every running number gives one number: the counter's next, which repeats.
    setRow(QStringLiteral("PD月"), 4, 2, 2);
    const db::Connection::Statement search = billnumbering::firstFreeQuery(1, may14);
    EXPECT_EQ(billnumbering::firstFreeFrom(db().query(search.sql, search.params)), 5);
}

// A clerk far from the server: how many exchanges a new bill's number costs.
class NumberExchangesTest : public RelayedBillFixture {
protected:
    void SetUp() override
    {
        RelayedBillFixture::SetUp();
        if (IsSkipped())
            return;
        db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = 'RK序号', fbillno = 9, flength = 4 WHERE fTypeId = 1"));
        // The session's connection is open, as after a log-in.
        mdlMain::DbScope opened;
        ASSERT_TRUE(opened);
        opened->scalar(QStringLiteral("SELECT 1"));
    }

    // Bills of the kind carrying the running numbers from `first` to `last`, the counter left as it is.
    void storeNumbers(int first, int last)
    {
        for (int n = first; n <= last; ++n)
            db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, '2024-05-14', 1)"),
                         {9000 + n, QStringLiteral("RK%1").arg(n, 4, 10, QLatin1Char('0'))});
    }

    long roundTrips() const { return clerk->relay().roundTrips(); }
    QString serial;
};

// 新增 and 复制 read the next number in one exchange, however many numbers after the counter
// stored bills carry (others' saves that the counter read did not see yet).
TEST_F(NumberExchangesTest, ANewBillsNumberIsFoundInOneExchangeHoweverManyAreTaken)
{
    storeNumbers(10, 49);
    const long before = roundTrips();
    EXPECT_EQ(billnumbering::getBillNo(state, 1, QDate(2024, 5, 14), 0, serial), QStringLiteral("RK0050"));
    EXPECT_EQ(roundTrips() - before, 1);
}

// A save through the set's functions finds the first free number at its turn, in its one exchange.
TEST_F(NumberExchangesTest, ASaveTakesTheFirstFreeNumberAtItsTurnInOneExchange)
{
    const testing_support::AdministratorLogIn admin(db(), setPath());
    mdlMain::DbScope scope;
    ASSERT_TRUE(scope);
    testing_support::AdministratorLogIn::logInOn(*scope);
    BillSaver saver(*scope, layout());
    EXPECT_EQ(saver.insertBill(bill({{13, 1, 1}}), context()).billNo, QStringLiteral("RK0010"));
    storeNumbers(11, 50);
    const long before = roundTrips();
    const SaveResult saved = saver.insertBill(bill({{13, 2, 3}}), context());
    EXPECT_EQ(roundTrips() - before, 1);
    EXPECT_EQ(saved.billNo, QStringLiteral("RK0051"));
    EXPECT_EQ(storedBillNo(saved.billId), QStringLiteral("RK0051"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toInt(), 51);
}

// Another computer saves bill after bill meanwhile, each taking the next number: every number
// this one reads still costs it one exchange.
TEST_F(NumberExchangesTest, EachNumberTakesOneExchangeWhileAnotherComputerSaves)
{
    const QString set = setPath();
    testing_support::OtherProgram other([set](const testing_support::OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        say("in");
        for (int n = 10;; ++n) {
            db::Transaction tx(*c);
            c->execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = ? WHERE fTypeId = 1"), {n});
            c->execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, '2024-05-14', 1)"),
                       {9000 + n, QStringLiteral("RK%1").arg(n, 4, 10, QLatin1Char('0'))});
            tx.commit();
        }
    });
    ASSERT_EQ(other.next(), QByteArray("in"));
    const long before = roundTrips();
    QString last;
    for (int i = 0; i < 20; ++i) {
        const QString number = billnumbering::getBillNo(state, 1, QDate(2024, 5, 14), 0, serial);
        EXPECT_TRUE(number.startsWith(QStringLiteral("RK"))) << number.toStdString();
        EXPECT_GE(number, last);
        last = number;
    }
    EXPECT_EQ(roundTrips() - before, 20);
}

} // namespace
