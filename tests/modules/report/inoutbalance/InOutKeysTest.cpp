// 收发存汇总表 worked by keys alone, as a clerk who never reaches for the mouse: the condition
// dialog confirmed by Alt+O from the goods code box, the preview and the report window closed
// by Esc. The dialog proposes dates of the set's current period, never before the set began.
#include "modules/report/CodeBox.h"
#include "modules/report/clsReport.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "platform/ui/input/DatePicker.h"
#include "tests/modules/report/inoutbalance/InOutFixture.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTest>

namespace {

class InOutKeysTest : public reporttest::InOutFixture {
protected:
    static void showActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to an open menu, else to the active window's focus, else to the window itself.
        QWidget* target = QApplication::activePopupWidget();
        if (QWidget* window = QApplication::activeWindow(); !target && window)
            target = window->focusWidget() ? window->focusWidget() : window;
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    void setPeriods(int startYear, int startPeriod, int currentYear, int currentPeriod)
    {
        Session s = session();
        s.gStartYear = startYear;
        s.gStartPeriod = startPeriod;
        s.gCurrentYear = currentYear;
        s.gCurrentPeriod = currentPeriod;
        publish(s);
    }
    // The dates the summary's dialog proposes.
    QStringList proposedDates()
    {
        QStringList dates;
        prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [&](QDialog& d) {
            auto& find = static_cast<ItemInOutDateFind&>(d);
            dates = {find.DTPicker1->isoText(), find.DTPicker2->isoText()};
            return int(QDialog::Rejected);
        });
        clsReport reports;
        reports.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(IclsReport::InOutSumDateCode));
        return dates;
    }
};

TEST_F(InOutKeysTest, TheSummaryOpensAndClosesByKeys)
{
    handWorkedBook();
    bool typedIntoCode = true;
    prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [&](QDialog& d) {
        auto& find = static_cast<ItemInOutDateFind&>(d);
        showActive(d);
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
        find.txt[0]->setFocus();
        QTest::keyClicks(find.txt[0], QStringLiteral("A01"));
        press(Qt::Key_O, Qt::AltModifier);
        typedIntoCode = find.txt[0]->text() != QStringLiteral("A01");
        return d.result();
    });
    clsReport reports;
    reports.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(IclsReport::InOutSumDateCode));
    EXPECT_FALSE(typedIntoCode) << "Alt+O is 确定, not an o in the code";
    auto* w = openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult"));
    ASSERT_NE(w, nullptr) << "Alt+O confirmed the dialog";
    EXPECT_TRUE(w->lblTip->text().contains(QStringLiteral("2026-02-01至2026-02-28"))) << w->lblTip->text().toStdString();
    showActive(*w);

    // 打印预览 is the first entry of 文件(&F); Esc closes the preview, and then the report.
    bool previewShown = false, previewClosed = false;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& d) {
        // The closing menu hands activation back to the report once the preview is up: the
        // clerk's next key goes to the preview all the same.
        showActive(d);
        QCoreApplication::processEvents();
        showActive(d);
        previewShown = true;
        press(Qt::Key_Escape);
        previewClosed = !d.isVisible();
        return d.result();
    });
    press(Qt::Key_F, Qt::AltModifier);
    press(Qt::Key_Return);
    EXPECT_TRUE(previewShown) << "Alt+F, Enter opened the preview";
    EXPECT_TRUE(previewClosed) << "Esc closed the preview";
    ASSERT_NE(openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult")), nullptr) << "the report stays";
    showActive(*w);
    press(Qt::Key_Escape);
    EXPECT_EQ(openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult")), nullptr) << "Esc closed the report";
}

// A set begun in January 2026 and in its February proposes February whole, to its last day
// whatever today is, so that no bill of the period is left out; one whose current period lies
// ahead of today (begun next month) proposes that month whole, never a day before it began; one
// with no period known proposes this month whole.
TEST_F(InOutKeysTest, TheDialogProposesTheCurrentPeriodNeverBeforeTheSetBegan)
{
    const QDate today = QDate::currentDate();
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    const struct {
        int startYear, startPeriod, currentYear, currentPeriod;
        QString begin, end;
    } cases[] = {
        {2026, 1, 2026, 2, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28")},
        {next.year(), next.month(), next.year(), next.month(), next.toString(Qt::ISODate),
         next.addMonths(1).addDays(-1).toString(Qt::ISODate)},
        {next.year(), next.month(), 0, 0, next.toString(Qt::ISODate), next.addMonths(1).addDays(-1).toString(Qt::ISODate)},
        {0, 0, 0, 0, QDate(today.year(), today.month(), 1).toString(Qt::ISODate),
         QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1).toString(Qt::ISODate)},
    };
    for (const auto& c : cases) {
        setPeriods(c.startYear, c.startPeriod, c.currentYear, c.currentPeriod);
        EXPECT_EQ(proposedDates(), (QStringList{c.begin, c.end})) << c.startYear << "-" << c.startPeriod << " " << c.currentYear << "-"
                                                                  << c.currentPeriod;
    }
}

} // namespace
