#include "MainWindowFixture.h"

#include "app/accountset/DatabaseCopy.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/widgets/FilePathRow.h"
#include "app/login/frmLogin.h"
#include "app/widgets/frmServerPassword.h"
#include "app/users/frmChangePassword.h"
#include "app/login/LoginCheck.h"
#include "common/PasswordHash.h"
#include "common/mdlMain.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/support/OwnServer.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using testing_support::OwnServer;

// A shop's server as a branch reaches it over the internet: over TLS only, with the server's
// certificate from the shop's own authority and a scram-sha-256 password for every role. The
// server is the test's own, in both passes; it serves every test of the suite.
class BranchServerTest : public MainWindowFixture {
protected:
    static constexpr const char* kClerkPassword = "Kw7-secret";
    static constexpr const char* kBranchPassword = "Br4nch-pw";
    // A server set lets no Pelvan user in with no password.
    static constexpr const char* kAdminPassword = "Adm-1";
    static constexpr const char* kBranchUserPassword = "分店-0";

    static void SetUpTestSuite()
    {
        s_files = std::make_unique<QTemporaryDir>();
        s_port = OwnServer::freePort();
        s_server = std::make_unique<OwnServer>(QStringLiteral("branch"), s_port);
        s_server->serveOverTls();
        s_server->addRole(QStringLiteral("clerk"), QString::fromLatin1(kClerkPassword));
        s_server->addRole(QStringLiteral("branch"), QString::fromLatin1(kBranchPassword));
        // The branch keeps its password where libpq looks for it, readable by its owner only.
        const QString passwords = s_files->filePath(QStringLiteral("pgpass"));
        QFile file(passwords);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("127.0.0.1:%1:branch:branch:%2\n").arg(s_port).arg(QLatin1String(kBranchPassword)).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s_passFile = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", QFile::encodeName(passwords));
        // A Pelvan user of the branch's own, so that its password change leaves the others'.
        const db::ConnectionPtr set = db::Connection::open(s_server->set());
        set->execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusername = '管理员'"),
                     {password::hash(QLatin1String(kAdminPassword))});
        set->execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (90, '分店', ?, 1)"),
                     {password::hash(QString::fromUtf8(kBranchUserPassword))});
        set->execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
    }

    static void TearDownTestSuite()
    {
        mdlMain::endSession();
        s_server.reset();
        s_files.reset();
        if (s_passFile.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", s_passFile);
    }

    // The set as `role` names it over the network, checking the server against `authority`.
    static QString verified(const QString& role, const QString& authority)
    {
        return s_server->setOverNetwork(role) + QStringLiteral("?sslmode=verify-full&sslrootcert=")
               + QString::fromLatin1(QUrl::toPercentEncoding(authority));
    }

    // The log-in window, as the operator fills it in, with the user's password, and presses OK.
    bool logIn(frmLogin& w, const QString& set, const QString& user)
    {
        w.txt(0)->setText(set);
        w.txt(1)->setText(user);
        w.txt(2)->setText(QString::fromUtf8(user == QStringLiteral("分店") ? kBranchUserPassword : kAdminPassword));
        w.cmdXPOK_Click();
        return w.loggedIn();
    }

    // Every settings file the program may have written.
    QString settingsWritten() const
    {
        QString text;
        for (const QString& root : {folder(), settings::SettingsStore::folder()}) {
            QDirIterator it(root, {QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly))
                    text += QString::fromUtf8(file.readAll());
            }
        }
        return text;
    }

    static inline std::unique_ptr<OwnServer> s_server;
    static inline std::unique_ptr<QTemporaryDir> s_files;
    static inline QByteArray s_passFile;
    static inline int s_port = 0;
};

// A password written in the set's name opens the set for this run, and is nowhere to be seen:
// not in the settings file, the log-in window, its messages or the main window's status bar.
TEST_F(BranchServerTest, APasswordWrittenInTheSetsNameIsNeverStoredShownOrTold)
{
    const QString kept = verified(QStringLiteral("clerk"), s_server->authority());
    const QString clerk = QStringLiteral("clerk:%1@").arg(QLatin1String(kClerkPassword));
    const QString wrong = QStringLiteral("wr0ng-pw");
    const auto withPassword = [&](const QString& password) {
        return QString(kept).replace(QStringLiteral("clerk@"), QStringLiteral("clerk:%1@").arg(password));
    };
    const auto nowhere = [&](const frmLogin& w, const QString& secret, const char* step) {
        EXPECT_FALSE(w.txt(0)->text().contains(secret)) << step;
        EXPECT_FALSE(settingsWritten().contains(secret)) << step;
        for (const QString& m : prompts.messages())
            EXPECT_FALSE(m.contains(secret)) << step << ": " << m.toStdString();
    };

    {
        // The refused password is not kept: the operator is told it was refused, is asked for
        // one, and turns it down.
        prompts.onDialog(QStringLiteral("frmServerPassword"), [](QDialog&) { return int(QDialog::Rejected); });
        frmLogin w;
        EXPECT_FALSE(logIn(w, withPassword(wrong), QStringLiteral("管理员")));
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.unexpected().isEmpty());
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("无法打开服务器上的账套：%1\n数据库服务器拒绝了数据库用户或密码。").arg(kept)))
            << prompts.lastMessage().toStdString();
        EXPECT_EQ(w.txt(0)->text(), kept);
        nowhere(w, wrong, "a wrong password");
    }
    prompts.clear();
    {
        // As an option of the URI; the set opens, the operator's name is what fails.
        frmLogin w;
        const QString asOption = kept + QStringLiteral("&password=") + QLatin1String(kClerkPassword);
        EXPECT_FALSE(logIn(w, asOption, QStringLiteral("无名氏")));
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("无名氏用户名不存在！")});
        nowhere(w, QString::fromLatin1(kClerkPassword), "the password as an option");
    }
    prompts.clear();
    {
        frmLogin w;
        ASSERT_TRUE(logIn(w, withPassword(QString::fromLatin1(kClerkPassword)), QStringLiteral("管理员")))
            << prompts.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.newSession().stockFile(), kept);
        nowhere(w, clerk, "logged in");
        publishSession(w.newSession());
    }
    EXPECT_EQ(mainWindow().stb1()->panelText(2), QStringLiteral("账套文件：") + kept);

    // The next log-in of this run finds the name without the password in the settings file and
    // still opens the set, with the password kept in memory.
    prompts.clear();
    frmLogin again;
    EXPECT_EQ(again.txt(0)->text(), kept);
    EXPECT_TRUE(logIn(again, again.txt(0)->text(), QStringLiteral("管理员"))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_FALSE(settingsWritten().contains(clerk));
}

// A settings file that an earlier run wrote with the password in it loses it at the next start.
TEST_F(BranchServerTest, ANameStoredWithItsPasswordIsWrittenAgainWithoutIt)
{
    const QString kept = verified(QStringLiteral("clerk"), s_server->authority());
    mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("StockDBName"),
                     QString(kept).replace(QStringLiteral("clerk@"), QStringLiteral("clerk:%1@").arg(QLatin1String(kClerkPassword))));
    frmLogin w;
    EXPECT_EQ(w.txt(0)->text(), kept);
    EXPECT_FALSE(settingsWritten().contains(QLatin1String(kClerkPassword)));
    EXPECT_TRUE(logIn(w, w.txt(0)->text(), QStringLiteral("管理员"))) << prompts.lastMessage().toStdString();
}

// A password the server refuses is not kept: the operator is asked again, and told why.
TEST_F(BranchServerTest, AWrongPasswordTypedIsAskedForAgain)
{
    const QString password = QStringLiteral("Ty9-secret");
    s_server->addRole(QStringLiteral("typist"), password);
    const QString set = verified(QStringLiteral("typist"), s_server->authority());
    QStringList asked;
    for (const QString& typed : {QStringLiteral("wr0ng"), QStringLiteral("wr0ng-again"), password})
        prompts.onDialog(QStringLiteral("frmServerPassword"), [&asked, typed](QDialog& d) {
            auto& dialog = static_cast<frmServerPassword&>(d);
            asked << dialog.findChild<QLabel*>()->text().section(QLatin1Char('\n'), 0, 0);
            dialog.passwordBox()->setText(typed);
            return int(QDialog::Accepted);
        });
    frmLogin w;
    ASSERT_TRUE(logIn(w, set, QStringLiteral("管理员"))) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("数据库服务器要求输入数据库用户的密码："),
                                  QStringLiteral("数据库服务器拒绝了刚才的密码，请重新输入数据库用户的密码："),
                                  QStringLiteral("数据库服务器拒绝了刚才的密码，请重新输入数据库用户的密码：")}));
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('|')).toStdString();
}

// A password kept in the password file that the server no longer takes (changed since) is
// asked for, as a typed one the server refused is.
TEST_F(BranchServerTest, AStalePasswordInThePasswordFileIsAskedFor)
{
    const QString password = QStringLiteral("St4le-new");
    s_server->addRole(QStringLiteral("stale"), password);
    QFile file(s_files->filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("127.0.0.1:%1:*:stale:St4le-old\n").arg(s_port).toUtf8());
    file.close();
    const QString set = verified(QStringLiteral("stale"), s_server->authority());
    int asked = 0;
    prompts.onDialog(QStringLiteral("frmServerPassword"), [&asked, password](QDialog& d) {
        ++asked;
        static_cast<frmServerPassword&>(d).passwordBox()->setText(password);
        return int(QDialog::Accepted);
    });
    frmLogin w;
    EXPECT_TRUE(logIn(w, set, QStringLiteral("管理员"))) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('|')).toStdString();
}

// Every role may change its own password: one clerk of a role several share changes it at psql,
// and the next clerk's log-in, its password in the password file now refused, is told, beside a
// mistyped password, that someone with the role may have changed it, and what the administrator
// runs to set it again and to give each clerk a role of their own.
TEST_F(BranchServerTest, APasswordChangedByOneClerkOfASharedRoleIsToldWithItsRepair)
{
    const QString password = QStringLiteral("Sh4red-pw");
    s_server->addRole(QStringLiteral("shared"), password);
    QFile file(s_files->filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("127.0.0.1:%1:*:shared:%2\n").arg(s_port).arg(password).toUtf8());
    file.close();
    const QString set = verified(QStringLiteral("shared"), s_server->authority());
    {
        const db::ConnectionPtr psql = db::Connection::open(set);
        ASSERT_TRUE(psql);
        psql->execute(QStringLiteral("ALTER ROLE shared PASSWORD 'taken-0ver'"));
    }
    prompts.onDialog(QStringLiteral("frmServerPassword"), [](QDialog&) { return int(QDialog::Rejected); });
    frmLogin w;
    EXPECT_FALSE(logIn(w, set, QStringLiteral("管理员")));
    const QString told = prompts.lastMessage();
    EXPECT_TRUE(told.contains(QStringLiteral("数据库服务器拒绝了数据库用户或密码。"))) << told.toStdString();
    for (const QString& repair : {QStringLiteral("其中一人改了密码"), QStringLiteral("ALTER ROLE \"shared\" PASSWORD '新密码'"),
                                  QStringLiteral("GRANT \"shared\" TO 职员名")})
        EXPECT_TRUE(told.contains(repair)) << told.toStdString();
}

// A "/", "@", "?" or "&" left as it stands in a password written in the set's name would make
// libpq read part of it as the server, the database or another option: the password is not
// used, stored or shown, and the operator is told how to write it.
TEST_F(BranchServerTest, APasswordWithAnUnescapedSlashAtQuestionMarkOrAmpersandIsNeitherUsedStoredNorShown)
{
    const struct {
        const char* role;
        const char* password;
        const char* written;   // as written in the set's name (%1), and as it should be (%2)
        QStringList secrets;   // parts of the password
    } cases[] = {
        {"slasher", "p/ss@x", "slasher:%1@", {QStringLiteral("p/ss"), QStringLiteral("ss@x"), QStringLiteral("ss%40x")}},
        {"asker", "ab?cd/ef", "asker:%1@", {QStringLiteral("ab?cd"), QStringLiteral("cd/ef"), QStringLiteral("cd%2Fef")}},
        {"atter", "Ab@12?xy", "atter:%1@", {QStringLiteral("Ab@12"), QStringLiteral("12?xy"), QStringLiteral("12%3Fxy")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const QString role = QString::fromUtf8(c.role);
        s_server->addRole(role, QString::fromUtf8(c.password));
        const QString kept = verified(role, s_server->authority());
        const auto written = [&](const QString& as) {
            return QString(kept).replace(role + QLatin1Char('@'), QString::fromUtf8(c.written).arg(as));
        };
        {
            prompts.clear();
            frmLogin w;
            EXPECT_FALSE(logIn(w, written(QString::fromUtf8(c.password)), QStringLiteral("管理员")));
            ASSERT_EQ(prompts.messages().size(), 1);
            EXPECT_TRUE(prompts.lastMessage().startsWith(
                QStringLiteral("账套名称中写的密码含有“/”、“@”、“?”或“&”，数据库连接会把其中一部分当作服务器名、数据库名或别的选项。"
                               "这个密码没有使用，已从账套名称中去掉，不会被保存：\n") + kept + QStringLiteral("\n请在密码中把“/”写成 %2F")))
                << prompts.lastMessage().toStdString();
            EXPECT_EQ(w.txt(0)->text(), kept);
            for (const QString& secret : c.secrets)
                EXPECT_FALSE(settingsWritten().contains(secret) || w.txt(0)->text().contains(secret)
                             || prompts.lastMessage().contains(secret)) << secret.toStdString();
        }
        prompts.clear();
        frmLogin w;
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(c.password)));
        EXPECT_TRUE(logIn(w, written(encoded), QStringLiteral("管理员"))) << prompts.lastMessage().toStdString();
        EXPECT_EQ(w.txt(0)->text(), kept);
    }
    // Written as an option, a password's "&" starts what libpq reads as another option.
    s_server->addRole(QStringLiteral("amper"), QStringLiteral("Am&p=x10"));
    const QString kept = verified(QStringLiteral("amper"), s_server->authority());
    prompts.clear();
    frmLogin w;
    EXPECT_FALSE(logIn(w, kept + QStringLiteral("&password=Am&p=x10"), QStringLiteral("管理员")));
    EXPECT_EQ(w.txt(0)->text(), kept);
    for (const QString& secret : {QStringLiteral("Am&p"), QStringLiteral("p=x10")})
        EXPECT_FALSE(settingsWritten().contains(secret) || w.txt(0)->text().contains(secret)
                     || prompts.messages().join(QLatin1Char('\n')).contains(secret)) << secret.toStdString();
}

// The copy a carry-forward keeps in a new database is named at its end the way the set is
// kept, without the password; the password kept for the set opens the copy as well.
TEST_F(BranchServerTest, TheCarryForwardCopysNameCarriesNoPassword)
{
    const QString password = QStringLiteral("Kp9-secret");
    s_server->addRole(QStringLiteral("keeper"), password);
    // The copy's database is the keeper's own, and its owner logs in with the roles the server's
    // administrator gives an owner.
    s_server->administer(QStringLiteral("ALTER ROLE keeper CREATEDB"));
    s_server->administer(QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO keeper"));
    const QString kept = verified(QStringLiteral("keeper"), s_server->authority());
    {
        frmLogin w;
        ASSERT_TRUE(logIn(w, QString(kept).replace(QStringLiteral("keeper@"), QStringLiteral("keeper:%1@").arg(password)),
                          QStringLiteral("管理员")))
            << prompts.messages().join(QLatin1Char('\n')).toStdString();
        publishSession(w.newSession());
    }
    const AccountSetFiles::Result copied = DatabaseCopy::make(session().stockFile(), QStringLiteral("branch_2024backup"));
    ASSERT_TRUE(copied.ok) << copied.message.toStdString();
    const QString copy = QString(kept).replace(QStringLiteral("/branch?"), QStringLiteral("/branch_2024backup?"));
    EXPECT_EQ(copied.message, QStringLiteral("结转前的完整账套已复制到服务器上的数据库“branch_2024backup”。要查看以前的数据，请在登录时输入账套：\n")
                                  + copy);
    prompts.clear();
    frmLogin w;
    EXPECT_TRUE(logIn(w, copy, QStringLiteral("管理员"))) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(settingsWritten().contains(password));
}

// A backup restored onto a database whose role the password file does not know: the operator
// is asked for its password before the backup is read, as at the log-in; turned down, nothing
// is done and the message says why; a wrong one is asked for again.
TEST_F(BranchServerTest, ARestoreOntoAServerAsksForTheDatabasePassword)
{
    const QString password = QStringLiteral("Rs7-secret");
    s_server->administer(QStringLiteral("CREATE ROLE restorer LOGIN NOSUPERUSER PASSWORD '%1'").arg(password));
    s_server->administer(QStringLiteral("CREATE DATABASE restored OWNER restorer"));
    const QString target = QString(verified(QStringLiteral("restorer"), s_server->authority()))
                               .replace(QStringLiteral("/branch?"), QStringLiteral("/restored?"));
    const QString question = QStringLiteral("恢复将用备份文件的内容替换服务器上数据库“restored”中的全部内容（其中原有的账套数据都将删除）。是否继续?");
    frmBackupRestore1 dialog;
    dialog.txt0()->box()->setText(testing_support::builtTemplatePath());
    dialog.txt1()->box()->setText(target);

    int asked = 0;
    prompts.onDialog(QStringLiteral("frmServerPassword"), [&asked](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    });
    dialog.cmdXPClose_Click();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("恢复未完成，服务器上的账套未作更改。无法打开服务器上的账套：")))
        << prompts.lastMessage().toStdString();
    EXPECT_TRUE(dialog.restoredFile().isEmpty());

    prompts.clear();
    QStringList typed{QStringLiteral("wr0ng"), password};
    for (const QString& each : typed)
        prompts.onDialog(QStringLiteral("frmServerPassword"), [&asked, each](QDialog& d) {
            ++asked;
            static_cast<frmServerPassword&>(d).passwordBox()->setText(each);
            return int(QDialog::Accepted);
        });
    prompts.answer(ui::Answer::Yes);
    dialog.cmdXPClose_Click();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(prompts.messages(), (QStringList{question, QStringLiteral("数据恢复成功！")}));
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.restoredFile(), target);
    EXPECT_EQ(db::Connection::open(target)->scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt(),
              db::Connection::open(testing_support::builtTemplatePath())->scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt());
}

// A branch logs in with its password from ~/.pgpass (here PGPASSFILE) over a connection whose
// server is checked against the shop's authority, and saves: its session is encrypted, as the
// role it named, and what it saved is there for its next log-in.
TEST_F(BranchServerTest, ABranchLogsInAndSavesOverVerifiedTls)
{
    const QString set = verified(QStringLiteral("branch"), s_server->authority());
    {
        frmLogin w;
        ASSERT_TRUE(logIn(w, set, QStringLiteral("分店"))) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        publishSession(w.newSession());
    }
    frmChangePassword change;
    change.txt(0)->setText(QString::fromUtf8(kBranchUserPassword));
    change.txt(1)->setText(QStringLiteral("分店-1"));
    change.txt(2)->setText(QStringLiteral("分店-1"));
    change.cmdXPOK_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("密码修改成功！")});

    const db::ConnectionPtr branch = db::Connection::open(set);
    ASSERT_TRUE(branch);
    const db::Recordset session = branch->query(
        QStringLiteral("SELECT s.ssl::int, current_user FROM pg_stat_ssl AS s WHERE s.pid = pg_backend_pid()"));
    EXPECT_EQ(session.rows().value(0).value(0).toInt(), 1);
    EXPECT_EQ(session.rows().value(0).value(1).toString(), QStringLiteral("branch"));
    EXPECT_EQ(LoginCheck::run(set, QStringLiteral("分店"), QString(), Session(), QDate::currentDate()).message,
              QStringLiteral("密码不正确！"));
    EXPECT_TRUE(LoginCheck::run(set, QStringLiteral("分店"), QStringLiteral("分店-1"), Session(), QDate::currentDate()).ok);
}

// What stands between a branch and a server it cannot trust is told for what it is, naming the
// authority's file the server was held against, never as a wrong server name or port.
TEST_F(BranchServerTest, RefusedTlsSaysWhatIsWrong)
{
    const QTemporaryDir elsewhere;
    const testing_support::CertificateAuthority stranger(elsewhere.path(), QStringLiteral("OtherCA"));
    const QString missing = elsewhere.filePath(QStringLiteral("none.crt"));
    const QString misnamed = QStringLiteral("postgresql://branch@db.shop.example:%1/branch?hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert=")
                                 .arg(s_port)
                             + QString::fromLatin1(QUrl::toPercentEncoding(s_server->authority()));
    struct Case {
        const char* what;
        QString set;
        QString reason;
    };
    const Case cases[] = {
        {"another authority", verified(QStringLiteral("branch"), stranger.certificate()),
         QStringLiteral("数据库服务器的证书不是证书文件“%1”中的证书机构签发的，连接已拒绝（连到的可能不是贵公司的服务器）。"
                        "请向数据库管理员要服务器的证书机构证书，并检查 sslrootcert= 指向的是它。")
             .arg(stranger.certificate())},
        {"no authority's file", verified(QStringLiteral("branch"), missing),
         QStringLiteral("证书机构的证书文件“%1”不存在或无法读取，无法核对数据库服务器的证书。"
                        "请向数据库管理员要服务器的证书机构证书，放在这个位置，或在账套名称中用 sslrootcert= 指向它。")
             .arg(missing)},
        {"a name the certificate does not carry", misnamed,
         QStringLiteral("数据库服务器证书上的名称与账套名称中的服务器名不符，连接已拒绝。"
                        "请按证书上的名称填写服务器名，或请数据库管理员检查服务器的证书。")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        frmLogin w;
        EXPECT_FALSE(logIn(w, c.set, QStringLiteral("分店"))) << c.what;
        ASSERT_EQ(prompts.messages().size(), 1) << c.what;
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("无法打开服务器上的账套：%1\n%2\n（数据库信息：").arg(c.set, c.reason)))
            << c.what << ": " << prompts.lastMessage().toStdString();
    }
}

// A name that asks for TLS of a server that offers none says so; the server is not called
// unreachable.
TEST_F(BranchServerTest, AServerWithoutTlsIsToldWhenTheNameAsksForIt)
{
    OwnServer plain(QStringLiteral("plain"), OwnServer::freePort());
    const QString set = plain.setOverNetwork() + QStringLiteral("?sslmode=require");
    frmLogin w;
    EXPECT_FALSE(logIn(w, set, QStringLiteral("管理员")));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(
        QStringLiteral("无法打开服务器上的账套：%1\n数据库服务器不提供加密连接（TLS），而账套的名称要求加密连接（sslmode）。"
                       "请数据库管理员在服务器上开启 TLS；经过互联网连接时不要改用不加密的连接。\n（数据库信息：")
            .arg(set)))
        << prompts.lastMessage().toStdString();
}

} // namespace
