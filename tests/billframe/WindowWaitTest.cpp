// The editor on a server whose network falls silent, its connection left open: the window
// waits no longer than the clerk wants. After about a second it says that it waits and offers
// 取消; its windows are painted meanwhile; 取消 gives the window back with a word of what was not
// done, and once the network is back the same window works on.
#include "platform/db/WatchedWait.h"
#include "platform/ui/prompts/WaitDialogWatcher.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/RelayedClerk.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

class WindowWaitTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "waits for a server";
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        setSession([&](Session& s) { s.connection.filePath = clerk->set(); });
        ui::WaitDialogWatcher::watchTheWindowThread();
    }

    void TearDown() override
    {
        db::WatchedWait::watchWith({});
        clerk.reset();
        BillFixture::TearDown();
    }

    // Watches the window thread while the relay holds everything back: when the wait's dialog
    // showed, what it said and how often the thread handled a timer while it showed. The dialog's 取消 is pressed half a
    // second after it shows.
    struct Watch {
        int ticksShown = 0;
        qint64 shownAfterMs = -1;
        QString text;
        QElapsedTimer clock;
    };
    void watchAndCancel(Watch& watch, QObject* owner)
    {
        watch.clock.start();
        auto* tick = new QTimer(owner);
        QObject::connect(tick, &QTimer::timeout, owner, [&watch] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("WaitDialog"))
                return;
            ++watch.ticksShown;
            if (watch.shownAfterMs < 0) {
                watch.shownAfterMs = watch.clock.elapsed();
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    watch.text += label->text();
            }
            if (watch.clock.elapsed() >= watch.shownAfterMs + 500)
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("取消") && button->isEnabled())
                        button->click();
        });
        tick->start(50);
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
};

TEST_F(WindowWaitTest, CopyingABillWhileTheServerIsSilentShowsTheWaitAndCancelGivesTheWindowBack)
{
    frmMainBill editor(state);
    typeBill(editor);
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    const QString saved = editor.txtBillNo->text();
    prompts.clear();

    Watch watch;
    watchAndCancel(watch, &editor);
    clerk->relay().hold(true);
    editor.MenuCopy_Click();
    const qint64 waited = watch.clock.elapsed();
    clerk->relay().hold(false);

    EXPECT_GE(watch.shownAfterMs, 800);
    EXPECT_LE(watch.shownAfterMs, 2000);
    EXPECT_TRUE(watch.text.contains(QStringLiteral("正在等待数据库服务器的回答"))) << watch.text.toStdString();
    // Half a second of the dialog at 20 timer rounds a second: the thread went on with its events.
    EXPECT_GE(watch.ticksShown, 6);
    // 取消 ends the wait well before the number's own limit.
    EXPECT_LT(waited, 3500);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(QStringLiteral("已按“取消”，不再等待数据库服务器的回答")))
        << prompts.messages().first().toStdString();

    // The network back, the window goes on: the next number follows the saved one.
    prompts.clear();
    prompts.answer(ui::Answer::No);
    editor.MenuNew_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("单据已经改变，是否保存？")});
    EXPECT_FALSE(editor.txtBillNo->text().isEmpty());
    EXPECT_NE(editor.txtBillNo->text(), saved);
}

} // namespace
