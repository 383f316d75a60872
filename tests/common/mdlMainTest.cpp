/*
 * Exercises the process-wide helpers behind settings, rights and the shared database connection,
 * and the password hash. The fixture publishes a Session that points at its own folder and set
 * file, and the mdlMain calls work from that published session rather than from arguments. A test
 * that needs other rights or another file copies the session, changes the copy and publishes it
 * again before calling. Prompts are caught by the fixture, so refusals and failed opens are
 * checked by their message text. The last test needs neither session nor set and runs without the
 * fixture.
 */
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/settings/IniFile.h"
#include "tests/support/AccountSetFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

class mdlMainTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        Session s;
        s.gAppPath = folder();
        s.connection.filePath = setPath();
        publishSession(s);
    }
    void TearDown() override
    {
        // An empty session replaces this test's one before the base teardown, so the published
        // paths no longer name this test's folder and set.
        publishSession(Session());
        AccountSetFixture::TearDown();
    }
};

TEST_F(mdlMainTest, GetIniSWritesTheDefaultBackWhenMissingOrEmpty)
{
    settings::IniFile ini(mdlMain::AppProfileName());
    EXPECT_TRUE(mdlMain::AppProfileName().endsWith(QStringLiteral("/setupInfo.ini")));
    // Nothing is stored yet, so the default "1" comes back and is also written; the direct IniFile
    // read that follows proves the write.
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(ini.read(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA")), QStringLiteral("1"));
    // An empty value is stored under lower-case names. The mixed-case read must find that entry
    // and still return "1", so an empty entry counts as missing and case does not separate names.
    mdlMain::SetIniS(QStringLiteral("kodumo"), QStringLiteral("isnoticeaa"), QString());
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QStringLiteral("1")), QStringLiteral("1"));
    // A stored "0" is a real value, and the default "3" must not replace it.
    mdlMain::SetIniS(QStringLiteral("QvStock"), QStringLiteral("A1"), QStringLiteral("0"));
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("QVSTOCK"), QStringLiteral("a1"), QStringLiteral("3")), QStringLiteral("0"));
}

// What an operator chose is kept in that operator's own settings folder; the program folder is
// only read. The file an earlier build kept there gives its entries once, on the first start.
TEST_F(mdlMainTest, TheSettingsFileIsTheOperatorsOwnAndTakesTheProgramFoldersOnce)
{
    const QString earlier = folder() + QStringLiteral("/setupInfo.ini");
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Login]\r\nStockDBName=/srv/books/shop.qv\r\nLoginUserName=Wang\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(earlier, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The bytes are taken before this test's first settings call, so the later comparison covers
    // both the taking over of entries and the write of "Li".
    const QByteArray before = [&] { QFile f(earlier); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QString own = mdlMain::AppProfileName();
    EXPECT_TRUE(own.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/'))) << own.toStdString();
    EXPECT_NE(QFileInfo(own).absolutePath(), QFileInfo(earlier).absolutePath());
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Login"), QStringLiteral("StockDBName"), QString()), QStringLiteral("/srv/books/shop.qv"));
    mdlMain::SetIniS(QStringLiteral("Login"), QStringLiteral("LoginUserName"), QStringLiteral("Li"));
    // "Li" and not the earlier file's "Wang": entries already taken are not taken again over a
    // later choice.
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Login"), QStringLiteral("LoginUserName"), QString()), QStringLiteral("Li"));
    const QByteArray after = [&] { QFile f(earlier); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(after, before) << "the program folder's file is left as it was";
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Login"), QStringLiteral("StockDBName"), QString()), QStringLiteral("/srv/books/shop.qv"))
        << "the operator's file keeps the entries it took";
    QFile::setPermissions(earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(mdlMainTest, RightsRule)
{
    struct Case { QString rights; bool admin; QString code; bool allowed; };
    // The list is matched by whole codes between commas: "A0" is part of ",A01,A20," as text but
    // is refused. Case is ignored, an administrator passes with an empty list, and anyone else
    // with an empty list is refused.
    const Case cases[] = {
        {QString(), true, QStringLiteral("Z99"), true},
        {QStringLiteral(",A01,A20,"), false, QStringLiteral("A01"), true},
        {QStringLiteral(",A01,A20,"), false, QStringLiteral("a20"), true},
        {QStringLiteral(",A01,A20,"), false, QStringLiteral("A0"), false},
        {QStringLiteral(",K20,"), false, QStringLiteral("k20"), true},
        {QString(), false, QStringLiteral("A01"), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(mdlMain::hasRight(k.rights, k.admin, k.code), k.allowed) << k.rights.toStdString() << " " << k.code.toStdString();
}

TEST_F(mdlMainTest, RefusedRightShowsTheMessage)
{
    Session s = session();
    s.rights = QStringLiteral(",A01,");
    publishSession(s);
    EXPECT_TRUE(mdlMain::isHaveRight(QStringLiteral("A01")));
    // A granted right is silent; only the refusal below may add a message.
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_FALSE(mdlMain::isHaveRight(QStringLiteral("W02")));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("您无此权限！请与系统管理员联系"));
}

TEST_F(mdlMainTest, NestedOpenSharesTheOuterTransaction)
{
    ASSERT_TRUE(mdlMain::openDB());
    mdlMain::conn().begin();
    mdlMain::conn().execute(QStringLiteral("DELETE FROM tblBillNoAdd"));
    {
        mdlMain::DbScope inner;
        ASSERT_TRUE(inner);
        // Depth 1 shows the inner scope joined the transaction already begun: a connection of its
        // own would show 0, a nested begin 2.
        EXPECT_EQ(inner->transactionDepth(), 1);
    }
    // The inner scope has ended, yet the transaction is still open, so leaving a scope must not
    // commit, roll back or close what the outer caller holds.
    EXPECT_EQ(mdlMain::conn().transactionDepth(), 1);
    mdlMain::conn().commit();
    mdlMain::closeDB();
    // One closeDB balances the one openDB, after which conn() has nothing to return and throws.
    EXPECT_THROW(mdlMain::conn(), db::DbError);
}

TEST_F(mdlMainTest, FailedOpenIsReportedOnceAndRetried)
{
    Session s = session();
    s.connection.filePath = folder() + QStringLiteral("/missing.qv");
    publishSession(s);
    EXPECT_FALSE(mdlMain::openDB());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("账套文件不存在："))) << prompts.lastMessage().toStdString();
    // This second attempt passes false and fails as well, but the message count stays at 1.
    EXPECT_FALSE(mdlMain::openDB(false));
    EXPECT_EQ(prompts.messages().size(), 1);
    // Publishing a good path is enough for the next open to succeed, so a failed open must leave
    // no state that blocks a retry.
    s.connection.filePath = setPath();
    publishSession(s);
    EXPECT_TRUE(mdlMain::openDB());
    mdlMain::closeDB();
}

TEST(PasswordHash, StoredFormIsAnIrreversibleHash)
{
    const QString stored = password::hash(QStringLiteral("密码Abc"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Abc")));
    EXPECT_TRUE(password::verify(QStringLiteral("密码Abc"), stored));
    EXPECT_FALSE(password::verify(QStringLiteral("密码abc"), stored));
    EXPECT_FALSE(password::verify(QString(), stored));
    EXPECT_EQ(password::hash(QString()), QString(QLatin1String("")));
    // With nothing stored, the empty password verifies and "x" does not, while the check above
    // shows an empty password failing against a real hash.
    EXPECT_TRUE(password::verify(QString(), QString()));
    EXPECT_FALSE(password::verify(QStringLiteral("x"), QString()));
}

} // namespace
