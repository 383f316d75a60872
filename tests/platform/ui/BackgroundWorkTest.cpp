#include "platform/ui/prompts/BackgroundWork.h"

#include <QDir>
#include <QEventLoop>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// The system's number of the thread a piece of work ran on, once it has ended (a thread
// object's address may be taken again by the next thread's).
pid_t threadOfWork()
{
    pid_t ran = 0;
    ui::BackgroundWork work([&ran] { ran = gettid(); });
    work.start();
    work.wait();
    return ran;
}

// The process's threads, by the system's numbers.
QSet<pid_t> processThreads()
{
    QSet<pid_t> threads;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        threads.insert(pid_t(name.toInt()));
    return threads;
}

// However many threads earlier work left kept (one, or more where work ran side by side), work
// after work runs on one of them and starts none.
TEST(BackgroundWorkTest, workRunsOffTheCallersThreadAndWorkAfterItOnAThreadAlreadyThere)
{
    const pid_t first = threadOfWork();
    ASSERT_NE(first, 0);
    EXPECT_NE(first, gettid());
    const QSet<pid_t> kept = processThreads();
    // A new thread for each piece of work would be given a heap of its own each time.
    for (int i = 0; i < 20; ++i) {
        const pid_t ran = threadOfWork();
        EXPECT_NE(ran, gettid()) << i;
        EXPECT_TRUE(kept.contains(ran)) << i << ": work ran on a thread started for it";
    }
    EXPECT_TRUE(processThreads().subtract(kept).isEmpty()) << "a thread was started for the work";
}

TEST(BackgroundWorkTest, workStartedWhileOtherWorkRunsRunsBesideIt)
{
    std::atomic_bool release{false};
    std::atomic_bool secondRan{false};
    ui::BackgroundWork first([&] {
        while (!release)
            QThread::msleep(5);
    });
    first.start();
    ui::BackgroundWork second([&] { secondRan = true; });
    second.start();
    second.wait();
    EXPECT_TRUE(secondRan) << "the second waited behind the first";
    release = true;
}

TEST(BackgroundWorkTest, theEndIsSentToTheWindowsThreadAndWaitedForOnTheWayOut)
{
    std::atomic_bool ended{false};
    QEventLoop loop;
    auto work = std::make_unique<ui::BackgroundWork>([&] {
        QThread::msleep(100);
        ended = true;
    });
    bool seenEnded = false;
    QObject::connect(work.get(), &ui::BackgroundWork::finished, &loop, [&] {
        seenEnded = ended;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    work->start();
    loop.exec();
    EXPECT_TRUE(seenEnded);

    std::atomic_bool slowEnded{false};
    {
        ui::BackgroundWork slow([&] {
            QThread::msleep(200);
            slowEnded = true;
        });
        slow.start();
    }
    EXPECT_TRUE(slowEnded) << "the work was left running when its owner went";

    ui::BackgroundWork never([] {});
    never.wait();   // returns at once
}

TEST(BackgroundWorkTest, whatTheWorkThrewIsThrownAgainToItsOwnerAndTheThreadServesOn)
{
    ui::BackgroundWork failing([] { throw std::runtime_error("磁盘已满"); });
    failing.start();
    try {
        failing.wait();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "磁盘已满");
    }
    EXPECT_NE(threadOfWork(), 0);
}

} // namespace
