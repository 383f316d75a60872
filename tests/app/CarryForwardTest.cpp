#include "MainWindowFixture.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/DatabaseCopy.h"
#include "app/accountset/frmCarryForwardPlace.h"
#include "app/login/AccountSetCreator.h"
#include "app/accountset/CarryForward.h"
#include "app/login/StartInfo.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/server/ServerDatabase.h"
#include "platform/db/SetName.h"
#include "app/widgets/FilePathRow.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"
#include "tests/support/SetRows.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

constexpr int kItem = 501;

class CarryForwardTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (onServer()) {
            books = setPath();
            AccountSetCreator::clearAccountSet(db(), QString());
        } else {
            books = QDir(folder()).filePath(QStringLiteral("books.qv"));
            ASSERT_TRUE(AccountSetCreator::create(setPath(), books, QString()).ok);
        }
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
            ->scalar(QStringLiteral("SELECT fqty FROM (%1) AS sums WHERE fitemid = %2").arg(sql).arg(kItem), params)
            .toDouble();
    }

    // Logs in to `set` in the period given, ready to answer Yes to the command's question.
    void loggedIn(int year, int month, const QString& set)
    {
        Session s = session();
        s.connection.filePath = set;
        s.gStartYear = 2024;
        s.gStartPeriod = 1;
        s.gCurrentYear = year;
        s.gCurrentPeriod = month;
        publishSession(s);
        prompts.clear();
        prompts.answer(ui::Answer::Yes);
    }

    QString run()
    {
        mainWindow().run(QStringLiteral("MenuExportData"));
        return prompts.lastMessage();
    }

    QString carryForward(int year, int month, const QString& copy)
    {
        loggedIn(year, month, books);
        if (!copy.isEmpty())
            prompts.answerFile(copy);
        return run();
    }

    qint64 count(const QString& file, const QString& sql)
    {
        return db::Connection::open(file)->scalar(sql).toLongLong();
    }

    QString books;
};

TEST_F(CarryForwardTest, TheTrimmedSetKeepsEveryStockFigure)
{
    PELVAN_FILE_SET_ONLY();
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
    // The closes kept the first-in-first-out layers 5 at 50 and 10 at 100 for February, and,
    // after 3 issued at 30, 2 at 20 and 10 at 100 for March: the set keeps March's, the copy both.
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM tblFifoLayer WHERE fyear = 2024 AND fperiod = 3 AND "
                                          "((flayer = 0 AND fqty = 2 AND famount = 20) OR (flayer = 1 AND fqty = 10 AND famount = 100))")),
              2);
    EXPECT_EQ(count(books, QStringLiteral("SELECT count(*) FROM tblFifoLayer")), 2);
    EXPECT_EQ(count(copy, QStringLiteral("SELECT count(*) FROM tblFifoLayer WHERE fperiod = 2")), 2);
    // The rebuild of the current stock agrees.
    db::ConnectionPtr c = db::Connection::open(books);
    StockRebuild::rebuild(*c);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = ?"), {kItem}).toDouble(), 13);
}

TEST_F(CarryForwardTest, RefusedInTheStartPeriodOntoTheOpenFileAndBeforeAClose)
{
    PELVAN_FILE_SET_ONLY();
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
    PELVAN_FILE_SET_ONLY();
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

// On a server the full copy kept before the trim goes into a new database beside the set, or
// into a file where the role may not make databases.
class CarryForwardOnServerTest : public CarryForwardTest {
protected:
    void SetUp() override
    {
        CarryForwardTest::SetUp();
        if (!onServer())
            GTEST_SKIP() << "needs the sets on a server";
        admin = db::Connection::open(QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER")));
        proposed = db::SetName::databaseOf(setPath()) + QStringLiteral("_2024backup");
    }

    void TearDown() override
    {
        for (const QString& name : std::as_const(made))
            if (admin && db::ServerDatabase::exists(*admin, name))
                db::ServerDatabase::drop(*admin, name);
        admin.reset();
        CarryForwardTest::TearDown();
    }

    // The dialog's next acceptance, with `name` typed as the copy's database.
    void chooseDatabase(const QString& name)
    {
        made << name;
        prompts.onDialog(QStringLiteral("frmCarryForwardPlace"), [name](QDialog& d) {
            auto& place = static_cast<frmCarryForwardPlace&>(d);
            place.databaseBox()->setText(name);
            place.accept();
            return place.result();
        });
    }

    bool databaseExists(const QString& name) { return db::ServerDatabase::exists(*admin, name); }
    qint64 bills(const QString& set) { return count(set, QStringLiteral("SELECT count(*) FROM icstockbill")); }

    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    // The set as it is now, kept in a file to compare with later.
    QString keptAsFile()
    {
        const QString file = path(QStringLiteral("before.qv"));
        EXPECT_TRUE(AccountSetFiles::backup(books, file).ok);
        return file;
    }

    db::ConnectionPtr admin;
    QString proposed;
    QStringList made;
};

// The copy holds every row of the set before the trim, the bills before the current period
// among them, and opens at the log-in under the name the message gives; an existing database
// is never used, the operator types another name.
TEST_F(CarryForwardOnServerTest, TheCopyGoesIntoANewDatabaseNeverIntoAnExistingOne)
{
    const QString before = keptAsFile();
    made << proposed;
    db::ServerDatabase::create(*admin, proposed);
    const QString other = proposed + QStringLiteral("_2");
    loggedIn(2024, 3, books);
    QStringList seen;
    prompts.onDialog(QStringLiteral("frmCarryForwardPlace"), [&](QDialog& d) {
        auto& place = static_cast<frmCarryForwardPlace&>(d);
        EXPECT_TRUE(place.databaseChoice()->isEnabled());
        EXPECT_TRUE(place.databaseChoice()->isChecked());
        seen << place.databaseBox()->text() << place.useLabel()->text();
        place.accept();
        EXPECT_EQ(place.result(), QDialog::Rejected) << "the existing database is refused";
        place.databaseBox()->setText(other);
        place.accept();
        return place.result();
    });
    made << other;
    const QString said = run();
    const QString copyUri = db::SetName::withDatabase(books, other);
    EXPECT_EQ(seen, (QStringList{proposed, QStringLiteral("将在服务器上建立新数据库“%1”，保存结转前的完整账套。").arg(proposed)}));
    EXPECT_EQ(prompts.messages().value(1),
              QStringLiteral("服务器上已经有数据库“%1”，不能用它保存结转前的账套（已有的数据库不会被替换）。请另取一个数据库名。").arg(proposed));
    EXPECT_EQ(said, QStringLiteral("账套结转成功！\n结转前的完整账套已复制到服务器上的数据库“%1”。要查看以前的数据，请在登录时输入账套：\n%2")
                        .arg(other, copyUri));

    const db::ConnectionPtr copy = db::Connection::open(copyUri);
    ASSERT_TRUE(copy);
    EXPECT_EQ(testing_support::differences(*db::Connection::open(before), *copy), QStringList());
    EXPECT_EQ(bills(copyUri), 3);
    EXPECT_EQ(bills(books), 1);
    EXPECT_EQ(stock(), 13);
    // The existing database was left as it was: empty.
    EXPECT_FALSE(db::Connection::open(db::SetName::withDatabase(books, proposed), nullptr, db::Connection::OpenMode::CreateIfMissing)
                     ->holdsTables());
}

// A copy that cannot be finished leaves no database behind and the set untrimmed: a set of
// another data version, and a row the program's tables refuse, met halfway through.
TEST_F(CarryForwardOnServerTest, ACopyThatFailsLeavesNoDatabaseAndTheSetUntrimmed)
{
    const QString version = db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 18")).toString();
    const struct {
        const char* fault;
        const char* undo;
        const char* said;
    } cases[] = {
        {"UPDATE tblSystemInfo SET fvalue = '4.0' WHERE ftypeid = 18", "UPDATE tblSystemInfo SET fvalue = ?1 WHERE ftypeid = 18",
         "数据版本为4.0"},
        {"ALTER TABLE icstockbill ALTER COLUMN fbillno DROP NOT NULL; UPDATE icstockbill SET fbillno = NULL WHERE finterid = 3", "",
         "复制数据表“icstockbill”时出错"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        db().executeScript(QString::fromUtf8(c.fault));
        loggedIn(2024, 3, books);
        chooseDatabase(proposed);
        const QString said = run();
        EXPECT_TRUE(said.startsWith(QStringLiteral("账套结转未进行，账套未作更改。\n"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
        EXPECT_FALSE(databaseExists(proposed));
        EXPECT_EQ(bills(books), 3);
        if (*c.undo)
            db().execute(QString::fromUtf8(c.undo), {version});
    }
}

// A role with the owner's rights but without the right to make databases is offered the file
// alone and told why; a file that cannot be written either is refused, and the operator
// chooses another.
TEST_F(CarryForwardOnServerTest, ARoleThatMayNotMakeDatabasesKeepsTheCopyInAFile)
{
    testing_support::ServerRole clerk;
    clerk.actAsOwner();
    loggedIn(2024, 3, clerk.uriFor(books));
    const QString missing = path(QStringLiteral("missing/2024backup.qvb"));
    const QString refusal = QStringLiteral("数据库用户“%1”没有在服务器上建立数据库的权限（CREATEDB）。").arg(clerk.name());
    prompts.onDialog(QStringLiteral("frmCarryForwardPlace"), [&](QDialog& d) {
        auto& place = static_cast<frmCarryForwardPlace&>(d);
        EXPECT_FALSE(place.databaseChoice()->isEnabled());
        EXPECT_FALSE(place.databaseBox()->isEnabled());
        EXPECT_TRUE(place.fileChoice()->isChecked());
        const auto* reason = place.findChild<QLabel*>(QStringLiteral("lblDatabaseRefusal"));
        EXPECT_TRUE(reason && reason->text() == refusal + QStringLiteral("只能保存为账套文件。"));
        place.fileRow()->box()->setText(missing);
        place.accept();
        EXPECT_EQ(place.result(), QDialog::Rejected);
        place.fileRow()->box()->setText(path(QStringLiteral("2024backup")));
        place.accept();
        return place.result();
    });
    const QString said = run();
    EXPECT_EQ(prompts.messages().value(1),
              QStringLiteral("结转前的完整账套无处保存，结转不能进行：\n%1\n文件夹“%2”不存在。请另选保存的位置。")
                  .arg(refusal, QDir::toNativeSeparators(path(QStringLiteral("missing")))));
    EXPECT_EQ(said, QStringLiteral("账套结转成功！"));
    EXPECT_EQ(bills(path(QStringLiteral("2024backup.qvb"))), 3);
    EXPECT_EQ(bills(books), 1);
    EXPECT_EQ(DatabaseCopy::make(clerk.uriFor(books), proposed).ok, false);
    EXPECT_FALSE(databaseExists(proposed));
}

} // namespace
