#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/prompts/WaitDialog.h"
#include "ShownWindow.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// How often the window's thread wakes while `wait` runs on it: a window that waits for work
// elsewhere should wake a few times a second, not at the screen's rate.
template <typename Wait>
int wakeUpsDuring(Wait&& wait)
{
    int wakeUps = 0;
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    wait();
    QObject::disconnect(counting);
    return wakeUps;
}

constexpr int kWaitMs = 1500;
// At the screen's rate 1.5 seconds are some 90 wake-ups; a few a second are some 6.
constexpr int kFewWakeUps = 20;

TEST(WaitingCostTest, busyBarOnScreenWakesTheWindowOnlyAFewTimesASecond)
{
    ShownWindow window;
    auto* bar = window.add(new ui::ProgressBar);
    bar->setBusy(true);
    ASSERT_TRUE(window.showActive());
    // QTest::qWait would wake the thread itself every few milliseconds.
    const int wakeUps = wakeUpsDuring([] {
        QEventLoop loop;
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    });
    EXPECT_LT(wakeUps, kFewWakeUps);
    EXPECT_EQ(bar->maximum(), 0) << "the bar still says it does not know the length";
}

TEST(WaitingCostTest, waitingForBackgroundWorkWakesTheWindowOnlyAFewTimesASecond)
{
    ShownWindow window;
    ASSERT_TRUE(window.showActive());
    QElapsedTimer clock;
    clock.start();
    const int wakeUps = wakeUpsDuring([&] {
        ui::WaitDialog::run(&window, QStringLiteral("正在查询，请稍候……"), [] { QThread::msleep(kWaitMs); }, [] {});
    });
    EXPECT_GE(clock.elapsed(), kWaitMs);
    EXPECT_LT(wakeUps, kFewWakeUps);
}

} // namespace
