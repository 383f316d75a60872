#pragma once

#include "billframe/editor/frmMainBill.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/prompts/ScriptedPrompts.h"
#include "platform/ui/grid/SpreadView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Driving a bill editor as an operator does: shown and active, so that focus moves and
// typing reach it.
namespace editortyping {

inline void showEditor(frmMainBill& editor)
{
    editor.resize(1100, 700);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
}

inline void typeInCell(frmMainBill& editor, int row, int col, const QString& text)
{
    ASSERT_TRUE(editor.fps1->setActiveCell(row, col));
    QTest::keyClicks(editor.fps1->view(), text);
    QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
}

// A new inbound bill typed into the editor: supplier 02, 100 of item 0101 at 0.5.
inline void typeBill(frmMainBill& editor)
{
    showEditor(editor);
    editor.td[1]->lineEdit()->setFocus();
    QTest::keyClicks(editor.td[1]->lineEdit(), QStringLiteral("02"));
    typeInCell(editor, 1, 1, QStringLiteral("0101"));
    typeInCell(editor, 1, 6, QStringLiteral("100"));
    typeInCell(editor, 1, 7, QStringLiteral("0.5"));
}

// The editor still holds the bill typeBill() typed, unsaved, under the number it was typed with.
inline void expectKept(frmMainBill& editor, const QString& number)
{
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_TRUE(editor.isChanged());
    EXPECT_EQ(editor.mode(), EditorOpening::New);
    EXPECT_EQ(editor.txtBillNo->text(), number);
    EXPECT_EQ(editor.td[1]->text(), QStringLiteral("东莞恒通五金制品厂"));
    EXPECT_EQ(editor.fps1->text(1, 2), QStringLiteral("贴片电阻"));
    EXPECT_EQ(editor.fps1->number(1, 6), 100);
    EXPECT_EQ(editor.fps1->number(1, 8), 50);
}

// The caption and the red-bill mark of the editor that `open` shows, closed at once.
inline QStringList captionAndRedMark(ui::ScriptedPrompts& prompts, const std::function<void()>& open)
{
    QStringList seen;
    prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
        auto& editor = static_cast<frmMainBill&>(d);
        seen = {editor.windowTitle(), editor.ImgRed->text()};
        return int(QDialog::Rejected);
    });
    open();
    return seen;
}

// A picture of the window in the screenshots folder beside the test programs, to look at.
inline void screenshot(QWidget& window, const QString& name)
{
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    dir.mkpath(QStringLiteral("."));
    EXPECT_TRUE(window.grab().save(dir.filePath(name)));
}

} // namespace editortyping
