#include "billframe/JournalProfile.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/frmMainBillFind.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/SearchCombo.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// A clerk types a date into a bill window and presses Enter: the date is taken and the focus
// goes on to the next box, as Enter does in the window's other boxes.
class BillDatesByEnterTest : public BillFixture {
protected:
    // A window shown and active, its date boxes in the order the clerk fills them, and the box
    // Enter leads to from the last of them.
    struct Window {
        std::unique_ptr<QDialog> dialog;
        QList<ui::DatePicker*> dates;
        QWidget* next = nullptr;
    };
    static void showActive(QDialog& dialog)
    {
        dialog.resize(1100, 700);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    static bool hasFocus(const QWidget* box)
    {
        const QWidget* focused = QApplication::focusWidget();
        return focused && (focused == box || box->isAncestorOf(focused));
    }
    JournalProfile profile;
};

TEST_F(BillDatesByEnterTest, EnterAfterATypedDateMovesOnToTheNextBox)
{
    const struct {
        const char* window;
        std::function<Window()> open;
    } windows[] = {
        {"bill query",
         [&] {
             auto find = std::make_unique<frmMainBillFind>(state, profile);
             Window w{nullptr, {find->dtp[0], find->dtp[1]}, find->txt.value(0)};
             w.dialog = std::move(find);
             return w;
         }},
        {"bill editor",
         [&] {
             auto editor = std::make_unique<frmMainBill>(state);
             Window w{nullptr, {editor->thdate}, editor->td[2]->lineEdit()};
             w.dialog = std::move(editor);
             return w;
         }},
    };
    const QStringList typed = {QStringLiteral("20240305"), QStringLiteral("20240406")};
    for (const auto& each : windows) {
        SCOPED_TRACE(each.window);
        prompts.clear();
        Window w = each.open();
        ASSERT_TRUE(w.next);
        showActive(*w.dialog);
        w.dates.first()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < w.dates.size(); ++i) {
            ui::DatePicker* date = w.dates.at(i);
            ASSERT_TRUE(hasFocus(date)) << "Enter did not lead to date box " << i;
            typeText(QApplication::focusWidget(), typed.at(i));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(date->date(), QDate::fromString(typed.at(i), QStringLiteral("yyyyMMdd")));
        }
        EXPECT_EQ(QApplication::focusWidget(), w.next);
        EXPECT_TRUE(w.dialog->isVisible());
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
