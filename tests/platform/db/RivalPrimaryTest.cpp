// A primary with a streaming standby; the standby is promoted and the old primary started again
// by mistake. A program that has never seen the set (a new computer, a wiped data folder), whose
// set's name lists both servers, logs in on neither, whichever it lists first, and is told which
// two servers both take writes; once the administrator has stopped the old one, it works on the
// new one. One server named twice, by two names, is no pair of primaries.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingClerks.h"
#include "tests/support/StandbyServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testing_support::OwnServer;
using testing_support::SavingClerks;
using testing_support::StandbyServer;

const QString kDatabase = QStringLiteral("rivals");

QString listing(int first, int second)
{
    return QStringLiteral("postgresql://clerk@127.0.0.1:%1,127.0.0.1:%2/%3?target_session_attrs=read-write").arg(first).arg(second).arg(kDatabase);
}

QString place(int port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// The log-in's opening of the set: its table is looked for first.
db::ConnectionPtr logIn(const QString& set, QString* why)
{
    return db::Connection::open(set, why, db::Connection::OpenMode::ExistingFile, QStringLiteral("tblSystemInfo"));
}

TEST(RivalPrimaryTest, AProgramThatNeverSawTheSetLogsInOnNeitherOfTwoPrimaries)
{
    if (!OwnServer::serverPass())
        GTEST_SKIP() << "runs in the server pass";
    const int primaryPort = OwnServer::freePort();
    OwnServer primary(kDatabase, primaryPort);
    const SavingClerks clerksRole(primary);
    const int standbyPort = OwnServer::freePort();
    StandbyServer standby(primary, primaryPort, standbyPort);
    const QTemporaryDir computer;
    const QByteArray own = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", computer.path().toUtf8());

    // While the standby streams from it, the primary is the one.
    QString why;
    EXPECT_TRUE(logIn(listing(primaryPort, standbyPort), &why)) << why.toStdString();
    EXPECT_TRUE(logIn(listing(standbyPort, primaryPort), &why)) << why.toStdString();

    primary.killPostmaster();
    standby.promote();
    for (int attempt = 0;; ++attempt) {
        try {
            primary.resume();
            break;
        } catch (const std::runtime_error&) {
            // Its sessions outlive the killed process a moment.
            ASSERT_LT(attempt, 50) << "the old primary did not start again";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    // The computer has seen nothing of the set since the standby took over.
    const QTemporaryDir fresh;
    qputenv("XDG_DATA_HOME", fresh.path().toUtf8());
    for (const QString& set : {listing(primaryPort, standbyPort), listing(standbyPort, primaryPort)}) {
        why.clear();
        EXPECT_FALSE(logIn(set, &why)) << set.toStdString();
        EXPECT_TRUE(why.contains(place(primaryPort)) && why.contains(place(standbyPort)) && why.contains(QStringLiteral("两台都在接受写入")))
            << why.toStdString();
        // Nor does work on a connection of its own write there.
        const db::ConnectionPtr apart = db::Connection::open(set, &why);
        ASSERT_TRUE(apart) << why.toStdString();
        EXPECT_THROW(apart->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)")), db::DbError);
    }

    // Nothing was written on either; the administrator stops the old primary, and the program
    // works on the new one.
    for (const int port : {primaryPort, standbyPort}) {
        const db::ConnectionPtr c = db::Connection::open(QStringLiteral("postgresql://clerk@127.0.0.1:%1/%2").arg(port).arg(kDatabase));
        EXPECT_EQ(c ? c->scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt() : -1, 0) << port;
    }
    primary.crash();
    const db::ConnectionPtr settled = logIn(listing(primaryPort, standbyPort), &why);
    ASSERT_TRUE(settled) << why.toStdString();
    settled->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)"));
    EXPECT_EQ(settled->scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt(), 1);
    // One server named twice is one primary.
    const QString twice = QStringLiteral("postgresql://clerk@127.0.0.1:%1,localhost:%1/%2?target_session_attrs=read-write").arg(standbyPort).arg(kDatabase);
    EXPECT_TRUE(logIn(twice, &why)) << why.toStdString();
    qputenv("XDG_DATA_HOME", own);
}

} // namespace
