// A message asked for while no window of the program is active still opens over the window the
// operator worked in, not unparented behind a maximised bill window.
#include "platform/ui/prompts/LastActiveWindow.h"
#include "platform/ui/prompts/QtPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The window a message box opened over, answered at once.
QWidget* parentOfMessage()
{
    QPointer<QWidget> parent;
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            parent = box->parentWidget();
            box->done(QMessageBox::Ok);
        }
    });
    ui::QtPrompts().message(QStringLiteral("日期\"2024-02-30\"不存在"), QStringLiteral("采购入库单"), ui::Icon::Warning,
                            ui::Buttons::Ok);
    return parent;
}

TEST(LastActiveWindowTest, AMessageWithNoActiveWindowOpensOverTheLastWindowWorkedIn)
{
    ui::LastActiveWindow::follow(*qApp);
    QWidget main;
    main.show();
    QWidget bill;
    auto* date = new QLineEdit(&bill);
    (new QVBoxLayout(&bill))->addWidget(date);
    bill.setWindowState(Qt::WindowMaximized);
    bill.show();
    bill.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bill));
    date->setFocus();
    EXPECT_EQ(parentOfMessage(), &bill);

    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(ui::LastActiveWindow::window(), &bill);
    EXPECT_EQ(parentOfMessage(), &bill);

    // A window closed since is no parent.
    bill.hide();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(ui::LastActiveWindow::window(), nullptr);
}

} // namespace
