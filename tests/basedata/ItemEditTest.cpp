#include "basedata/frmItemEdit.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/StoredText.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using basedata::frmItemEdit;
using basedata::ItemClass;
using basedata::ItemRecord;
using basedata::ItemStore;

namespace {

struct CarelessEntry {
    int classId;
    const char* box;       // field name of the box typed into
    const char* typed;
    const char* message;
};

void PrintTo(const CarelessEntry& c, std::ostream* os) { *os << c.box << " \"" << c.typed << '"'; }

class basedataItemEdit : public testing_support::AccountSetFixture {
protected:
    // Shows the window and waits until it takes keys.
    static void open(frmItemEdit& editor)
    {
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    }

    // Clicks into a box, clears it and types as an operator does.
    static void type(frmItemEdit& editor, const QString& box, const QString& text)
    {
        auto* edit = editor.findChild<QLineEdit*>(box);
        ASSERT_TRUE(edit) << box.toStdString();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }

    // As a mouse click does, the button takes the focus before it saves.
    static void save(frmItemEdit& editor)
    {
        auto* button = editor.findChild<QPushButton*>(QStringLiteral("save"));
        button->setFocus(Qt::MouseFocusReason);
        button->click();
    }

    int itemsNumbered(const QString& number)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fnumber = ?"), {number}).toInt();
    }
};

class basedataCarelessEntries : public basedataItemEdit, public ::testing::WithParamInterface<CarelessEntry> {};

// A refused box is named in Chinese, nothing is stored, the window stays, and the operator is
// back in that box with its text selected for typing over.
TEST_P(basedataCarelessEntries, AreRefusedAndTheOperatorIsBackInTheBox)
{
    const CarelessEntry c = GetParam();
    ItemStore store(db(), *ItemClass::load(db(), c.classId));
    frmItemEdit editor(store, ItemRecord{}, nullptr);
    open(editor);
    type(editor, QStringLiteral("fnumber"), QStringLiteral("X-01"));
    type(editor, QStringLiteral("fname"), QStringLiteral("粗心录入"));
    if (c.classId == ItemClass::Goods)
        type(editor, QStringLiteral("funit"), QStringLiteral("个"));
    const QString box = QString::fromLatin1(c.box);
    type(editor, box, QString::fromUtf8(c.typed));
    const qint64 counter = db().scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'")).toLongLong();

    save(editor);
    EXPECT_EQ(prompts.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), QDialog::Accepted);
    auto* edit = editor.findChild<QLineEdit*>(box);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(itemsNumbered(QStringLiteral("X-01")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'")).toLongLong(), counter);
}

INSTANTIATE_TEST_SUITE_P(Typed, basedataCarelessEntries, ::testing::Values(
    CarelessEntry{3, "fMinQty", "-5", "最低库存输入不正确：不能是负数，请输入 0 或更大的数。"},
    CarelessEntry{3, "fInPrice", "1e308", "采购单价输入不正确：“1e308”不是数字，请输入数字（如 12 或 3.5）。"},
    CarelessEntry{3, "funit", "箱子", "计量单位输入不正确：没有“箱子”这个计量单位，请输入已有的计量单位，或先在 基础资料 → 其它资料 的“计量单位”里增加它。"},
    CarelessEntry{3, "fnumber", " ", "代码不能为空！"},
    CarelessEntry{7, "fxs", "", "换算率不能为空！"}));

// Full-width digits count as digits; empty limits and prices stay empty rather than 0, and
// the unit's id goes with its name, also when a change picks another unit.
TEST_F(basedataItemEdit, WhatTheRulesTakeIsStoredAsTyped)
{
    ItemStore store(db(), *ItemClass::load(db(), ItemClass::Goods));
    frmItemEdit added(store, ItemRecord{}, nullptr);
    open(added);
    type(added, QStringLiteral("fnumber"), QStringLiteral("0990"));
    type(added, QStringLiteral("fname"), QStringLiteral("全角货品"));
    type(added, QStringLiteral("funit"), QStringLiteral(" 箱 "));
    type(added, QStringLiteral("fMinQty"), QStringLiteral("１２"));
    type(added, QStringLiteral("fOutPrice"), QStringLiteral("３．５"));
    save(added);
    ASSERT_EQ(added.result(), QDialog::Accepted) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.messages().isEmpty());
    const auto row = [&](qint64 id) {
        return testing_support::storedRow(db(), QStringLiteral("SELECT funit, funitid, fMinQty, fMaxQty, fInPrice, fOutPrice "
                                                                "FROM icitem WHERE fitemid = ?"), {id});
    };
    EXPECT_EQ(row(added.savedId()), QStringLiteral("箱/5/12.0/-/-/3.5"));

    // 贴片电阻 goes from 个 (2) to 千克 (7); a limit of a million shows written out and saves again.
    db().execute(QStringLiteral("UPDATE icitem SET fMaxQty = 1000000 WHERE fitemid = 13"));
    frmItemEdit changed(store, *store.load(13), nullptr);
    open(changed);
    EXPECT_EQ(changed.findChild<QLineEdit*>(QStringLiteral("fMaxQty"))->text(), QStringLiteral("1000000"));
    type(changed, QStringLiteral("funit"), QStringLiteral("千克"));
    save(changed);
    ASSERT_EQ(changed.result(), QDialog::Accepted) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(row(13), QStringLiteral("千克/7/500.0/1000000.0/0.02/0.05"));
}

} // namespace
