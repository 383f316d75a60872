// The outbound module: a profile on the bill framework, priced at the stock unit cost and
// asking before a save takes stock below zero.
#include "billframe/editor/HeadLookup.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "billframe/store/BillSaver.h"
#include "modules/out/OutModule.h"
#include "modules/out/clsSCOut.h"
#include "billframe/editor/frmTip.h"
#include "platform/component/ComponentFactory.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/billframe/BillFixture.h"
#include "tests/billframe/JournalDriving.h"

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
    qint64 billCount() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }
    void setStock(qint64 item, double qty, double amount)
    {
        db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = ?"), {item});
        if (qty != 0 || amount != 0)
            db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?)"), {item, qty, amount});
    }
    // The editor on a new bill of the production department taking `qty` of the goods `code`.
    void fillBill(frmMainBill& editor, const QString& code, const QString& qty)
    {
        editor.headLookup(1)->setEntry(QStringLiteral("54"), QStringLiteral("01"), QStringLiteral("生产部"));
        const int row = std::max(editor.fps1->lastDataRow() + (editor.fps1->text(1, Code).isEmpty() ? 0 : 1), 1);
        typeInCell(editor, row, Code, code);
        typeInCell(editor, row, Qty, qty);
    }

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
        BillSaver saver(db(), BillLayout::read(db(), 3));
        return BillSaver::confirmed([&](const SaveContext& context) { return saver.insertBill(b, context); }, c);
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

    EXPECT_EQ(editortyping::captionAndRedMark(prompts, [&] { object->newInfo(QString::fromLatin1(IclsSCOut::NewInfoCode)); }),
              (QStringList{QStringLiteral("新增生产领料单"), QStringLiteral("退库")}));
    EXPECT_EQ(outmodule::state().gUserRight, QStringLiteral(",C01,C02,C03,"));

    db().execute(QStringLiteral("UPDATE tblMaxBillNo SET fNewBillName = '领料单' WHERE fTypeId = 3"));
    clsSCOut renamed;
    EXPECT_EQ(outmodule::state().gBillName, QStringLiteral("领料单"));
}

TEST_F(clsSCOutTest, ChosenGoodsArePricedAtTheStockUnitCost)
{
    struct Case {
        double qty, amount, price;
    } cases[] = {{10, 33.33, 3.333}, {0, 0, 0}, {-4, -10, 2.5}, {0, 5, 0}};
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    int row = 0;
    for (const Case& k : cases) {
        setStock(13, k.qty, k.amount);
        typeInCell(editor, ++row, Code, QStringLiteral("0101"));
        EXPECT_DOUBLE_EQ(editor.fps1->number(row, Price), k.price) << k.qty << " " << k.amount;
    }
    prompts.answer(ui::Answer::No);
    editor.close();
}

// A saved line keeps its price when the operator only passes through its code cell; an empty
// or zero price takes the unit cost, and so marks the bill changed. Bill 6 takes 1800 of
// item 21 at 0.03; a later receipt has made the unit cost 0.06.
TEST_F(clsSCOutTest, PassingThroughTheCodeCellKeepsAPriceAndFillsAnEmptyOne)
{
    constexpr int Name = 2, Amount = 8;
    struct Case {
        const char* price;   // nullptr: as loaded
        double expected;
        bool changed;
    } cases[] = {{nullptr, 0.03, false}, {"12.5", 12.5, false}, {"0", 0.06, true}, {"", 0.06, true}};
    setStock(21, 100, 6);
    for (const Case& k : cases) {
        frmMainBill editor(outmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = 6});
        showEditor(editor);
        ASSERT_DOUBLE_EQ(editor.fps1->number(1, Price), 0.03);
        if (k.price)
            editor.fps1->setText(1, Price, QString::fromLatin1(k.price));
        ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
        ASSERT_TRUE(editor.fps1->setActiveCell(1, Name));
        EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), k.expected) << k.price;
        EXPECT_NEAR(editor.fps1->number(1, Amount), 1800 * k.expected, 0.005) << k.price;
        EXPECT_EQ(editor.isChanged(), k.changed) << k.price;
        if (editor.isChanged())
            prompts.answer(ui::Answer::No);
        editor.close();
    }
}

// Picked goods with stock come at the unit cost; one without stock leaves the price cell as
// it was: the active row's own price, nothing on an inserted row.
TEST_F(clsSCOutTest, PickedGoodsWithoutStockKeepThePriceCellAsItWas)
{
    setStock(13, 4, 10);
    setStock(14, 0, 0);
    setStock(15, 0, 7);
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 14, 1), (1, 13, 2), (1, 15, 3)"));
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    editor.fps1->setText(1, Price, QStringLiteral("12.5"));
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    editor.importPickedItems();
    EXPECT_EQ(editor.fps1->text(1, Code), QStringLiteral("0102"));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), 12.5);
    EXPECT_DOUBLE_EQ(editor.fps1->number(2, Price), 2.5);
    EXPECT_EQ(editor.fps1->text(3, Code), QStringLiteral("0103"));
    EXPECT_TRUE(editor.fps1->text(3, Price).isEmpty());
    prompts.answer(ui::Answer::No);
    editor.close();
}

// New and copied bills are dated today and numbered for today, whatever date the bill on
// screen had.
TEST_F(clsSCOutTest, NewAndCopiedBillsAreNumberedForToday)
{
    const QString today = QStringLiteral("LL") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    for (void (frmMainBill::*command)() : {&frmMainBill::MenuNew_Click, &frmMainBill::MenuCopy_Click}) {
        frmMainBill editor(outmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = 6});
        ASSERT_NE(editor.thdate->date(), QDate::currentDate());
        (editor.*command)();
        EXPECT_EQ(editor.thdate->date(), QDate::currentDate());
        EXPECT_TRUE(editor.txtBillNo->text().startsWith(today)) << editor.txtBillNo->text().toStdString();
    }
}

// The stock is taken first; items left below zero are listed once the save is rolled back,
// so another program saves while the list waits. Continue saves again, closing leaves bill
// and stock as they were, and with negative stock forbidden there is no Continue.
TEST_F(clsSCOutTest, ASaveTakingStockBelowZeroAsksWithNoLockHeld)
{
    setStock(14, 2, 40);
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    fillBill(editor, QStringLiteral("0102"), QStringLiteral("5"));

    QStringList row;
    QString note;
    bool offered = false, otherSaved = false;
    const auto answer = [&](bool carryOn) {
        prompts.onDialog(QStringLiteral("frmTip"), [&, carryOn](QDialog& d) {
            auto& tip = static_cast<frmTip&>(d);
            EXPECT_EQ(tip.windowTitle(), QStringLiteral("负库存提示"));
            row.clear();
            for (int col = 1; col <= 7; ++col)
                row << tip.fps1->text(1, col);
            EXPECT_TRUE(tip.fps1->text(2, 1).isEmpty());
            offered = !tip.cmdContinue->isHidden();
            note = tip.lblNote->text();
            // Another program saves an inbound bill meanwhile.
            const db::ConnectionPtr other = db::Connection::open(setPath());
            otherSaved = BillSaver(*other, layout()).insertBill(bill({{13, 1, 1}}), context()).saved();
            (carryOn ? tip.cmdContinue : tip.cmdClose)->click();
            return tip.result();
        });
    };

    const qint64 bills = billCount();
    answer(false);
    editor.MenuSave_Click();
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_TRUE(offered);
    EXPECT_EQ(note, QStringLiteral("继续：保存单据，下列货品的库存将小于零。关闭：返回单据，不保存。"));
    EXPECT_TRUE(otherSaved);
    EXPECT_EQ(row.mid(0, 2), (QStringList{QStringLiteral("0102"), QStringLiteral("贴片电容")}));
    EXPECT_EQ((QList<double>{row.at(4).toDouble(), row.at(5).toDouble(), row.at(6).toDouble()}), (QList<double>{5, -3, 2}));
    EXPECT_EQ(billCount(), bills + 1);   // the other program's bill only
    EXPECT_EQ(StockPosting::current(db()).value(14), (StockPosting::Level{2, 40}));
    EXPECT_EQ(editor.billId(), 0);

    forbidNegativeStock();
    answer(false);
    editor.MenuSave_Click();
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_FALSE(offered);
    EXPECT_FALSE(note.contains(QStringLiteral("继续"))) << "no word of a button that is not there";
    EXPECT_EQ(billCount(), bills + 2);
    EXPECT_EQ(stockQty(14), 2);

    setSession([](Session& s) { s.gYXFKC = 0; });
    clsSCOut allow;
    answer(true);
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded());
    EXPECT_EQ(billCount(), bills + 4);
    EXPECT_EQ(stockQty(14), -3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ftrantype FROM icstockbill ORDER BY finterid DESC LIMIT 1")).toInt(), 3);
    editor.close();
}

// With negative stock forbidden a save that gives stock back passes, even where the stock
// stays below zero; one that takes more is refused with the reason.
TEST_F(clsSCOutTest, ForbiddenNegativeStockRefusesOnlyWhatTakesStock)
{
    forbidNegativeStock();
    setStock(14, -11, -220);
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    editor.MenuRed_Click();
    fillBill(editor, QStringLiteral("0102"), QStringLiteral("3"));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.unexpected().join(u'|').toStdString();
    EXPECT_EQ(stockQty(14), -8);

    QString reason;
    prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog& d) {
        reason = static_cast<frmTip&>(d).lblNote->text();
        return int(QDialog::Rejected);
    });
    editor.MenuNew_Click();
    fillBill(editor, QStringLiteral("0102"), QStringLiteral("1"));
    editor.MenuSave_Click();
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_TRUE(reason.startsWith(QStringLiteral("单据未保存："))) << reason.toStdString();
    EXPECT_EQ(stockQty(14), -8);
    prompts.answer(ui::Answer::No);
    editor.close();
}

// 从采购入库单下推 asks the inbound module for lines; the chosen lines of a red inbound bill
// arrive after the filled rows, positive, with the head fields both kinds share.
TEST_F(clsSCOutTest, PushDownFillsTheBillFromChosenInboundLines)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid = 8"));   // choosing lists checked bills
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    editor.fps1->setCell(1, Code, ui::CellData{QStringLiteral("0101"), QStringLiteral("0101"), QStringLiteral("13")});
    journaldriving::answerQuery(prompts, QDate(2024, 5, 1), QDate(2024, 5, 31));
    journaldriving::pushDown(prompts, [](qint64 bill) { return bill == 8; });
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

// Pushed-down lines keep the inbound price when the operator moves through them.
TEST_F(clsSCOutTest, PushedDownLinesKeepTheirInboundPrice)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid = 8"));
    const double inbound = db().scalar(QStringLiteral("SELECT fPrice FROM icstockbillentry WHERE finterid = 8 AND fentryid = 1")).toDouble();
    setStock(15, 10, 1000);
    frmMainBill editor(outmodule::state());
    showEditor(editor);
    journaldriving::answerQuery(prompts, QDate(2024, 5, 1), QDate(2024, 5, 31));
    journaldriving::pushDown(prompts, [](qint64 bill) { return bill == 8; });
    editor.menu(QStringLiteral("MenuCGIn"))->trigger();
    ASSERT_EQ(editor.fps1->id(1, Code), QStringLiteral("15"));
    ASSERT_DOUBLE_EQ(editor.fps1->number(1, Price), inbound);
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    ASSERT_TRUE(editor.fps1->setActiveCell(2, Qty));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), inbound);
    prompts.answer(ui::Answer::No);
    editor.close();
}

// Any number of chosen lines is read at once, in bill and line order; the next push-down
// starts from an empty choice, so leaving the query adds nothing.
TEST_F(clsSCOutTest, PushDownOfFifteenHundredLinesThenOfNothing)
{
    constexpr int PerBill = 500;
    QList<qint64> bills;
    QList<qint64> expectedItems;
    BillSaver saver(db(), layout());
    for (int b = 0; b < 3; ++b) {
        QList<Line> lines;
        for (int i = 0; i < PerBill; ++i)
            lines << Line{13 + (b * 7 + i) % 30, double(1 + i % 9), 1};
        const SaveResult r = saver.insertBill(bill(lines), context());
        ASSERT_TRUE(r.saved());
        bills << r.billId;
        for (const Line& l : lines)
            expectedItems << l.itemId;
    }
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid >= ?"), {bills.first()});

    frmMainBill editor(outmodule::state());
    showEditor(editor);
    journaldriving::answerQuery(prompts, QDate(2024, 5, 1), QDate(2024, 5, 31));
    journaldriving::pushDown(prompts, [&](qint64 bill) { return bills.contains(bill); });
    editor.menu(QStringLiteral("MenuCGIn"))->trigger();
    ASSERT_EQ(editor.fps1->lastDataRow(), 3 * PerBill);
    for (int i = 0; i < expectedItems.size(); ++i)
        ASSERT_EQ(editor.fps1->id(i + 1, Code).toLongLong(), expectedItems.at(i)) << "row " << i + 1;
    EXPECT_EQ(editor.fps1->number(2, Qty), 2);

    prompts.onDialog(QStringLiteral("frmMainBillFind"), [](QDialog&) { return int(QDialog::Rejected); });
    editor.menu(QStringLiteral("MenuCGIn"))->trigger();
    EXPECT_EQ(editor.fps1->lastDataRow(), 3 * PerBill);
    prompts.answer(ui::Answer::No);
    editor.close();
}

// The chosen lines are read when the bill is filled: bills unchecked, cancelled or deleted
// after the list was shown are left out and named.
TEST_F(clsSCOutTest, PushDownLeavesOutBillsChangedSinceTheyWereChosen)
{
    BillSaver saver(db(), layout());
    QList<SaveResult> saved;
    for (qint64 item : {13, 14, 15, 16}) {
        saved << saver.insertBill(bill({{item, 2, 1}, {item, 3, 1}}), context());
        ASSERT_TRUE(saved.last().saved());
    }
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid >= ?"), {saved.first().billId});
    const auto id = [&](int i) { return saved.at(i).billId; };

    frmMainBill editor(outmodule::state());
    showEditor(editor);
    journaldriving::answerQuery(prompts, QDate(2024, 5, 1), QDate(2024, 5, 31));
    journaldriving::pushDown(
        prompts, [&](qint64 bill) { return bill >= id(0); },
        [&] {
            db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fchecker = 0 WHERE finterid = ?"), {id(1)});
            db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fcancellation = 1 WHERE finterid = ?"), {id(2)});
            db().execute(QStringLiteral("DELETE FROM icstockbillentry WHERE finterid = ?"), {id(3)});
            db().execute(QStringLiteral("DELETE FROM icstockbill WHERE finterid = ?"), {id(3)});
        });
    editor.menu(QStringLiteral("MenuCGIn"))->trigger();
    EXPECT_EQ(editor.fps1->lastDataRow(), 2);
    EXPECT_EQ(editor.fps1->id(1, Code), QStringLiteral("13"));
    EXPECT_EQ(editor.fps1->number(2, Qty), 3);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("下列采购入库单在选出后已被反审核或作废，其分录没有下推：%1（未审核）、%2（已作废）\n"
                                                    "另有2行分录所在的单据已被删除，没有下推。")
                                         .arg(saved.at(1).billNo, saved.at(2).billNo));
    prompts.answer(ui::Answer::No);
    editor.close();
}

} // namespace
