#include "app/admin/NumberingAdmin.h"
#include "app/admin/frmBillNoManage.h"
#include "app/admin/frmStockInfo.h"
#include "app/stockbooks/frmInit.h"
#include "basedata/frmItemEdit.h"
#include "common/Session.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/TypeText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kAskInit = QStringLiteral("初始数据已经改变，是否保存？");

// What a window holds typed and not saved is never thrown away without a question.
class UnsavedTypingTest : public testing_support::LoggedInFixture {
protected:
    double initialQty(qint64 item)
    {
        return db().scalar(QStringLiteral("SELECT coalesce(sum(fqty), 0) FROM tblStockBal WHERE fitemid = ? AND fyear IS NULL"),
                           {item}).toDouble();
    }
    static int rowOf(frmInit& w, const QString& code)
    {
        for (int row = 1; row < w.fps1->rowCount(); ++row)
            if (w.fps1->text(row, 1) == code)
                return row;
        return -1;
    }
    // Types 7 as the quantity of goods 0204 and leaves the cell, as a clerk does.
    static void typeQty(frmInit& w)
    {
        const int row = rowOf(w, QStringLiteral("0204"));
        ASSERT_GT(row, 0);
        ASSERT_TRUE(w.fps1->setActiveCell(row, 5));
        QTest::keyClicks(w.fps1->view(), QStringLiteral("7"));
        QTest::keyClick(w.fps1->view(), Qt::Key_Return);
    }
};

// Esc, the window's close button and 查询 (which reads the rows anew) each ask about typed
// rows: 取消 keeps the window and the rows, 否 lets them go, 是 saves them first.
TEST_F(UnsavedTypingTest, InitialDataAsksBeforeTypedRowsAreLeft)
{
    const struct {
        const char* what;
        ui::Answer answer;
        std::function<void(frmInit&)> leave;
        bool left;
        double saved;
    } cases[] = {
        {"Esc, 取消", ui::Answer::Cancel, [](frmInit& w) { QTest::keyClick(w.fps1->view(), Qt::Key_Escape); }, false, 0},
        {"Esc, 否", ui::Answer::No, [](frmInit& w) { QTest::keyClick(w.fps1->view(), Qt::Key_Escape); }, true, 0},
        {"Esc, 是", ui::Answer::Yes, [](frmInit& w) { QTest::keyClick(w.fps1->view(), Qt::Key_Escape); }, true, 7},
        {"close button, 是", ui::Answer::Yes, [](frmInit& w) { w.close(); }, true, 7},
        {"查询, 取消", ui::Answer::Cancel, [](frmInit& w) { w.cmdXPOK->click(); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(QStringLiteral("DELETE FROM tblStockBal"));
        prompts.clear();
        frmInit w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        typeQty(w);
        prompts.answer(c.answer);
        c.leave(w);
        EXPECT_EQ(prompts.messages().value(0), kAskInit);
        EXPECT_EQ(w.isVisible(), !c.left);
        EXPECT_DOUBLE_EQ(initialQty(24), c.saved);
        if (!c.left)
            EXPECT_EQ(w.fps1->text(rowOf(w, QStringLiteral("0204")), 5), QStringLiteral("7.00")) << "the typed row stays";
    }
}

TEST_F(UnsavedTypingTest, InitialDataWithNothingTypedClosesWithoutAQuestion)
{
    frmInit w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.fps1->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// 单据编号管理 asks the same before typed names and numbers are thrown away.
TEST_F(UnsavedTypingTest, NumberingAsksBeforeTypedChangesAreLeft)
{
    frmBillNoManage w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.fps1()->setActiveCell(1, 5));
    typeText(w.fps1()->view(), QStringLiteral("进货单"));
    QTest::keyClick(w.fps1()->view(), Qt::Key_Return);
    prompts.answer(ui::Answer::Cancel);
    QTest::keyClick(w.fps1()->view(), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.fps1()->text(1, 5), QStringLiteral("进货单"));
    prompts.answer(ui::Answer::Yes);
    QTest::keyClick(w.fps1()->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("单据编号已经改变，是否保存？"), QStringLiteral("单据编号已经改变，是否保存？")}));
    EXPECT_EQ(NumberingAdmin::formats(db()).at(0).name, QStringLiteral("进货单"));
}

// Turning on 启用多仓库与全部单据 in a set without warehouses offers to make the first one in
// the window, which keeps what was typed on its other tab and saves it with the option.
TEST_F(UnsavedTypingTest, TheFirstWarehouseIsMadeWhereTheOptionIsTurnedOn)
{
    db().execute(QStringLiteral("DELETE FROM tblStock"));
    db().execute(QStringLiteral("DELETE FROM tblItem WHERE fitemclassid = 4"));
    frmStockInfo w;
    w.txt(0)->setText(QStringLiteral("城南五金店"));
    w.fps1()->setText(10, 2, QStringLiteral("1"));
    // 否: nothing is saved, the window stays with what was typed.
    prompts.answer(ui::Answer::No);
    w.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("账套中还没有仓库，启用多仓库与全部单据需要一个默认仓库。\n现在增加第一个仓库吗？"));
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.txt(0)->text(), QStringLiteral("城南五金店"));
    // 是: the warehouse is added, becomes the default one, and everything is saved.
    prompts.answer(ui::Answer::Yes);
    prompts.onDialog(QStringLiteral("frmItemEdit"), [](QDialog& d) {
        for (QLineEdit* box : d.findChildren<QLineEdit*>()) {
            if (box->objectName().compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0)
                box->setText(QStringLiteral("01"));
            else if (box->objectName().compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0)
                box->setText(QStringLiteral("总仓"));
        }
        static_cast<basedata::frmItemEdit&>(d).save();
        return d.result();
    });
    w.cmdXPOK_Click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted)) << prompts.lastMessage().toStdString();
    const qint64 made = db().scalar(QStringLiteral("SELECT fitemid FROM tblStock WHERE fname = '总仓'")).toLongLong();
    ASSERT_NE(made, 0);
    EXPECT_EQ(w.fps1()->text(3, 4), QStringLiteral("总仓"));
    EXPECT_EQ(session().gDefaultStockId, made);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fOrgName FROM tblStockInfo")).toString(), QStringLiteral("城南五金店"));
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'\n').toStdString();
}

} // namespace
