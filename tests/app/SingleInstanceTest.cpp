/*
 * Checks that a lock file admits one holder at a time, and that a lock left by a process that no
 * longer runs does not block the next start.
 */
#include "app/login/SingleInstance.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, SecondInstanceIsRefusedWhileTheFirstRuns)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("Pelvan.lock"));
    SingleInstance first(lock);
    ASSERT_TRUE(first.tryAcquire());
    // The first holder stays in scope here, so its lock is still held when the second one tries.
    SingleInstance second(lock);
    EXPECT_FALSE(second.tryAcquire());
}

TEST(SingleInstance, LockOfACrashedInstanceDoesNotStick)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("Pelvan.lock"));
    // The lock file a crashed process leaves: its process id no longer runs.
    QFile stale(lock);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("999999\nPelvan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance next(lock);
    EXPECT_TRUE(next.tryAcquire());
}

} // namespace
