#include "MainWindowFixture.h"

#include "app/login/AccountSetCreator.h"
#include "app/accountset/CarryForward.h"
#include "app/login/StartInfo.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/AccountSetLock.h"
#include "tests/support/OtherProgram.h"

#include <QDir>

namespace {

constexpr int kItem = 501;

class CarryForwardTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        PELVAN_FILE_SET_ONLY();
        books = QDir(folder()).filePath(QStringLiteral("books.qv"));
        ASSERT_TRUE(AccountSetCreator::create(setPath(), books, QString()).ok);
        db::ConnectionPtr c = db::Connection::open(books);
        StartInfo::write(*c, 2024, 1, QStringLiteral("结转测试"));
        c->execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (?, 'G1', '钢板')"), {kItem});
        c->execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, fstockid, funitid) VALUES (?, 5, 50, 1, 1)"),
                   {kItem});
        bill(*c, 1, 1, QStringLiteral("2024-01-10"), 10, 100);
        bill(*c, 2, 3, QStringLiteral("2024-02-10"), 3, 30);
        bill(*c, 3, 1, QStringLiteral("2024-03-05"), 1, 10);
        StockRebuild::rebuild(*c);
        ASSERT_EQ(PeriodClose::close(*c, {2024, 1}), QString());
        ASSERT_EQ(PeriodClose::close(*c, {2024, 2}), QString());
    }

    static void bill(db::Connection& c, int id, int kind, const QString& date, double qty, double amount)
    {
        c.execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fstatus, fstockid1) "
                                 "VALUES (?, ?, ?, ?, 1, 1)"),
                  {id, QStringLiteral("B%1").arg(id), date, kind});
        c.execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount, funitid) "
                                 "VALUES (?, 1, 1, ?, ?, ?, 1)"),
                  {id, kItem, qty, amount});
    }

    // The item's stock by the opening rule, and before the March bill.
    double stock()
    {
        QVariantList params;
        const QString sql = StockRebuild::sumsSql(params);
        return db::Connection::open(books)
            ->scalar(QStringLiteral("SELECT fqty FROM (%1) WHERE fitemid = %2").arg(sql).arg(kItem), params)
            .toDouble();
    }

    QString carryForward(int year, int month, const QString& copy)
    {
        Session s = session();
        s.connection.filePath = books;
        s.gStartYear = 2024;
        s.gStartPeriod = 1;
        s.gCurrentYear = year;
        s.gCurrentPeriod = month;
        publishSession(s);
        prompts.clear();
        prompts.answer(ui::Answer::Yes);
        if (!copy.isEmpty())
            prompts.answerFile(copy);
        mainWindow().run(QStringLiteral("MenuExportData"));
        return prompts.lastMessage();
    }

    qint64 count(const QString& file, const QString& sql)
    {
        return db::Connection::open(file)->scalar(sql).toLongLong();
    }

    QString books;
};

TEST_F(CarryForwardTest, TheTrimmedSetKeepsEveryStockFigure)
{
    EXPECT_EQ(stock(), 13);
    {
        // What refused first-in-first-out runs left unpriced, before March and into it.
        db::ConnectionPtr c = db::Connection::open(books);
        FifoRestart::write(*c, kItem, {QDate(2024, 1, 1), QDate(2024, 1, 31)});
        FifoRestart::write(*c, kItem + 1, {QDate(2024, 2, 1), QDate(2024, 3, 31)});
    }
    const QString copy = QDir(folder()).filePath(QStringLiteral("2024backup.qvb"));
    EXPECT_EQ(carryForward(2024, 3, copy), QStringLiteral("账套结转成功！"));
    {
        db::ConnectionPtr c = db::Connection::open(books);
        const QHash<qint64, FifoRestart::Span> left = FifoRestart::read(*c);
        EXPECT_EQ(left.keys(), QList<qint64>{kItem + 1}) << "January's bills are gone, and so is what was left of them";
        EXPECT_EQ(left.value(kItem + 1).from, QDate(2024, 3, 1));
        EXPECT_EQ(left.value(kItem + 1).to, QDate(2024, 3, 31));
    }
    EXPECT_EQ(stock(), 13);
    EXPECT_EQ(count(books, QStringLiteral("SELECT total(fqty) FROM tblStockBal WHERE fyear = 2024 AND fperiod = 3 AND ftypeid = 1")), 12);
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM icstockbill")), 1);
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM icstockbillentry")), 1);
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear IS NULL OR fperiod < 3")), 0);
    EXPECT_EQ(count(copy, QStringLiteral("SELECT count(*) FROM icstockbill")), 3);
    // The rebuild of the current stock agrees.
    db::ConnectionPtr c = db::Connection::open(books);
    StockRebuild::rebuild(*c);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = ?"), {kItem}).toDouble(), 13);
}

TEST_F(CarryForwardTest, RefusedInTheStartPeriodOntoTheOpenFileAndBeforeAClose)
{
    const qint64 bills = count(books, QStringLiteral("SELECT count(*) FROM icstockbill"));
    EXPECT_EQ(carryForward(2024, 1, QString()), QStringLiteral("当前期间是账套的启用期间，没有可以结转的数据！"));
    EXPECT_EQ(carryForward(2024, 3, books), QStringLiteral("备份文件不能是当前登陆的账套文件，请另选文件名！"));
    // March not closed: April's predecessor holds stock with no close behind it.
    EXPECT_EQ(carryForward(2024, 4, QString()), QStringLiteral("上一期间尚未结账，不能结转！请先结账。"));
    prompts.clear();
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM icstockbill")), bills);
    EXPECT_EQ(stock(), 13);
}

// The carry-forward removes bills: it holds the set alone, so nobody saves one meanwhile that
// the copy kept before would miss.
TEST_F(CarryForwardTest, AnotherProgramLoggedInKeepsTheSetFromBeingCarriedForward)
{
    const QString set = books;
    testing_support::OtherProgram other([set](const testing_support::OtherProgram::Say& say) {
        static const std::unique_ptr<db::AccountSetLock> session = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared);
        say(session ? "logged in" : "refused");
    });
    ASSERT_EQ(other.next(), QByteArray("logged in"));
    const qint64 bills = count(books, QStringLiteral("SELECT count(*) FROM icstockbill"));
    const QString said = carryForward(2024, 3, QString());
    EXPECT_TRUE(said.startsWith(QStringLiteral("账套结转未进行，账套未作更改。\n另一个程序正在使用此账套（已登录此账套）"))) << said.toStdString();
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM icstockbill")), bills);
    other.kill();
    const QString copy = QDir(folder()).filePath(QStringLiteral("2024backup.qvb"));
    EXPECT_EQ(carryForward(2024, 3, copy), QStringLiteral("账套结转成功！"));
}

} // namespace
