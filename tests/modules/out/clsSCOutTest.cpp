// The outbound module: a profile on the bill framework, priced at the stock unit cost and
// asking before a save takes stock below zero.
#include "billframe/editor/HeadLookup.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "billframe/store/BillSaver.h"
#include "modules/out/OutModule.h"
#include "modules/out/clsSCOut.h"
#include "modules/out/frmTip.h"
#include "platform/component/ComponentFactory.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "tests/billframe/BillFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int Code = 1, Qty = 6, Price = 7;

class clsSCOutTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        clsSCOut start;
    }
    void forbidNegativeStock()
    {
        setSession([](Session& s) { s.gYXFKC = 1; });
        clsSCOut start;
    }
    double stockQty(qint64 item) { return StockPosting::current(db()).value(item).qty; }

    // An outbound bill of the template's layout taking `qty` of item 14 (code 0102).
    SaveResult save(double qty)
    {
        BillData b;
        b.lookupTexts = {QStringLiteral("生产部"), QString(), QString()};
        b.lookupIds = {QStringLiteral("54"), QString(), QString()};
        b.fieldTexts = {QString()};
        b.date = QDate(2024, 5, 20);
        BillLine line;
        line.gridRow = 1;
        line.cells.insert(1, LineCell{QStringLiteral("0102"), QStringLiteral("14"), 0});
        line.cells.insert(6, LineCell{QString::number(qty, 'g', 15), QString(), qty});
        b.lines << line;
        SaveContext c = context();
        c.kind = 3;
        c.stockSign = outmodule::profile().stockSign();
        c.check = outmodule::profile().saveCheck;
        return BillSaver(db(), BillLayout::read(db(), 3)).insertBill(b, c);
    }
};

TEST_F(clsSCOutTest, TheMainWindowCreatesItAndItOpensTheOutboundEditor)
{
    QString error;
    std::unique_ptr<IclsSCOut> object =
        component::createAs<IclsSCOut>(QLatin1String(IclsSCOut::ClassId), QCoreApplication::applicationDirPath(), &error);
    ASSERT_TRUE(object) << error.toStdString();
    EXPECT_FALSE(object->newInfo(QString::fromLatin1(IclsSCOut::FindInfoCode)));
    EXPECT_TRUE(prompts.log().isEmpty());

    QString caption, redMark;
    prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
        auto& editor = static_cast<frmMainBill&>(d);
        caption = editor.windowTitle();
        redMark = editor.ImgRed->text();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(object->newInfo(QString::fromLatin1(IclsSCOut::NewInfoCode)));
    EXPECT_EQ(caption, QStringLiteral("新增生产领料单"));
    EXPECT_EQ(redMark, QStringLiteral("退库"));
    EXPECT_EQ(outmodule::state().gUserRight, QStringLiteral(",C01,C02,C03,"));

    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fNewBillName = '领料单' WHERE fTypeId = 3"));
    clsSCOut renamed;
    EXPECT_EQ(outmodule::state().gBillName, QStringLiteral("领料单"));
}

TEST_F(clsSCOutTest, ChosenGoodsArePricedAtTheStockUnitCost)
{
    const StockPosting::Level level = StockPosting::current(db()).value(13);
    ASSERT_GT(level.qty, 0);
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), level.amount / level.qty);
    editor.fps1->setText(1, Qty, QString());
    prompts.answer(ui::Answer::No);
    editor.close();
}

// The stock is taken first; items left below zero are listed. Continue keeps the save,
// closing rolls it back, and with negative stock forbidden there is no Continue.
TEST_F(clsSCOutTest, ASaveTakingStockBelowZeroAsksFirst)
{
    const double held = stockQty(14);
    ASSERT_GT(held, 0);
    const qint64 bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();

    EXPECT_TRUE(save(1).saved());
    EXPECT_EQ(stockQty(14), held - 1);

    QStringList row;
    bool offered = false;
    prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog& d) {
        auto& tip = static_cast<frmTip&>(d);
        EXPECT_EQ(tip.windowTitle(), QStringLiteral("负库存提示"));
        for (int col = 1; col <= 7; ++col)
            row << tip.fps1->text(1, col);
        offered = !tip.cmdContinue->isHidden();
        tip.cmdClose->click();
        return tip.result();
    });
    const SaveResult refused = save(held);
    EXPECT_FALSE(refused.saved());
    EXPECT_TRUE(refused.refusal->text.isEmpty());
    EXPECT_TRUE(offered);
    EXPECT_EQ(row.mid(0, 2), (QStringList{QStringLiteral("0102"), QStringLiteral("贴片电容")}));
    EXPECT_EQ(row.at(5).toDouble(), -1);
    EXPECT_EQ(row.at(6).toDouble(), held - 1);
    EXPECT_EQ(stockQty(14), held - 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), bills + 1);

    prompts.onDialog(QStringLiteral("frmTip"), [](QDialog& d) {
        static_cast<frmTip&>(d).cmdContinue->click();
        return d.result();
    });
    EXPECT_TRUE(save(held).saved());
    EXPECT_EQ(stockQty(14), -1);

    forbidNegativeStock();
    prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog& d) {
        offered = !static_cast<frmTip&>(d).cmdContinue->isHidden();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(save(1).saved());
    EXPECT_FALSE(offered);
    EXPECT_EQ(stockQty(14), -1);
}

// 从采购入库单下推 asks the inbound module for lines; the chosen lines of a red inbound bill
// arrive after the filled rows, positive, with the head fields both kinds share.
TEST_F(clsSCOutTest, PushDownFillsTheBillFromChosenInboundLines)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid = 8"));   // choosing lists checked bills
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    editor.fps1->setCell(1, Code, ui::CellData{QStringLiteral("0101"), QStringLiteral("0101"), QStringLiteral("13")});
    prompts.onDialog(QStringLiteral("frmMainBillFind"), [](QDialog& d) {
        auto& find = static_cast<frmMainBillFind&>(d);
        find.dtp[0]->setDate(QDate(2024, 5, 1));
        find.dtp[1]->setDate(QDate(2024, 5, 31));
        find.cmdXPOK_Click();
        return find.result();
    });
    prompts.onDialog(QStringLiteral("frmMainBillResult"), [](QDialog& d) {
        auto& journal = static_cast<frmMainBillResult&>(d);
        journal.show();
        bool first = true;
        for (int r = 1; r < journal.vsf1->rowCount() - 1; ++r) {
            if (journal.vsf1->text(r, 0).toLongLong() != 8)
                continue;
            if (first)
                journal.vsf1->setCurrentRow(r);
            journal.vsf1->selectRow(r, true);
            first = false;
        }
        journal.MenuEditDown_Click();
        return journal.result();
    });
    QAction* command = editor.menu(QStringLiteral("MenuCGIn"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("从采购入库单下推"));
    command->trigger();
    EXPECT_EQ(editor.fps1->text(1, Code), QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->id(2, Code), QStringLiteral("15"));
    EXPECT_EQ(editor.fps1->number(2, Qty), 200);
    EXPECT_EQ(editor.fps1->id(3, Code), QStringLiteral("16"));
    EXPECT_EQ(editor.fps1->number(3, Qty), 100);
    EXPECT_TRUE(editor.fps1->text(4, Code).isEmpty());
    EXPECT_EQ(editor.headLookup(3)->entryId(), QStringLiteral("52"));
    EXPECT_TRUE(editor.headLookup(1)->entryId().isEmpty());
    EXPECT_EQ(editor.teB[1]->text(), QStringLiteral("来料不良退货"));
    EXPECT_TRUE(editor.isChanged());
    prompts.answer(ui::Answer::No);
    editor.close();
}

} // namespace
