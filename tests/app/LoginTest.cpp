#include "app/admin/AllKindsSwitch.h"
#include "app/login/LoginCheck.h"
#include "app/login/Startup.h"
#include "app/login/frmLogin.h"
#include "app/widgets/frmServerSet.h"
#include "app/users/frmFirstPassword.h"
#include "common/BillKindView.h"
#include "common/PasswordHash.h"
#include "common/mdlMain.h"
#include "common/Session.h"
#include "common/stockbooks/FifoLayers.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/file/ResolvedPath.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/WriteKeys.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LoginTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        Session start;
        start.gAppPath = folder();
        publishSession(start);
        // Without the demonstration flag the bills keep their dates unless a test sets it.
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
    }

    void addUser(int id, const QString& name, const QVariant& storedPassword, int type = 0)
    {
        db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, ?, ?, ?)"),
                     {id, name, storedPassword.isNull() ? QVariant(QLatin1String("")) : storedPassword, type});
    }

    LoginCheck::Outcome login(const QString& user, const QString& password, QDate today = QDate(2024, 5, 20))
    {
        return LoginCheck::run(setPath(), user, password, session(), today);
    }

    // A log-in of `role` as an administrator with a password, which a server set wants of a
    // role that does not own it.
    LoginCheck::Outcome loginAs(const testing_support::ServerRole& role)
    {
        addUser(90, QStringLiteral("主管"), password::hash(QStringLiteral("pw")), 1);
        return LoginCheck::run(role.uriFor(setPath()), QStringLiteral("主管"), QStringLiteral("pw"), session(), QDate(2024, 5, 20));
    }
};

TEST_F(LoginTest, AdministratorLogsInAndParametersAreLoaded)
{
    const LoginCheck::Outcome out = login(QStringLiteral("管理员"), QString());
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    const Session& s = out.session;
    EXPECT_EQ(s.gLoginUserId, QStringLiteral("1"));
    EXPECT_EQ(s.gLoginUserName, QStringLiteral("管理员"));
    EXPECT_TRUE(s.isAdmin());
    EXPECT_TRUE(s.rights.isEmpty());
    EXPECT_EQ(s.intZeroNumber, 2);
    EXPECT_EQ(s.intPriceNumber, 2);
    EXPECT_EQ(s.gYXFKC, 1);
    EXPECT_EQ(s.gItemAllName, QStringLiteral("货品"));
    EXPECT_GT(s.gCurrentYear, 2000);
    EXPECT_GE(s.gCurrentPeriod, 1);
    EXPECT_EQ(s.stockFile(), setPath());
}

TEST_F(LoginTest, SetWrittenBeforeTheReuseOrderGainsItAtLogInWithItsFreedNumbersKept)
{
    // The set as earlier builds wrote it: freed numbers without a place of their own.
    db().executeScript(QStringLiteral(
        "DROP TABLE tblBillNoAdd;"
        "CREATE TABLE tblBillNoAdd (ftypeid INTEGER NOT NULL, finterid INTEGER NOT NULL, fbillnumber TEXT,"
        " PRIMARY KEY (ftypeid, finterid));"
        "INSERT INTO tblBillNoAdd (ftypeid, finterid) VALUES (1, 9), (1, 3);"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    const db::Recordset rows = db().query(QStringLiteral(
        "SELECT finterid, fposition FROM tblBillNoAdd ORDER BY ifnull(fposition, finterid), finterid"));
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.rows().at(0).at(0).toInt(), 3);
    EXPECT_TRUE(rows.rows().at(0).at(1).isNull());
    EXPECT_EQ(rows.rows().at(1).at(0).toInt(), 9);
    // A second log-in finds the column and leaves the set alone.
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
}

// A set written before first-in-first-out refusals were recorded gains their table at log-in.
TEST_F(LoginTest, SetWrittenBeforeFifoRestartsGainsTheirTableAtLogIn)
{
    db().execute(QStringLiteral("DROP TABLE tblFifoRestart"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    FifoRestart::write(db(), 13, {QDate(2024, 6, 1), QDate(2024, 6, 30)});
    EXPECT_EQ(FifoRestart::read(db()).value(13).from, QDate(2024, 6, 1));
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_EQ(FifoRestart::read(db()).size(), 1) << "a second log-in keeps what is recorded";
}

// A set written before a close kept first-in-first-out layers gains their table at log-in; the
// layers a close keeps there a second log-in leaves.
TEST_F(LoginTest, SetWrittenBeforeFifoLayersGainsTheirTableAtLogIn)
{
    // An older set had no views keeping cost from its clerks over the table either.
    db::ServerRoles::dropCostMask(db());
    db().execute(QStringLiteral("DROP TABLE tblFifoLayer"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    db().execute(QStringLiteral("INSERT INTO tblFifoLayer (fyear, fperiod, fitemid, flayer, fqty, famount) "
                                "VALUES (2024, 6, 13, 0, 10, 20), (2024, 6, 13, 1, 20, 60)"));
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    const QList<FifoWalk::Balance> layers = FifoLayers::read(db(), QDate(2024, 6, 1)).value(13);
    ASSERT_EQ(layers.size(), 2) << "a second log-in keeps what is kept";
    EXPECT_EQ(layers.at(0).amount, 20);
    EXPECT_EQ(layers.at(1).qty, 20);
}

// A set written before writes stored their keys gains the table at log-in, and the writes
// after it store theirs.
TEST_F(LoginTest, SetWrittenBeforeWriteKeysGainsTheirTableAtLogIn)
{
    db().execute(QStringLiteral("DROP TABLE tblWriteKey"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    ASSERT_TRUE(db().tableExists(QStringLiteral("tblWriteKey")));
    db::Transaction tx(db());
    db().execute(QStringLiteral("DELETE FROM tblFifoRestart"));
    tx.commit();
    EXPECT_TRUE(db().holdsWrite(db().writeKey()));
}

// A file set whose write keys' table an earlier build made, with row numbers beside the keys,
// has it made anew without them at log-in, every key and its bill kept; the writes after it
// store and drop their keys in it, and a second log-in leaves it as it is.
TEST_F(LoginTest, EarlierWriteKeysTableIsMadeAnewAtLogInKeepingItsKeys)
{
    PELVAN_FILE_SET_ONLY();
    // A key a save keeps for a week, made yesterday, and one of a build before keys were dated.
    const QString kept = QLatin1Char('t') + QDateTime::currentDateTimeUtc().addDays(-1).toString(QStringLiteral("yyyyMMddhhmmss-")) + QLatin1String("kept");
    db().execute(QStringLiteral("DROP TABLE tblWriteKey"));
    db().execute(QStringLiteral("CREATE TABLE tblWriteKey (fkey TEXT NOT NULL PRIMARY KEY, fbill INTEGER)"));
    db().execute(QStringLiteral("INSERT INTO tblWriteKey (fkey, fbill) VALUES (?, 7), ('undated', NULL)"), {kept});
    ASSERT_EQ(db().scalar(db::WriteKeys::rowNumbersRead()).toInt(), 1);
    const auto keys = [&] {
        return db().query(QStringLiteral("SELECT fkey, fbill FROM tblWriteKey WHERE fkey IN (?, 'undated') ORDER BY fkey"), {kept}).rows();
    };
    const QList<QVariantList> before = keys();
    ASSERT_EQ(before.size(), 2);

    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_EQ(db().scalar(db::WriteKeys::rowNumbersRead()).toInt(), 0);
    EXPECT_TRUE(db().tableDefinition(QStringLiteral("tblWriteKey")).contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive));
    EXPECT_EQ(keys(), before);
    QStringList written;
    for (int write = 0; write < 2; ++write) {
        db::Transaction tx(db());
        db().execute(QStringLiteral("DELETE FROM tblFifoRestart"));
        tx.commit();
        written << db().writeKey();
    }
    EXPECT_FALSE(db().holdsWrite(written.at(0))) << "dropped by the next write";
    EXPECT_TRUE(db().holdsWrite(written.at(1)));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_EQ(keys(), before);
    EXPECT_TRUE(db().holdsWrite(written.at(1)));
}

// A set written before stock was kept per warehouse gains the table at log-in, and the stock
// rebuild of a set that keeps all its kinds fills it.
TEST_F(LoginTest, SetWrittenBeforeStockPerWarehouseGainsItsTableAtLogIn)
{
    db().execute(QStringLiteral("DROP TABLE tblWarehouseStock"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    ASSERT_TRUE(db().tableExists(QStringLiteral("tblWarehouseStock")));
    const qint64 warehouse = db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toLongLong();
    StockRebuild::rebuild(db(), {}, warehouse);
    EXPECT_FALSE(WarehouseStock::current(db()).isEmpty());
    EXPECT_EQ(WarehouseStock::current(db()), WarehouseStock::rebuilt(db(), warehouse));
}

// A set that kept all its kinds before the 销售出库单's selling price, the 盘点单's book and counted
// quantities and the right to see a sale's cost came with the option gains them at log-in; a
// set with the option off gains none of them.
TEST_F(LoginTest, SetKeepingAllKindsFromAnEarlierBuildGainsTheRowsTheOptionNowBrings)
{
    const QString brought = QStringLiteral(
        "SELECT (SELECT count(*) FROM tblSystemPrivillenge WHERE fitemid = 185) + "
        "(SELECT count(*) FROM tblBillInfoEntry WHERE (ftypeid = 4 AND fCol = 11) OR (ftypeid = 5 AND fCol IN (10, 11)))");
    const QString forget = QStringLiteral(
        "DELETE FROM tblSystemPrivillenge WHERE fitemid = 185; "
        "DELETE FROM tblBillInfoEntry WHERE (ftypeid = 4 AND fCol = 11) OR (ftypeid = 5 AND fCol IN (10, 11))");
    db().executeScript(forget);
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_EQ(db().scalar(brought).toInt(), 0) << "the option is off";

    const qint64 warehouse = db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toLongLong();
    {
        db::Transaction tx(db());
        AllKindsSwitch::turn(db(), warehouse);
        tx.commit();
    }
    ASSERT_EQ(db().scalar(brought).toInt(), 4);
    db().executeScript(forget);
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_EQ(db().scalar(brought).toInt(), 4);
}

// A set written before customers had price lists gains the table at log-in.
TEST_F(LoginTest, SetWrittenBeforeCustomerPriceListsGainsTheirTableAtLogIn)
{
    db().execute(QStringLiteral("DROP TABLE tblCustomerPrice"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    ASSERT_TRUE(db().tableExists(QStringLiteral("tblCustomerPrice")));
    db().execute(QStringLiteral("INSERT INTO tblCustomerPrice (fcustomerid, fitemid, fprice) VALUES (1, 2, 3.5)"));
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO tblCustomerPrice (fcustomerid, fitemid) VALUES (1, 2)")), std::exception);
}

// A set written before goods had barcodes gains the column, empty, the index that keeps a
// barcode to one item while any number of items have none, and the one a goods code is looked
// for by among the barcodes.
TEST_F(LoginTest, SetWrittenBeforeBarcodesGainsTheColumnAndItsIndexesAtLogIn)
{
    // The bound on the column's text goes with it: this connection's on a file.
    db().executeScript(QStringLiteral("DROP INDEX ix_icitem_fbarcode; DROP INDEX ix_icitem_fbarcode_nocase;%1"
                                      "ALTER TABLE icitem DROP COLUMN fbarcode;")
                           .arg(onServer() ? QString()
                                           : QStringLiteral("DROP TRIGGER temp.bound_text_icitem_fbarcode_added; "
                                                            "DROP TRIGGER temp.bound_text_icitem_fbarcode_changed;")));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    ASSERT_TRUE(db().columnsOf(QStringLiteral("icitem")).contains(QStringLiteral("fbarcode"), Qt::CaseInsensitive));
    EXPECT_TRUE(db().indexExists(QStringLiteral("ix_icitem_fbarcode_nocase")));
    const QList<QVariantList> goods = db().query(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fitemid LIMIT 2")).rows();
    ASSERT_EQ(goods.size(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icitem WHERE fbarcode = ''")).toLongLong(),
              db().scalar(QStringLiteral("SELECT count(*) FROM icitem")).toLongLong());
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fitemid = ?"), {goods.at(0).at(0)});
    EXPECT_THROW(db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fitemid = ?"), {goods.at(1).at(0)}),
                 db::DbError);
}

// A set written before sales kept their selling prices gains the column at log-in. Its older
// line reads its price as its amount over its quantity, 10 / 4 = 2.5; the 销售单价 becomes a
// column the lines keep, not turned on a red bill, and a price finer than 10^-9 is refused.
TEST_F(LoginTest, SetWrittenBeforeSalesKeptTheirPricesGainsTheColumnAtLogIn)
{
    const QString view = billview::viewNameOfKind(4);
    // The bound on the column goes with it: this connection's on a file; on a server the
    // functions', which then read as an earlier program's, and the clerks' views over the column.
    db::ServerRoles::dropCostMask(db());
    db().executeScript(QStringLiteral("%1DROP VIEW %2; ALTER TABLE icstockbillentry DROP COLUMN fSalePrice%3; "
                                      "UPDATE tblBillInfoEntry SET fIsInsert = 0, fIsRed = 1 WHERE ftypeid = 4 AND fFieldName = 'fSalePrice'")
                           .arg(onServer() ? QString() : QStringLiteral("DROP TRIGGER temp.bound_sale_price_places; "), view,
                                onServer() ? QStringLiteral(" CASCADE; COMMENT ON SCHEMA api IS 'pelvan api earlier'") : QString()));
    const qint64 goods = db().scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fstatus, fcancellation, fyear, fperiod) "
                                "VALUES (9001, 'XOUT9001', '2024-05-06', 4, 0, 0, 2024, 5)"));
    db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, famountTax) "
                                "VALUES (9001, 1, 1, ?, 4, 1, 4, 10)"),
                 {goods});
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    ASSERT_TRUE(db().columnsOf(QStringLiteral("icstockbillentry")).contains(QStringLiteral("fSalePrice"), Qt::CaseInsensitive));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fIsInsert, fIsRed FROM tblBillInfoEntry WHERE ftypeid = 4 AND fFieldName = 'fSalePrice'"))
                  .rows(),
              (QList<QVariantList>{{1LL, 0LL}}));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fSalePrice FROM %1 WHERE finterid = 9001").arg(view)).toDouble(), 2.5);
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fSalePrice = 2.4 WHERE finterid = 9001"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fSalePrice FROM %1 WHERE finterid = 9001").arg(view)).toDouble(), 2.4);
    if (!onServer())
        EXPECT_THROW(openAnother()->execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, "
                                                           "famountTax, fSalePrice) VALUES (9001, 2, 2, ?, 1, 1, 1e-12)"),
                                            {goods}),
                     db::DbError);
}

// Another program is in the middle of a save: its transaction has written to the bills and to
// the stock. A log-in meanwhile neither waits for it nor holds up the saves after it.
TEST_F(LoginTest, LogInGoesThroughWhileAnotherProgramIsSaving)
{
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok) << "the set as this build leaves it";
    const QString set = setPath();
    testing_support::OtherProgram saving([set](const testing_support::OtherProgram::Say& say) {
        static const db::ConnectionPtr c = db::Connection::open(set);
        static db::Transaction tx(*c, db::Connection::Writing::Alongside);
        c->execute(QStringLiteral("UPDATE icstockbill SET fnote = fnote WHERE finterid = 1"));
        c->execute(QStringLiteral("UPDATE tblTimeStock SET fqty = fqty WHERE fitemid = 1"));
        say("held");
    });
    ASSERT_EQ(saving.next(), "held");
    const LoginCheck::Outcome out = login(QStringLiteral("管理员"), QString());
    EXPECT_TRUE(out.ok) << out.message.toStdString();
}

// A server set made by an earlier build: its functions not marked safe for the server's parallel
// workers, and its real-number sum without the step that joins the workers' parts.
TEST_F(LoginTest, ServerSetGainsParallelSafeFunctionsWhenTheirOwnerLogsIn)
{
    if (!onServer())
        GTEST_SKIP() << "needs the set on a server";
    db().executeScript(QStringLiteral(
        "ALTER FUNCTION iif(boolean, anycompatible, anycompatible) PARALLEL UNSAFE;"
        "ALTER FUNCTION round(double precision, integer) PARALLEL UNSAFE;"
        "CREATE OR REPLACE AGGREGATE total(double precision) (sfunc = float8pl, stype = double precision, initcond = '0');"));
    const auto unmarked = [&] {
        return db().query(QStringLiteral("SELECT p.proname FROM pg_proc AS p WHERE p.pronamespace = current_schema()::regnamespace "
                                         "AND p.proname IN ('iif', 'round', 'total', 'ifnull') AND p.proparallel <> 's' "
                                         "ORDER BY p.proname")).rows();
    };
    const auto combined = [&] {
        return db().query(QStringLiteral("SELECT aggcombinefn::text FROM pg_aggregate "
                                         "WHERE aggfnoid = 'total(double precision)'::regprocedure")).rows().at(0).at(0).toString();
    };
    ASSERT_EQ(unmarked().size(), 3);

    testing_support::ServerRole clerk;
    clerk.letInto(setPath());
    const LoginCheck::Outcome asClerk = loginAs(clerk);
    EXPECT_TRUE(asClerk.ok) << "a role that does not own them logs in and leaves them: " << asClerk.message.toStdString();
    EXPECT_EQ(unmarked().size(), 3);

    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_TRUE(unmarked().isEmpty());
    EXPECT_EQ(combined(), QStringLiteral("float8pl"));
    const db::Recordset sums = db().query(QStringLiteral(
        "SELECT total(v), total(iif(v > 0, v, 0)), round(total(v) * 10, 0) FROM (VALUES (0.1), (0.2), (-0.3), (NULL)) AS t(v)"));
    EXPECT_NEAR(sums.rows().at(0).at(0).toDouble(), 0.0, 1e-12);
    EXPECT_NEAR(sums.rows().at(0).at(1).toDouble(), 0.3, 1e-12);
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString()).ok) << "a second log-in finds nothing to mark";
}

// A set made before it carried the mark that restore, compaction and carry-forward change: a
// log-in that may make tables adds it, carrying the same mark 0 its absence stood for; on a
// server a role that may not (a clerk's) logs in all the same and leaves it to the set's owner.
TEST_F(LoginTest, ASetWithoutItsMarkGainsItFromALogInThatMayMakeIt)
{
    db().executeScript(QStringLiteral("DROP TABLE tblSetMark"));
    if (onServer()) {
        testing_support::ServerRole clerk;
        clerk.letInto(setPath());
        const LoginCheck::Outcome asClerk = loginAs(clerk);
        EXPECT_TRUE(asClerk.ok) << asClerk.message.toStdString();
        const bool clerkMayMake =
            db().scalar(QStringLiteral("SELECT has_schema_privilege(?, current_schema(), 'CREATE')"), {clerk.name()}).toBool();
        EXPECT_EQ(db().tableExists(QStringLiteral("tblSetMark")), clerkMayMake);
    }
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    ASSERT_TRUE(db().tableExists(QStringLiteral("tblSetMark")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblSetMark")).toInt(), 0);
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString()).ok) << "a second log-in finds it there";
}

// A set written before bill numbers were looked up without regard to case, before saves
// looked for emptied stock rows by their own index, and before a goods code was looked for
// among the barcodes by one.
TEST_F(LoginTest, SetWrittenBeforeTheLookUpIndexesGainsThemAtLogIn)
{
    db().executeScript(QStringLiteral(
        "DROP INDEX ix_icstockbill_fbillno_nocase; DROP INDEX ix_tblTimeStock_empty; DROP INDEX ix_icitem_fbarcode_nocase;"
        "CREATE INDEX ix_icstockbill_fbillno ON icstockbill (fbillno);"));
    ASSERT_FALSE(db().indexExists(QStringLiteral("ix_tblTimeStock_empty")));
    ASSERT_FALSE(db().indexExists(QStringLiteral("ix_icitem_fbarcode_nocase")));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
    EXPECT_TRUE(db().indexExists(QStringLiteral("ix_icstockbill_fbillno_nocase")));
    EXPECT_TRUE(db().indexExists(QStringLiteral("ix_tblTimeStock_empty")));
    EXPECT_TRUE(db().indexExists(QStringLiteral("ix_icitem_fbarcode_nocase")));
    EXPECT_FALSE(db().indexExists(QStringLiteral("ix_icstockbill_fbillno")));
    EXPECT_TRUE(login(QStringLiteral("管理员"), QString()).ok);
}

TEST_F(LoginTest, UserNameAndPasswordRules)
{
    addUser(2, QStringLiteral("Wang"), password::hash(QStringLiteral("Secret")));
    addUser(3, QStringLiteral("O'Neil"), password::hash(QStringLiteral("x")));
    addUser(4, QStringLiteral("nullpw"), QVariant());
    struct Case { QString user, password; bool ok; QString message; LoginCheck::Focus focus; };
    const QString unknown = QStringLiteral("用户名不存在！");
    const QString wrong = QStringLiteral("密码不正确！");
    const Case cases[] = {
        {QStringLiteral("Wang"), QStringLiteral("Secret"), true, {}, LoginCheck::Focus::None},
        {QStringLiteral("wang"), QStringLiteral("Secret"), true, {}, LoginCheck::Focus::None},
        {QStringLiteral("Wang"), QStringLiteral("secret"), false, wrong, LoginCheck::Focus::Password},
        {QStringLiteral("Wang"), QString(), false, wrong, LoginCheck::Focus::Password},
        {QStringLiteral("O'Neil"), QStringLiteral("x"), true, {}, LoginCheck::Focus::None},
        // A server set lets no one in with no password (ServerRolesTest); a file set does.
        {QStringLiteral("nullpw"), QString(), !onServer(),
         QStringLiteral("用户“nullpw”还没有密码，服务器上的账套不能以空密码登陆。请管理员在“用户管理”中为该用户设置密码后再登陆。"),
         LoginCheck::Focus::Password},
        {QStringLiteral("nullpw"), QStringLiteral("a"), false, wrong, LoginCheck::Focus::Password},
        {QStringLiteral("张三"), QString(), false, QStringLiteral("张三") + unknown, LoginCheck::Focus::UserName},
        {QStringLiteral("' or fusertype=1 or ''='"), QString(), false,
         QStringLiteral("' or fusertype=1 or ''='") + unknown, LoginCheck::Focus::UserName},
        {QString(5000, QLatin1Char('x')), QString(), false, QString(30, QLatin1Char('x')) + QStringLiteral("…") + unknown,
         LoginCheck::Focus::UserName},
    };
    for (const Case& k : cases) {
        const LoginCheck::Outcome out = login(k.user, k.password);
        EXPECT_EQ(out.ok, k.ok) << k.user.toStdString() << " / " << k.password.toStdString();
        if (!k.ok) {
            EXPECT_EQ(out.message, k.message) << k.user.toStdString();
            EXPECT_EQ(out.focus, k.focus) << k.user.toStdString();
        }
    }
    EXPECT_EQ(login(QStringLiteral("wang"), QStringLiteral("Secret")).session.gLoginUserName, QStringLiteral("Wang"));
}

TEST_F(LoginTest, VersionAndParameterRowsDecideTheOutcome)
{
    struct Case { const char* sql; bool ok; QString message; };
    const QString upgrade = QStringLiteral("当前软件程序为5.0版,而账套文件为0版，请联系Pelvan 软件服务部进行数据升级！");
    const Case cases[] = {
        {"DELETE FROM tblSystemInfo WHERE ftypeid = 18", false, upgrade},
        {"DELETE FROM tblSystemInfo WHERE ftypeid = 21", false, QStringLiteral("软件版本不一致，登陆不成功！")},
        {"UPDATE tblSystemInfo SET fvalue = '' WHERE ftypeid = 8", false, QString()},
        {"UPDATE tblSystemInfo SET fvalue = 'abc' WHERE ftypeid = 42", false, QString()},
        {"DELETE FROM tblSystemInfo WHERE ftypeid IN (4, 5)", true, QString()},
    };
    db().execute(QStringLiteral("CREATE TEMP TABLE saved AS SELECT * FROM tblSystemInfo"));
    for (const Case& k : cases) {
        db().execute(QString::fromLatin1(k.sql));
        const LoginCheck::Outcome out = login(QStringLiteral("管理员"), QString());
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo"));
        db().execute(QStringLiteral("INSERT INTO tblSystemInfo SELECT * FROM temp.saved"));
        EXPECT_EQ(out.ok, k.ok) << k.sql;
        if (!k.message.isEmpty())
            EXPECT_EQ(out.message, k.message) << k.sql;
        if (!k.ok)
            EXPECT_FALSE(out.message.isEmpty()) << k.sql;
        else
            EXPECT_EQ(out.session.gCurrentYear, 0) << k.sql;
    }
}

TEST_F(LoginTest, RightsOfAnOrdinaryOperatorComeFromTheDatabase)
{
    addUser(2, QStringLiteral("clerk"), password::hash(QStringLiteral("pw")));
    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) "
                                "SELECT 2, fitemid FROM tblSystemPrivillenge WHERE fnumber IN ('A01','A20')"));
    const LoginCheck::Outcome out = login(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_FALSE(out.session.isAdmin());
    EXPECT_EQ(out.session.rights, QStringLiteral(",A01,A20,"));
}

TEST_F(LoginTest, FailedRightsLoadFailsTheLogin)
{
    addUser(2, QStringLiteral("clerk"), QString());
    db().execute(QStringLiteral("DROP TABLE tblUserPrivillenge"));
    const LoginCheck::Outcome out = login(QStringLiteral("clerk"), QString());
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.message.isEmpty());
}

TEST_F(LoginTest, FileThatExistsButCannotBeUsedIsNotCalledMissing)
{
    PELVAN_FILE_SET_ONLY();
    const QString empty = QDir(folder()).filePath(QStringLiteral("empty.qv"));
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const LoginCheck::Outcome out = LoginCheck::run(empty, QStringLiteral("管理员"), QString(), session(), QDate(2024, 5, 20));
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.message.contains(QStringLiteral("不存在"))) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QStringLiteral("不是账套文件"))) << out.message.toStdString();
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    const LoginCheck::Outcome missing = LoginCheck::run(empty + QStringLiteral(".gone"), QStringLiteral("管理员"), QString(),
                                                        session(), QDate(2024, 5, 20));
    EXPECT_TRUE(missing.message.startsWith(QStringLiteral("账套文件不存在："))) << missing.message.toStdString();
}

TEST_F(LoginTest, DemonstrationRefreshMovesBillsIntoTheCurrentMonth)
{
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (100, '演示数据', '1', '演示数据')"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fdate = '2024-01-31' WHERE finterid = (SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1)"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fdate = '2024-01-10' WHERE finterid = (SELECT max(finterid) FROM icstockbill WHERE ftrantype = 1)"));
    const QVariant first = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1"));
    const QVariant last = db().scalar(QStringLiteral("SELECT max(finterid) FROM icstockbill WHERE ftrantype = 1"));
    const QDate today(2024, 2, 20);
    const LoginCheck::Outcome out = login(QStringLiteral("管理员"), QString(), today);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    auto dateOf = [&](const QVariant& id) {
        return db().scalar(QStringLiteral("SELECT fdate FROM icstockbill WHERE finterid = ?"), {id}).toString();
    };
    // The 31st does not exist in February 2024 and is after today: the bill lands on today.
    EXPECT_EQ(dateOf(first), QStringLiteral("2024-02-20"));
    EXPECT_EQ(dateOf(last), QStringLiteral("2024-02-10"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype <> 0 AND "
                                         "(fdate NOT LIKE '2024-02-%' OR fdate > '2024-02-20' OR fyear <> 2024 OR fperiod <> 2)")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblSystemInfo WHERE ftypeid = 100")).toInt(), 0);
}

TEST_F(LoginTest, DemonstrationRefreshClampsToTheLastDayOfAShortMonth)
{
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (100, '演示数据', '1', '演示数据')"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fdate = '2024-03-31' WHERE ftrantype <> 0"));
    ASSERT_TRUE(login(QStringLiteral("管理员"), QString(), QDate(2025, 2, 28)).ok);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype <> 0 AND fdate <> '2025-02-28'")).toInt(), 0);
}

class LoginWindowTest : public LoginTest {
protected:
    void press(frmLogin& w, const QString& file, const QString& user, const QString& password)
    {
        w.txt(0)->setText(file);
        w.txt(1)->setText(user);
        w.txt(2)->setText(password);
        w.cmdXPOK_Click();
    }
};

TEST_F(LoginWindowTest, EmptyBoxesAreRefusedBeforeAnythingIsWritten)
{
    frmLogin w;
    press(w, QStringLiteral("   "), QStringLiteral("管理员"), QString());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请选择账套文件!"));
    press(w, setPath(), QStringLiteral("  "), QString());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请输入用户名!"));
    EXPECT_FALSE(w.loggedIn());
}

TEST_F(LoginWindowTest, TypedTextsAreTrimmedForTheCheckAndKeptInTheSettingsFile)
{
    addUser(2, QStringLiteral("Wang"), password::hash(QStringLiteral("Secret")));
    frmLogin w;
    EXPECT_EQ(w.txt(1)->text(), QStringLiteral("管理员"));
    press(w, setPath(), QStringLiteral("  Wang "), QStringLiteral("Secret "));
    ASSERT_TRUE(w.loggedIn()) << prompts.lastMessage().toStdString();
    EXPECT_EQ(w.newSession().gLoginUserName, QStringLiteral("Wang"));
    frmLogin again;
    EXPECT_EQ(again.txt(0)->text(), setPath());
    EXPECT_EQ(again.txt(1)->text(), QStringLiteral("Wang "));
    QFile ini(mdlMain::AppProfileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("LoginUserName=  Wang ")));
}

// The log-in keeps the set's and the operator's names for the next time; the settings file is
// written only when one of them changed, since each writing waits for the disk.
TEST_F(LoginWindowTest, TheSettingsFileIsWrittenOnlyWhenTheNamesChanged)
{
    addUser(2, QStringLiteral("Wang"), password::hash(QStringLiteral("Secret")));
    // The file is dated far back before each log-in: a writing dates it now.
    const QString ini = mdlMain::AppProfileName();
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
    const auto backdate = [&ini, &longAgo] {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    };
    const struct {
        const char* typed;
        bool written;
    } cases[] = {{"Wang", true}, {"Wang", false}, {"Wang", false}, {" Wang", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        frmLogin w;
        backdate();
        press(w, setPath(), QString::fromLatin1(k.typed), QStringLiteral("Secret"));
        ASSERT_TRUE(w.loggedIn()) << prompts.lastMessage().toStdString();
        EXPECT_EQ(QFileInfo(ini).lastModified() != longAgo, k.written);
        EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("LoginUserName"), QString()),
                  QString::fromLatin1(k.typed).trimmed());
    }
}

TEST_F(LoginWindowTest, NoRightsAdminFlagOrPasswordReachAnySettingsFile)
{
    addUser(2, QStringLiteral("clerk"), password::hash(QStringLiteral("pa55word")));
    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) "
                                "SELECT 2, fitemid FROM tblSystemPrivillenge WHERE fnumber = 'A01'"));
    frmLogin w;
    press(w, setPath(), QStringLiteral("clerk"), QStringLiteral("pa55word"));
    ASSERT_TRUE(w.loggedIn()) << prompts.lastMessage().toStdString();
    publishSession(w.newSession());
    QStringList files;
    for (const QString& root : {folder(), settings::SettingsStore::folder()}) {
        QDirIterator it(root, {QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const char* secret : {"pa55word", "argon2", "A01", "IsAdmin", "Right=", "fusertype"})
            EXPECT_FALSE(text.contains(QLatin1String(secret), Qt::CaseInsensitive)) << f.toStdString() << ": " << secret;
    }
}

// The administrator of a server set, logging in with no password, sets one before he works; a
// file set keeps letting him in as before.
TEST_F(LoginWindowTest, TheAdministratorsFirstLogInToAServerSetSetsHisPassword)
{
    if (!onServer()) {
        frmLogin w;
        press(w, setPath(), QStringLiteral("管理员"), QString());
        EXPECT_TRUE(w.loggedIn()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompts.unexpected().isEmpty());
        return;
    }
    QStringList firstPasswordTitles;
    prompts.onDialog(QStringLiteral("frmFirstPassword"), [&](QDialog& d) {
        auto& dialog = static_cast<frmFirstPassword&>(d);
        firstPasswordTitles << dialog.windowTitle();
        dialog.txt(0)->setText(QStringLiteral("新密码"));
        dialog.txt(1)->setText(QStringLiteral("新密码x"));
        dialog.cmdXPOK_Click();
        dialog.txt(1)->setText(QStringLiteral("新密码"));
        dialog.cmdXPOK_Click();
        return dialog.result();
    });
    frmLogin w;
    press(w, setPath(), QStringLiteral("管理员"), QString());
    ASSERT_TRUE(w.loggedIn()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(firstPasswordTitles, QStringList{QStringLiteral("设置管理员密码")});
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("两次输入的密码不一致！")});
    EXPECT_EQ(login(QStringLiteral("管理员"), QString()).message, QStringLiteral("密码不正确！"));
    EXPECT_TRUE(login(QStringLiteral("管理员"), QStringLiteral("新密码")).ok);

    // Turned down, the log-in does not go on.
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = '' WHERE fusername = '管理员'"));
    prompts.onDialog(QStringLiteral("frmFirstPassword"), [](QDialog&) { return int(QDialog::Rejected); });
    frmLogin again;
    press(again, setPath(), QStringLiteral("管理员"), QString());
    EXPECT_FALSE(again.loggedIn());
}

// A set whose name ends in a space is proposed at the next start as it was typed, and logs in.
TEST_F(LoginWindowTest, ASetNameEndingInASpaceIsProposedAgainWhole)
{
    PELVAN_FILE_SET_ONLY();
    const QString spaced = QDir(folder()).filePath(QStringLiteral("账套 .qv "));
    ASSERT_TRUE(QFile::copy(setPath(), spaced));
    {
        frmLogin w;
        press(w, spaced, QStringLiteral("管理员"), QString());
        ASSERT_TRUE(w.loggedIn()) << prompts.lastMessage().toStdString();
    }
    frmLogin again;
    EXPECT_EQ(again.txt(0)->text(), spaced);
    press(again, again.txt(0)->text(), QStringLiteral("管理员"), QString());
    EXPECT_TRUE(again.loggedIn()) << prompts.lastMessage().toStdString();
    EXPECT_EQ(again.newSession().stockFile(), spaced);
}

// A name that leads to something other than a regular file is refused at once, saying what it
// is, whether typed or proposed by the start-up routine's window: nothing waits on a named pipe
// and no lock file is made beside it.
TEST_F(LoginWindowTest, ANamedPipeOrADeviceIsRefusedAtOnceForWhatItIs)
{
    const QString pipe = QDir(folder()).filePath(QStringLiteral("管道.qv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString linkToDevice = QDir(folder()).filePath(QStringLiteral("设备.qv"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(linkToDevice).constData()), 0);
    const auto refusal = [](const QString& file, const char* what) {
        return QStringLiteral("无法打开“%1”：它是%2，不是普通文件。请选择正确的账套文件。").arg(file, QString::fromUtf8(what));
    };
    struct Case {
        QString typed;
        const char* what;
    };
    for (const Case& c : {Case{pipe, "命名管道"}, Case{linkToDevice, "字符设备"}}) {
        prompts.clear();
        frmLogin w;
        press(w, c.typed, QStringLiteral("管理员"), QString());
        EXPECT_FALSE(w.loggedIn());
        EXPECT_EQ(prompts.messages(), QStringList{refusal(c.typed, c.what)});
    }

    prompts.clear();
    mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("StockDBName"), pipe);
    prompts.onDialog(QStringLiteral("frmLogin"), [&](QDialog& d) {
        auto& w = static_cast<frmLogin&>(d);
        EXPECT_EQ(w.txt(0)->text(), pipe);
        w.txt(1)->setText(QStringLiteral("管理员"));
        w.cmdXPOK_Click();
        return w.result();
    });
    mdlMain::changeOperator(false);
    EXPECT_EQ(prompts.messages(), QStringList{refusal(pipe, "命名管道")});
    EXPECT_EQ(mdlMain::mainFrame(), nullptr);
    for (const QString& file : {pipe, linkToDevice})
        EXPECT_FALSE(QFileInfo::exists(db::AccountSetLock::lockFilePath(file))) << file.toStdString();
}

// Enter goes from box to box and logs in from the password; it never lands on a button.
TEST_F(LoginWindowTest, EnterInThePasswordLogsIn)
{
    addUser(2, QStringLiteral("Wang"), password::hash(QStringLiteral("Secret")));
    frmLogin w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txt(0)->setText(setPath());
    w.txt(1)->setFocus();
    w.txt(1)->clear();
    QTest::keyClicks(w.txt(1), QStringLiteral("Wang"));
    QTest::keyClick(w.txt(1), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.txt(2));
    QTest::keyClicks(w.txt(2), QStringLiteral("Secret"));
    QTest::keyClick(w.txt(2), Qt::Key_Return);
    EXPECT_TRUE(w.loggedIn()) << prompts.lastMessage().toStdString();
}

// Two programs working through two hard links of one set lose each other's saves. The set's
// file with a second name is refused by every way in before it is read: a name typed in the
// window, a symbolic link to it, and the last set that the start-up routine's window
// proposes. With one name again, a symbolic link logs in to the set itself.
TEST_F(LoginWindowTest, ASetWithASecondHardLinkIsRefusedByEveryWayIn)
{
    PELVAN_FILE_SET_ONLY();
    const QTemporaryDir elsewhere;
    const QString second = elsewhere.filePath(QStringLiteral("账套.qv"));
    ASSERT_EQ(::link(QFile::encodeName(setPath()).constData(), QFile::encodeName(second).constData()), 0);
    const QString symbolic = QDir(folder()).filePath(QStringLiteral("快捷方式.qv"));
    ASSERT_EQ(::symlink(QFile::encodeName(setPath()).constData(), QFile::encodeName(symbolic).constData()), 0);
    // Nobody has logged in through either name yet, so neither has a lock file to point at.
    const auto refusal = [](const QString& file) {
        return QStringLiteral("账套文件“%1”还有 1 个硬链接（同一文件在其他位置的名字）。"
                              "通过不同的名字使用此账套的程序互相不知道对方，会丢失彼此保存的数据，甚至损坏账套，"
                              "因此不能通过它登录或备份。\n"
                              "请保留一直用来使用此账套的那个名字（它旁边有同名、以“-lock”结尾的文件），删除“%1”。"
                              "删除之前，请先关闭所有使用此账套的程序，否则它们尚未写入账套文件的数据会丢失。"
                              "如需在其他位置打开此账套，请改用符号链接。")
            .arg(db::resolvedPath(file));
    };
    const auto logIn = [](frmLogin& w, const QString& file) {
        if (!file.isEmpty())
            w.txt(0)->setText(file);
        w.txt(1)->setText(QStringLiteral("管理员"));
        w.txt(2)->clear();
        w.cmdXPOK_Click();
        return w.loggedIn();
    };

    struct Case {
        const char* way;
        QString typed;
        QString named;   // the file the refusal names
    };
    for (const Case& c : {Case{"the first name typed", setPath(), setPath()}, Case{"the second name typed", second, second},
                          Case{"a symbolic link typed", symbolic, setPath()}}) {
        prompts.clear();
        frmLogin w;
        EXPECT_FALSE(logIn(w, c.typed)) << c.way;
        EXPECT_FALSE(w.takePresence()) << c.way;
        EXPECT_EQ(prompts.messages(), QStringList{refusal(c.named)}) << c.way;
    }

    // The start-up routine's window proposes the set last logged in to, here the second name.
    prompts.clear();
    mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("StockDBName"), second);
    prompts.onDialog(QStringLiteral("frmLogin"), [&](QDialog& d) {
        auto& w = static_cast<frmLogin&>(d);
        EXPECT_EQ(w.txt(0)->text(), second);
        logIn(w, QString());
        return w.result();
    });
    mdlMain::changeOperator(false);
    EXPECT_EQ(prompts.messages(), QStringList{refusal(second)});
    EXPECT_EQ(mdlMain::mainFrame(), nullptr);
    EXPECT_TRUE(session().gLoginUserName.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(db::AccountSetLock::lockFilePath(second)));

    prompts.clear();
    ASSERT_EQ(::unlink(QFile::encodeName(second).constData()), 0);
    frmLogin w;
    ASSERT_TRUE(logIn(w, symbolic)) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.takePresence());
    EXPECT_EQ(w.newSession().stockFile(), symbolic);
    EXPECT_EQ(db::AccountSetLock::lockFilePath(symbolic), db::AccountSetLock::lockFilePath(setPath()));
}

// Opened on a server set's name, the dialog shows where that set is, so that Enter keeps it
// and changing one field leaves the others as they were.
TEST_F(LoginWindowTest, TheServerDialogShowsTheCurrentSetsServer)
{
    const QString current = QStringLiteral("postgresql:///shop2?host=%2Ftmp%2Fpgs&port=5460&user=postgres");
    frmServerSet dialog(current);
    const char* shown[] = {"/tmp/pgs", "5460", "shop2", "postgres"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.field(i)->text(), QString::fromUtf8(shown[i])) << i;
    dialog.field(2)->setText(QStringLiteral("shop3"));
    dialog.accept();
    const db::SetName::ServerParts chosen = db::SetName::partsOf(dialog.setName());
    EXPECT_EQ(chosen.host, QStringLiteral("/tmp/pgs"));
    EXPECT_EQ(chosen.port, QStringLiteral("5460"));
    EXPECT_EQ(chosen.database, QStringLiteral("shop3"));
    EXPECT_EQ(chosen.role, QStringLiteral("postgres"));
    frmServerSet fromFile(QStringLiteral("/home/shop/演示账套.qv"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fromFile.field(i)->text().isEmpty()) << i;
}

// The dialog changes what its fields show and nothing else: the name's TLS settings stay, and
// a password written in it does not come back.
TEST_F(LoginWindowTest, TheServerDialogKeepsTheNamesOtherOptions)
{
    const struct {
        const char* current;
        const char* chosen;
    } cases[] = {
        {"postgresql://clerk@db.shop.example/shop?sslmode=verify-full&sslrootcert=%2Fhome%2Fa%2Fca.crt",
         "postgresql://clerk@db.shop.example/shop2?sslmode=verify-full&sslrootcert=%2Fhome%2Fa%2Fca.crt"},
        {"postgresql://clerk:pw@db.shop.example/shop?password=pw2&sslmode=require",
         "postgresql://clerk@db.shop.example/shop2?sslmode=require"},
        {"/home/shop/演示账套.qv", "postgresql:///shop2"},
    };
    for (const auto& c : cases) {
        frmServerSet dialog(QString::fromUtf8(c.current));
        dialog.field(2)->setText(QStringLiteral("shop2"));
        dialog.accept();
        EXPECT_EQ(dialog.setName(), QString::fromUtf8(c.chosen)) << c.current;
    }
}

// With a standby the dialog names both servers, to be tried in turn for the one that takes
// writes; opened on such a name it shows each in its own fields, and emptying the standby's
// gives the one-server name back.
TEST_F(LoginWindowTest, TheServerDialogNamesAStandbyBesideTheServer)
{
    frmServerSet dialog(QStringLiteral("/home/shop/演示账套.qv"));
    const QString typed[] = {QStringLiteral("db1.shop.lan"), QString(), QStringLiteral("shop"), QStringLiteral("clerk"),
                             QStringLiteral("db2.shop.lan"), QStringLiteral("5433")};
    for (int i = 0; i < frmServerSet::FieldCount; ++i)
        dialog.field(i)->setText(typed[i]);
    dialog.accept();
    const QString both = QStringLiteral("postgresql://clerk@db1.shop.lan,db2.shop.lan:5433/shop?target_session_attrs=read-write");
    EXPECT_EQ(dialog.setName(), both);

    frmServerSet reopened(both);
    for (int i = 0; i < frmServerSet::FieldCount; ++i)
        EXPECT_EQ(reopened.field(i)->text(), typed[i]) << i;
    reopened.field(frmServerSet::StandbyHost)->clear();
    reopened.field(frmServerSet::StandbyPort)->clear();
    reopened.accept();
    EXPECT_EQ(reopened.setName(), QStringLiteral("postgresql://clerk@db1.shop.lan/shop?target_session_attrs=read-write"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
}

// What libpq would read as something else, or not at all, is refused with the field to mend in
// focus, and the dialog stays open.
TEST_F(LoginWindowTest, TheServerDialogRefusesServersAndPortsLibpqWouldMisread)
{
    const struct {
        frmServerSet::Field field;
        const char* text;
        frmServerSet::Field focused;
        const char* said;
    } cases[] = {
        {frmServerSet::Host, "", frmServerSet::Host, "有备用服务器时，请填写服务器的名称或地址"},
        {frmServerSet::Host, "db1 shop", frmServerSet::Host, "中有空格"},
        {frmServerSet::Host, "db1,db3", frmServerSet::Host, "另一台服务器请填在“备用服务器”一栏"},
        {frmServerSet::StandbyHost, "ｄｂ２", frmServerSet::StandbyHost, "全角字符"},
        {frmServerSet::StandbyHost, "db　2", frmServerSet::StandbyHost, "全角字符"},
        {frmServerSet::Port, "５４３２", frmServerSet::Port, "全角字符"},
        {frmServerSet::Port, "0", frmServerSet::Port, "1 到 65535"},
        {frmServerSet::StandbyPort, "65536", frmServerSet::StandbyPort, "备用端口应是 1 到 65535"},
        {frmServerSet::StandbyPort, "54 32", frmServerSet::StandbyPort, "1 到 65535"},
        {frmServerSet::StandbyPort, "+5432", frmServerSet::StandbyPort, "1 到 65535"},
        {frmServerSet::StandbyHost, "", frmServerSet::StandbyHost, "填写了备用端口，却没有备用服务器"},
    };
    for (const auto& c : cases) {
        prompts.clear();
        frmServerSet dialog(QStringLiteral("postgresql://clerk@db1,db2:5433/shop?target_session_attrs=read-write"));
        dialog.show();
        dialog.field(c.field)->setText(QString::fromUtf8(c.text));
        dialog.accept();
        EXPECT_TRUE(dialog.setName().isEmpty()) << c.text;
        EXPECT_TRUE(dialog.isVisible()) << c.text;
        EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(c.said))) << c.text << ": " << prompts.lastMessage().toStdString();
        EXPECT_EQ(dialog.focusWidget(), dialog.field(c.focused)) << c.text;
    }
}

TEST_F(LoginWindowTest, WindowRendersForReview)
{
    frmLogin w;
    w.show();
    const QImage shot = w.grab().toImage();
    EXPECT_GT(shot.width(), 300);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统登陆"));
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(shot.save(folder.filePath(QStringLiteral("frmLogin.png"))));
}

} // namespace
