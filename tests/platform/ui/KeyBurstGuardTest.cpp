// A barcode scanner types its digits and Enter into whatever is in front. A question that
// opened meanwhile keeps them out: only a key pressed as a person presses one answers it.
#include "platform/ui/prompts/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QWidget* keyTarget()
{
    QWidget* box = QApplication::activeModalWidget();
    return box && box->focusWidget() ? box->focusWidget() : box;
}

// Asks "确定要删除吗?" (是 the default button) and, once the box shows, runs `keys` on it.
ui::Answer askWhile(const std::function<void()>& keys)
{
    ui::QtPrompts prompts;
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        keys();
        // Whatever the keys did, the box goes away in the end.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Cancel);
    });
    return prompts.message(QStringLiteral("确定要删除吗?"), QStringLiteral("盘点单"), ui::Icon::Question, ui::Buttons::YesNo);
}

void scan(const QString& barcode)
{
    QTest::keyClicks(keyTarget(), barcode);
    QTest::keyClick(keyTarget(), Qt::Key_Return);
}

TEST(KeyBurstGuardTest, AScanDoesNotAnswerABoxAndAPersonsEnterDoes)
{
    // A scan that starts as the box opens, and one a while later: neither answers.
    EXPECT_EQ(askWhile([] { scan(QStringLiteral("6901234567892")); }), ui::Answer::Cancel);
    EXPECT_EQ(askWhile([] {
                  QTest::qWait(200);
                  scan(QStringLiteral("6901234567892"));
              }),
              ui::Answer::Cancel);
    // Enter pressed by a person who read the box, even after a scan went by.
    EXPECT_EQ(askWhile([] {
                  QTest::qWait(200);
                  scan(QStringLiteral("SHOP-14"));
                  QTest::qWait(200);
                  QTest::keyClick(keyTarget(), Qt::Key_Return);
              }),
              ui::Answer::Yes);
    EXPECT_EQ(askWhile([] {
                  QTest::qWait(200);
                  QTest::keyClick(keyTarget(), Qt::Key_Escape);
              }),
              ui::Answer::No);
}

} // namespace
