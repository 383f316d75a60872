// The stock-count module: signed lines at the stock unit cost, red bills that survive a
// reload, and the round an operator makes from the main window.
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "modules/pd/PdModule.h"
#include "modules/pd/clsPD.h"
#include "platform/component/ComponentFactory.h"
#include "platform/report/Report.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/billframe/BillFixture.h"
#include "tests/billframe/JournalDriving.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

namespace {

// Columns of the editor's line grid fps1. The totals grid fps2 is read with the same Qty and
// Amount, so both grids must keep these positions in step.
constexpr int Code = 1, Qty = 6, Price = 7, Amount = 8;

// Runs the count editor against the fixture's database. In the data used here code 0101 is item 13
// and 0102 is item 14, which ties the typed codes to the item ids in the stock and line checks.
class clsPDTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        // The object ends with SetUp, while the editors opened later work from pdmodule::state(),
        // so what its construction prepares has to outlive it. The base SetUp must come first.
        clsPD start;
    }
    // Gives an item exactly one stock row, whatever the fixture held for it. The unit cost the
    // tests expect is amount / qty, so 4 and 10 mean 2.5; a zero qty would leave no such quotient.
    void setStock(qint64 item, double qty, double amount)
    {
        db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = ?"), {item});
        db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?)"), {item, qty, amount});
    }
    // An item without stock comes back as a default Level, because QMap::value does not fail on a
    // missing key.
    StockPosting::Level stockOf(qint64 item) { return StockPosting::current(db()).value(item); }
    // Rows hold item, quantity, price and amount in that order. Sorting by forderid makes index 0
    // the first line typed.
    QList<QVariantList> storedLines(qint64 bill)
    {
        return db().query(QStringLiteral("SELECT fitemid, fqty, fprice, famount FROM icstockbillentry WHERE finterid = ? "
                                         "ORDER BY forderid"), {bill}).rows();
    }
    // A new count bill of the first warehouse with the given lines (code, quantity typed).
    qint64 saveNew(const QList<std::pair<QString, QString>>& lines, bool red = false)
    {
        frmMainBill editor(pdmodule::state());
        showEditor(editor);
        // The bill is turned red before any line is typed, so quantities are entered as a red
        // bill's and take their sign only on saving.
        if (red)
            editor.MenuRed_Click();
        editor.headLookup(1)->setEntry(QStringLiteral("52"), QStringLiteral("01"), QStringLiteral("仓库"));
        int row = 0;
        for (const auto& [code, qty] : lines) {
            // The increment comes before use, so lines start at grid row 1, and the quantity then
            // goes into the same row as its code.
            typeInCell(editor, ++row, Code, code);
            typeInCell(editor, row, Qty, qty);
        }
        editor.MenuSave_Click();
        // ASSERT cannot be used here, since it returns without a value and this function returns
        // an id. Execution goes on after a failed save, which is why callers check the id before
        // reading lines.
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        return editor.billId();
    }
};

TEST_F(clsPDTest, TheMainWindowCreatesItAndItOpensTheCountEditor)
{
    QString error;
    std::unique_ptr<IclsPD> object =
        component::createAs<IclsPD>(QLatin1String(IclsPD::ClassId), QCoreApplication::applicationDirPath(), &error);
    ASSERT_TRUE(object) << error.toStdString();
    // The find code is refused and opens no prompt; only the new-bill code below leads to an
    // editor.
    EXPECT_FALSE(object->newInfo(QString::fromLatin1(IclsPD::FindInfoCode)));
    EXPECT_TRUE(prompts.log().isEmpty());
    EXPECT_EQ(editortyping::captionAndRedMark(prompts, [&] { object->newInfo(QString::fromLatin1(IclsPD::NewInfoCode)); }),
              (QStringList{QStringLiteral("新增盘点单"), QStringLiteral("红字")}));
}

// A loss and a gain at the stock unit cost, stored and posted with their signs; the price is
// the unit cost whatever the purchase-price option says; an empty quantity is stored as 0.
TEST_F(clsPDTest, SignedLinesAtUnitCostMoveTheStockBothWays)
{
    setSession([](Session& s) { s.gFPrice1 = 1; });
    // Started again because SetUp's object was built before the price option changed.
    clsPD start;
    setStock(13, 4, 10);     // unit cost 2.5
    setStock(14, 10, 125);   // unit cost 12.5
    // Read before the save, as the line without a quantity must leave this level exactly as it is.
    const StockPosting::Level item15 = stockOf(15);
    const qint64 bill = saveNew({{QStringLiteral("0101"), QStringLiteral("-3")},
                                 {QStringLiteral("0102"), QStringLiteral("2")},
                                 {QStringLiteral("0103"), QString()}});
    ASSERT_GT(bill, 0);
    const QList<QVariantList> lines = storedLines(bill);
    ASSERT_EQ(lines.size(), 3);
    // The loss is -3 * 2.5 = -7.5 and the gain 2 * 12.5 = 25.
    EXPECT_EQ(lines[0], (QVariantList{13, -3.0, 2.5, -7.5}));
    EXPECT_EQ(lines[1], (QVariantList{14, 2.0, 12.5, 25.0}));
    EXPECT_EQ(lines[2].at(1).toDouble(), 0);
    // Posting adds the signed lines: 4 - 3 = 1 and 10 - 7.5 = 2.5 for the loss, 10 + 2 = 12 and
    // 125 + 25 = 150 for the gain. The unit costs therefore stay 2.5 and 12.5.
    EXPECT_EQ(stockOf(13), (StockPosting::Level{1, 2.5}));
    EXPECT_EQ(stockOf(14), (StockPosting::Level{12, 150}));
    EXPECT_EQ(stockOf(15), item15);
    // No message may complain of an empty field, so the third line was accepted and not merely
    // skipped after a warning.
    EXPECT_TRUE(prompts.messages().filter(QStringLiteral("不能为空")).isEmpty());

    frmMainBill loaded(pdmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = bill});
    EXPECT_EQ(loaded.fps1->number(1, Qty), -3);
    EXPECT_EQ(loaded.fps1->number(1, Amount), -7.5);
    EXPECT_EQ(loaded.fps1->number(2, Qty), 2);
    // Totals keep the signs too: -3 + 2 + 0 = -1 and -7.5 + 25 = 17.5.
    EXPECT_EQ(loaded.fps2->number(1, Qty), -1);
    EXPECT_EQ(loaded.fps2->number(1, Amount), 17.5);
}

// Passing through the code cell of a saved count line prices it at today's unit cost, which
// is a change to the bill.
TEST_F(clsPDTest, PassingThroughTheCodeCellRepricesTheLine)
{
    setStock(13, 4, 10);
    frmMainBill editor(pdmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = 14});
    showEditor(editor);
    ASSERT_EQ(editor.fps1->number(1, Qty), -20);
    // If the stored price were already 2.5, the repricing below could not be told from no change
    // at all.
    ASSERT_NE(editor.fps1->number(1, Price), 2.5);
    ASSERT_FALSE(editor.isChanged());
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    // Moving one column on leaves the code cell, and that alone reprices the line, with nothing
    // typed: -20 * 2.5 = -50.
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code + 1));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), 2.5);
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Amount), -50);
    EXPECT_TRUE(editor.isChanged());
    // Queued before close, which has an unsaved change to ask about; No leaves the stored bill
    // alone.
    prompts.answer(ui::Answer::No);
    editor.close();
}

// A red count bill turns its red columns once when saved; loading turns them back, so saving
// the loaded bill again changes neither the stored lines nor the stock.
TEST_F(clsPDTest, ARedBillSavedReloadedAndSavedAgainStaysAsItWas)
{
    setStock(13, 4, 10);
    // Typed as 3 on a red bill, the line is stored as -3 and -7.5, so stock goes from 4 and 10 to
    // 1 and 2.5.
    const qint64 bill = saveNew({{QStringLiteral("0101"), QStringLiteral("3")}}, true);
    ASSERT_GT(bill, 0);
    const QList<QVariantList> stored = storedLines(bill);
    EXPECT_EQ(stored, (QList<QVariantList>{{13, -3.0, 2.5, -7.5}}));
    const StockPosting::Level after = stockOf(13);
    EXPECT_EQ(after, (StockPosting::Level{1, 2.5}));

    // Each round loads the bill afresh. Were the sign not turned back on loading, the first save
    // would store +3 and the second -3 again, so both rounds are compared. Stock posted on top of
    // the earlier save would drop to -2 and -5.
    for (int round = 0; round < 2; ++round) {
        frmMainBill loaded(pdmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = bill});
        showEditor(loaded);
        EXPECT_TRUE(loaded.ImgRed->isVisibleTo(&loaded));
        EXPECT_EQ(loaded.fps1->number(1, Qty), 3);
        EXPECT_EQ(loaded.fps1->number(1, Price), 2.5);
        loaded.MenuSave_Click();
        ASSERT_TRUE(loaded.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(storedLines(bill), stored) << "round " << round;
        EXPECT_EQ(stockOf(13), after) << "round " << round;
    }
}

// The print reads the template's view; the module keeps its own for loading and listing.
TEST_F(clsPDTest, PrintingLeavesTheModulesView)
{
    setStock(13, 4, 10);
    const qint64 bill = saveNew({{QStringLiteral("0101"), QStringLiteral("-1")}});
    // The print template is pointed at a view other than the module's vPD, so a print that
    // overwrote the module's view would show in the next check.
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fViewName = 'vGIn' WHERE ftypeid = 5"));
    frmMainBill editor(pdmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = bill});
    ASSERT_TRUE(editor.initReport());
    EXPECT_EQ(pdmodule::state().gBillView, QStringLiteral("vPD"));
    // Moving to another bill and then opening the saved one both happen after the report is set
    // up, when a replaced view would disturb loading.
    editor.MenuFirst_Click();
    frmMainBill again(pdmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = bill});
    EXPECT_EQ(again.fps1->number(1, Qty), -1);
}

using CountFromMainWindowTest = MainWindowFixture;

// 录入盘点单 with a gain and a loss, saved; 查询盘点单 lists it in the journal.
TEST_F(CountFromMainWindowTest, RecordAGainAndALossThenFindThem)
{
    useBuiltModule(QStringLiteral("PelvanPD"));
    // The fixture brings its own stock, so the test compares differences and not fixed levels.
    const QMap<qint64, StockPosting::Level> before = StockPosting::current(db());
    qint64 saved = 0;
    // Handlers are registered before launch, which opens the dialog they answer. The id is copied
    // out because the editor is not available afterwards; it stays 0 if the handler never runs,
    // and the check after launch catches that.
    prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
        auto& editor = static_cast<frmMainBill&>(d);
        editortyping::showEditor(editor);
        editor.headLookup(1)->setEntry(QStringLiteral("52"), QStringLiteral("01"), QStringLiteral("仓库"));
        editortyping::typeInCell(editor, 1, Code, QStringLiteral("0101"));
        editortyping::typeInCell(editor, 1, Qty, QStringLiteral("2"));
        editortyping::typeInCell(editor, 2, Code, QStringLiteral("0102"));
        editortyping::typeInCell(editor, 2, Qty, QStringLiteral("-1"));
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        saved = editor.billId();
        editortyping::screenshot(editor, QStringLiteral("count-editor.png"));
        return int(QDialog::Accepted);
    });
    launch("lbl_3");
    ASSERT_GT(saved, 0);
    const QMap<qint64, StockPosting::Level> after = StockPosting::current(db());
    EXPECT_EQ(after.value(13).qty, before.value(13).qty + 2);
    EXPECT_EQ(after.value(14).qty, before.value(14).qty - 1);

    int rows = 0;
    journaldriving::answerQuery(prompts, QDate::currentDate().addDays(-1), QDate::currentDate());
    prompts.onDialog(QStringLiteral("frmMainBillResult"), [&](QDialog& d) {
        auto& journal = static_cast<frmMainBillResult&>(d);
        journal.resize(1200, 600);
        journal.show();
        EXPECT_EQ(journal.windowTitle(), QStringLiteral("盘点单"));
        // The journal has a row for each bill line, so one bill with a gain and a loss gives 2.
        rows = int(journaldriving::rowsOf(journal, [&](qint64 bill) { return bill == saved; }).size());
        editortyping::screenshot(journal, QStringLiteral("count-journal.png"));
        return int(QDialog::Rejected);
    });
    launch("lblFind_2");
    EXPECT_EQ(rows, 2);
}

} // namespace
