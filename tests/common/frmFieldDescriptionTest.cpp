/*
 * Drives the field description window through its widgets, found by object name, and checks what
 * an operator sees and gets. One test compares the grid cell by cell with the list the window was
 * built from, another clicks the copy buttons and reads the system clipboard, the last closes the
 * window. Since the clipboard is shared by the whole process, each copy case sets it to a known
 * text first.
 */
#include "common/windows/frmFieldDescription.h"
#include "platform/ui/grid/FlexGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

const QList<FieldDescription> kFields = {{QStringLiteral("fbillno"), QStringLiteral("单据编号")},
                                         {QStringLiteral("fsupplyidName"), QStringLiteral("供应商名称")}};

QPushButton* button(const QWidget& w, const char* name)
{
    // The result is null when no button has this name, which the existence checks below rely on.
    return w.findChild<QPushButton*>(QLatin1String(name));
}

TEST(FieldDescriptionWindow, ListsTheFieldsUnderItsThreeColumns)
{
    frmFieldDescription window(kFields);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("字段描述"));
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
    auto* tabs = window.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("字段描述"));

    const ui::FlexGrid* grid = window.grid();
    ASSERT_EQ(grid->columnCount(), 3);
    // Two fields and the heading row make three, so field n stands in row n.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->rowHeightTwips(0), 360);
    // Each entry is one grid column: its width, its heading, then its cells for the first and
    // second field. The first column is blank throughout.
    const std::tuple<int, QString, QString, QString> columns[] = {
        {900, QString(), QString(), QString()},
        {1905, QStringLiteral("字段名"), QStringLiteral("fbillno"), QStringLiteral("fsupplyidName")},
        {2820, QStringLiteral("字段说明"), QStringLiteral("单据编号"), QStringLiteral("供应商名称")}};
    for (int col = 0; col < 3; ++col) {
        const auto& [width, title, first, second] = columns[col];
        EXPECT_EQ(grid->columnWidthTwips(col), width) << col;
        EXPECT_EQ(grid->text(0, col), title) << col;
        EXPECT_EQ(grid->text(1, col), first) << col;
        EXPECT_EQ(grid->text(2, col), second) << col;
    }
    for (const char* name : {"cmdCopy1", "cmdCopy2", "cmdXPOK"})
        EXPECT_NE(button(window, name), nullptr) << name;
    EXPECT_EQ(button(window, "cmdCopy1")->text(), QStringLiteral("复制字段名"));
    EXPECT_EQ(button(window, "cmdCopy2")->text(), QStringLiteral("复制字段说明"));
    EXPECT_EQ(button(window, "cmdXPOK")->text(), QStringLiteral("关闭"));
}

TEST(FieldDescriptionWindow, CopyButtonsPutTheCurrentRowsCellOnTheClipboard)
{
    // A currentRow of -1 leaves the selection as the window sets it, and an empty field list
    // expects the clipboard to keep its old text.
    struct Case { QList<FieldDescription> fields; int currentRow; const char* button; QString expected; };
    const QString untouched = QStringLiteral("剪贴板原有内容");
    const Case cases[] = {
        {kFields, 1, "cmdCopy1", QStringLiteral("fbillno")},
        {kFields, 2, "cmdCopy1", QStringLiteral("fsupplyidName")},
        {kFields, 2, "cmdCopy2", QStringLiteral("供应商名称")},
        {kFields, -1, "cmdCopy2", QStringLiteral("单据编号")},   // the first row is current from the start
        {{}, -1, "cmdCopy1", untouched},
        {{}, -1, "cmdCopy2", untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " row " + std::to_string(c.currentRow));
        // Reset for each case; otherwise the text copied by the case before could pass for this
        // one's result.
        QApplication::clipboard()->setText(untouched);
        frmFieldDescription window(c.fields);
        if (c.currentRow > 0)
            window.grid()->setCurrentRow(c.currentRow);
        button(window, c.button)->click();
        EXPECT_EQ(QApplication::clipboard()->text(), c.expected);
    }
}

TEST(FieldDescriptionWindow, CloseButtonClosesTheWindow)
{
    frmFieldDescription window(kFields);
    // Shown first, because a window that was never shown is invisible anyway and the check below
    // would prove nothing.
    window.show();
    button(window, "cmdXPOK")->click();
    EXPECT_FALSE(window.isVisible());
    // A fresh dialog's result is Rejected, so Accepted shows that the button ended it.
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

} // namespace
