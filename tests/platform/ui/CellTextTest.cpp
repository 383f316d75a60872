// A cell too narrow for its text cuts a word with "…" but never a figure: a figure shows as
// "###", and its tip gives it whole with the column to widen.
#include "platform/ui/grid/CellText.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "ShownWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list shown with one header row of `titles`, column 0 the rows' labels.
ui::FlexGrid& shownList(ShownWindow& window, const QStringList& titles)
{
    auto& grid = *window.add(new ui::FlexGrid);
    grid.setFixedRows(1);
    grid.setColumnCount(int(titles.size()));
    grid.setRowCount(1);
    for (int c = 0; c < titles.size(); ++c)
        grid.setText(0, c, titles.at(c));
    return grid;
}

// Hovers the cell `index` of `view`, as the mouse resting on it does.
void hover(QTableView& view, const QModelIndex& index)
{
    const QRect cell = view.visualRect(index);
    ASSERT_TRUE(cell.isValid());
    QHelpEvent event(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view.viewport(), &event);
}

// Whether a text is a figure is its column's kind: a barcode or bill number of digits in a
// column of text is cut like any text, never shown as "###".
TEST(CellTextTest, FiguresAreWholeOrHashesAndTextsAreCut)
{
    const QFontMetrics metrics(QApplication::font());
    const int room = metrics.horizontalAdvance(QStringLiteral("0000000"));
    struct Case { const char* text; bool figure; const char* narrow; };
    const Case cases[] = {
        {"1,104,074,096,436.00", true, "###"}, {"-3000000", true, "###"}, {"¥1,234,567.50", true, "###"},
        {"12345678%", true, "###"}, {"12.5", true, "12.5"}, {"0101-供应商甲乙丙丁", false, nullptr},
        {"1,234,567 元整", false, nullptr}, {"", false, ""}, {"", true, ""},
        {"6901234567892", false, nullptr}, {"6901234567892", true, "###"}, {"LL2405060001", false, nullptr},
        {"20240506000123", false, nullptr}, {"0102", false, "0102"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString shown = ui::celltext::fitted(metrics, text, room, c.figure);
        if (c.narrow)
            EXPECT_EQ(shown, QString::fromUtf8(c.narrow)) << c.text;
        else
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << c.text << " shows " << shown.toStdString();
        EXPECT_EQ(ui::celltext::showsTooNarrow(metrics, text, room + 2 * ui::celltext::kTextMargin, c.figure),
                  shown == ui::celltext::kTooNarrow) << c.text;
    }
    EXPECT_EQ(ui::celltext::tooNarrowTip(QStringLiteral("3,000,000.00"), QStringLiteral("金额")),
              QStringLiteral("3,000,000.00\n“金额”列太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。"));
}

// In a list, a column is of figures when its format is a number's: a narrow 条码 column cuts its
// codes and tips nothing, the 金额 beside it shows "###".
TEST(CellTextTest, AListsCodeColumnIsTextWhateverItsDigits)
{
    ShownWindow window;
    ui::FlexGrid& grid = shownList(window, {QString(), QStringLiteral("条码"), QStringLiteral("金额")});
    grid.setColumnFormat(2, QStringLiteral("#,##0.00"));
    grid.appendRow(QStringList{QString(), QStringLiteral("6901234567892"), QStringLiteral("1104074096436")});
    grid.setColumnWidthTwips(1, 600);
    grid.setColumnWidthTwips(2, 600);
    ASSERT_TRUE(window.showActive());
    auto* view = grid.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const int last = view->model()->rowCount() - 1;
    const QModelIndex code = view->model()->index(last, 1);
    const QModelIndex amount = view->model()->index(last, 2);
    EXPECT_FALSE(code.data(ui::FlexModel::FigureRole).toBool());
    EXPECT_TRUE(amount.data(ui::FlexModel::FigureRole).toBool());
    QToolTip::hideText();
    hover(*view, code);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().contains(ui::celltext::kTooNarrow)) << QToolTip::text().toStdString();
}

// A list's 合计 too wide for its column shows "###", and hovering it tells the figure and the column.
TEST(CellTextTest, AListsTooNarrowTotalTipsItselfWhole)
{
    ShownWindow window;
    ui::FlexGrid& grid = shownList(window, {QString(), QStringLiteral("金额")});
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
    hover(*view, total);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("1,104,074,096,436.00\n“金额”列太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。"));
}

} // namespace
