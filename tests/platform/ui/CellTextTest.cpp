// A cell too narrow for its text cuts a word with "…" but never a figure: a figure shows as
// "###", and its tip gives it whole with the column to widen.
#include "platform/ui/grid/CellText.h"
#include "platform/ui/grid/FlexGrid.h"
#include "ShownWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(CellTextTest, FiguresAreWholeOrHashesAndWordsAreCut)
{
    const QFontMetrics metrics(QApplication::font());
    const int room = metrics.horizontalAdvance(QStringLiteral("0000000"));
    struct Case { const char* text; bool figure; const char* narrow; };
    const Case cases[] = {
        {"1,104,074,096,436.00", true, "###"}, {"-3000000", true, "###"}, {"¥1,234,567.50", true, "###"},
        {"12345678%", true, "###"}, {"12.5", true, "12.5"}, {"0101-供应商甲乙丙丁", false, nullptr},
        {"1,234,567 元整", false, nullptr}, {"", false, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ui::celltext::isFigure(text), c.figure) << c.text;
        const QString shown = ui::celltext::fitted(metrics, text, room);
        if (c.narrow)
            EXPECT_EQ(shown, QString::fromUtf8(c.narrow)) << c.text;
        else
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << c.text << " shows " << shown.toStdString();
    }
    EXPECT_EQ(ui::celltext::tooNarrowTip(QStringLiteral("3,000,000.00"), QStringLiteral("金额")),
              QStringLiteral("3,000,000.00\n“金额”列太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。"));
}

// A list's 合计 too wide for its column shows "###", and hovering it tells the figure and the column.
TEST(CellTextTest, AListsTooNarrowTotalTipsItselfWhole)
{
    ShownWindow window;
    auto& grid = *window.add(new ui::FlexGrid);
    grid.setFixedRows(1);
    grid.setColumnCount(2);
    grid.setRowCount(1);
    grid.setText(0, 1, QStringLiteral("金额"));
    grid.setColumnFormat(1, QStringLiteral("#,##0.00"));
    grid.appendRow(QStringList{QStringLiteral("合计"), QStringLiteral("1104074096436")});
    grid.setColumnWidthTwips(1, 900);
    ASSERT_TRUE(window.showActive());
    auto* view = grid.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QModelIndex total;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, 0).data().toString() == QStringLiteral("合计"))
            total = view->model()->index(row, 1);
    ASSERT_TRUE(total.isValid());
    const QRect cell = view->visualRect(total);
    ASSERT_TRUE(cell.isValid());
    QHelpEvent hover(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("1,104,074,096,436.00\n“金额”列太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。"));
}

} // namespace
