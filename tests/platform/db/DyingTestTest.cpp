// A test process that dies midway (an abort, a crash, a kill at the test runner's time limit)
// leaves nothing running: its own servers stop and go, its children end, stopped ones too. And
// a later process with the same process id makes its sets and roles on the shared server
// beside the leftovers of the dead one.
#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OwnServer.h"
#include "tests/support/ServerRole.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>

namespace {

using testing_support::OtherProgram;
using testing_support::OwnServer;

// Where the dying process writes what it started, one line each; and how it dies.
constexpr char kReportTo[] = "PELVAN_DYING_REPORT";
constexpr char kDeath[] = "PELVAN_DYING_DEATH";

void report(const QByteArray& line)
{
    QFile file(qEnvironmentVariable(kReportTo));
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

[[noreturn]] void die()
{
    const QByteArray death = qgetenv(kDeath);
    if (death == "kill")
        ::raise(SIGKILL);
    if (death == "crash")
        ::raise(SIGSEGV);
    std::abort();
}

bool dying()
{
    return !qEnvironmentVariableIsEmpty(kReportTo);
}

// Whether the process `pid` still runs: a zombie no longer does.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

bool endsWithin(qint64 pid, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (running(pid) && waited.elapsed() < ms)
        QThread::msleep(50);
    return !running(pid);
}

// Runs the test `name` of this program in a process of its own that dies by `death`; returns
// the lines it reported. `prefix` goes before the program (a command that runs it).
QList<QByteArray> runDying(const QString& name, const QByteArray& death, const QStringList& prefix = {})
{
    QTemporaryDir folder;
    const QString reportFile = folder.filePath(QStringLiteral("started"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kReportTo), reportFile);
    environment.insert(QString::fromLatin1(kDeath), QString::fromLatin1(death));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList program{QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=DyingTestTest*.DISABLED_") + name};
    const QStringList command = prefix + program;
    process.start(command.first(), command.mid(1));
    EXPECT_TRUE(process.waitForFinished(120000));
    QFile file(reportFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The part that runs in the dying process: a server of its own and a stopped child, then death.
TEST(DyingTestTest, DISABLED_DiesWithItsServerAndAStoppedChild)
{
    if (!dying())
        GTEST_SKIP() << "runs in a process the test below starts";
    // Left to the end of the process, as a failing test leaves them.
    auto* server = new OwnServer(QStringLiteral("dying"));
    auto* child = new OtherProgram([](const OtherProgram::Say& say) { say(QByteArray::number(::getpid())); });
    const QString data = QDir(db::SetName::partsOf(server->set()).host).filePath(QStringLiteral("data/postmaster.pid"));
    QFile postmaster(data);
    ASSERT_TRUE(postmaster.open(QIODevice::ReadOnly));
    report(postmaster.readLine().trimmed());
    report(db::SetName::partsOf(server->set()).host.toUtf8());
    report(child->next());
    child->stop();
    die();
}

TEST(DyingTestTest, AServerAndAStoppedChildEndWithTheTestHoweverItEnds)
{
    if (!OwnServer::serverPass())
        GTEST_SKIP() << "runs in the server pass";
    for (const QByteArray death : {"abort", "kill", "crash"}) {
        SCOPED_TRACE(death.constData());
        const QList<QByteArray> started = runDying(QStringLiteral("DiesWithItsServerAndAStoppedChild"), death);
        ASSERT_EQ(started.size(), 3);
        EXPECT_TRUE(endsWithin(started[0].toLongLong(), 30000)) << "the server runs on";
        EXPECT_TRUE(endsWithin(started[2].toLongLong(), 5000)) << "the stopped child stays";
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo::exists(QString::fromUtf8(started[1])) && waited.elapsed() < 10000)
            QThread::msleep(50);
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(started[1]))) << "the server's folder stays";
    }
}

// Makes a set and a role on the shared server, reports their names, and dies before it drops them.
class DyingTestTestOnSharedServer : public testing_support::AccountSetFixture {};

TEST_F(DyingTestTestOnSharedServer, DISABLED_DiesHavingMadeASetAndARole)
{
    if (!dying() || !onServer())
        GTEST_SKIP() << "runs in a process the test below starts";
    auto* role = new testing_support::ServerRole();
    report(db::SetName::databaseOf(setPath()).toUtf8());
    report(role->name().toUtf8());
    die();
}

TEST_F(DyingTestTestOnSharedServer, ALaterProcessOfTheSameIdMakesItsOwnBesideTheLeftovers)
{
    if (!onServer())
        GTEST_SKIP() << "works on the shared server";
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // In a process-id space of its own, the test program is the shell's first child each time.
    const QStringList samePid{unshare, QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("sh"),
                              QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; true")};
    if (unshare.isEmpty() || QProcess::execute(unshare, {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "this machine cannot give a process a process-id space of its own";
    QList<QByteArray> made;
    for (int run = 0; run < 2; ++run)
        made += runDying(QStringLiteral("DiesHavingMadeASetAndARole"), "abort", samePid);
    for (int i = 0; i + 1 < made.size(); i += 2) {
        testing_support::serverAdministrator().executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(made[i])));
        testing_support::serverAdministrator().executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(QString::fromUtf8(made[i + 1])));
    }
    ASSERT_EQ(made.size(), 4) << "the second process could not make its set or its role";
    EXPECT_NE(made[0], made[2]);
    EXPECT_NE(made[1], made[3]);
}

} // namespace
