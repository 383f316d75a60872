#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/FocusChain.h"
#include "platform/ui/prompts/ScriptedPrompts.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "ShownWindow.h"
#include "tests/support/PressAltKey.h"
#include "tests/support/TypeText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using ui::CellFormat;

enum Col { Qty = 1, Day };

// A window with every kind of box that takes its typing only when the entry ends, a button with
// an Alt key and a tool button that takes no focus. Both run one command, which reads a box.
struct Form {
    Form()
    {
        date = window.add(new ui::DatePicker);
        date->setDate(QDate(2026, 11, 14));
        grid = window.add(new ui::SpreadGrid);
        grid->setColumnCount(3);
        grid->setRowCount(2);
        grid->setText(0, Qty, QStringLiteral("数量"));
        grid->setColumnFormat(Qty, CellFormat::number(2));
        grid->setColumnFormat(Day, CellFormat::date());
        code = window.add(new ui::SearchCombo);
        // The code is looked up as a bill head looks it up when the field is left.
        QObject::connect(code, &ui::SearchCombo::validating, code, [this](bool* cancel) {
            *cancel = code->text() != QLatin1String("A01");
            if (*cancel)
                ui::prompts().message(QStringLiteral("代码输入不正确"), QString(), ui::Icon::Warning);
            else
                lookedUp = QStringLiteral("A01 电阻");
        });
        ok = window.add(new QPushButton(QStringLiteral("确定(&O)")));
        tool = window.add(new QToolButton);
        tool->setFocusPolicy(Qt::NoFocus);
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(ok), static_cast<QAbstractButton*>(tool)})
            QObject::connect(b, &QAbstractButton::clicked, b, [this] { runs << read(); });
    }

    // Puts the focus into the box named and says how the command reads it.
    QWidget* enter(const std::string& box)
    {
        if (box == "date") {
            read = [this] { return date->isoText(); };
            date->setFocus(Qt::TabFocusReason);
            return date;
        }
        if (box == "code") {
            read = [this] { return lookedUp; };
            code->setFocus(Qt::TabFocusReason);
            return code;
        }
        const int col = box == "date cell" ? Day : Qty;
        read = [this, col] { return grid->text(1, col); };
        grid->setFocus(Qt::TabFocusReason);
        grid->setActiveCell(1, col);
        return grid;
    }

    ShownWindow window;
    ui::DatePicker* date = nullptr;
    ui::SpreadGrid* grid = nullptr;
    ui::SearchCombo* code = nullptr;
    QPushButton* ok = nullptr;
    QToolButton* tool = nullptr;
    std::function<QString()> read;
    QString lookedUp;
    QStringList runs;   // what the command read, once a run
};

// Typed and not yet taken, a box is taken before the command runs, whether the command comes by
// the button's Alt key or by a click on a control that leaves the focus in the box. What a box
// refuses is told, the command does not run and the focus stays for mending.
TEST(TypedEntryTest, WhatABoxShowsIsWhatTheCommandReads)
{
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    struct Case {
        const char* box;
        QString typed;
        QString read;      // what the command reads; empty: it does not run
        QString refusal;   // what the operator is told begins so
    };
    const Case cases[] = {
        {"date", QStringLiteral("2023-01-01"), QStringLiteral("2023-01-01"), {}},
        {"date", QStringLiteral("2024-02-30"), {}, QStringLiteral("日期“2024-02-30”不存在，请重新输入。")},
        {"number cell", QStringLiteral("12.5"), QStringLiteral("12.50"), {}},
        {"number cell", QStringLiteral("1e5"), {}, QStringLiteral("数量录入错误!")},
        {"date cell", QStringLiteral("2023-01-01"), QStringLiteral("2023-01-01"), {}},
        {"date cell", QStringLiteral("2023-02-29"), {}, QStringLiteral("日期“2023-02-29”不存在，请重新输入。")},
        {"code", QStringLiteral("A01"), QStringLiteral("A01 电阻"), {}},
        {"code", QStringLiteral("A0"), {}, QStringLiteral("代码输入不正确")},
    };
    for (const bool byClick : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString() + (byClick ? " clicked" : " Alt+O"));
            prompts.clear();
            Form form;
            ASSERT_TRUE(form.window.showActive());
            QWidget* box = form.enter(c.box);
            typeText(QApplication::focusWidget(), c.typed);
            if (byClick)
                QTest::mouseClick(form.tool, Qt::LeftButton);
            else
                pressAltKey(Qt::Key_O);
            EXPECT_EQ(form.runs, c.read.isEmpty() ? QStringList() : QStringList{c.read});
            EXPECT_EQ(prompts.messages().size(), c.refusal.isEmpty() ? 0 : 1);
            EXPECT_TRUE(prompts.lastMessage().startsWith(c.refusal)) << prompts.lastMessage().toStdString();
            EXPECT_TRUE(ui::FocusChain::isInside(QApplication::focusWidget(), box)) << "the focus stays in the box";
        }
    }
    ui::installPrompts(nullptr);
}

} // namespace
