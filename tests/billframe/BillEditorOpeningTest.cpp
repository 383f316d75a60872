// What one opening of the editor is asked to do stays with that editor: a new bill never
// browses, a save acts on exactly what the mode says, and nothing of one opening leaks into
// the next.
#include "billframe/editor/HeadLookup.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/billframe/BillFixture.h"

#include <QAction>
#include <QLabel>
#include <random>

namespace {

constexpr int Code = 1, Qty = 6, Price = 7, Amount = 8;
// Tool bar positions of the four browse buttons, both ends included.
constexpr int NavigationFirst = 11, NavigationLast = 14;

// Holds the helpers for the tests of single openings and for the random test, whose fixture
// derives from this one.
class BillEditorOpeningTest : public BillFixture {
protected:
    static EditorOpening fromJournal(qint64 billId, const QStringList& list)
    {
        return EditorOpening{.mode = EditorOpening::Modify, .billId = billId, .billIds = list, .fromJournal = true};
    }
    // One button that is visible or enabled is enough for true, so false means that all four are
    // both hidden and disabled.
    static bool offersBrowsing(frmMainBill& editor)
    {
        for (int position = NavigationFirst; position <= NavigationLast; ++position)
            if (editor.Toolbar1->at(position)->isVisible() || editor.Toolbar1->at(position)->isEnabled())
                return true;
        return false;
    }
    int inboundBills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype = 1")).toInt(); }
    // The ids in ascending order and as text, the form in which an opening takes its list.
    QStringList inboundIds()
    {
        QStringList ids;
        for (const QVariantList& row : db().query(QStringLiteral("SELECT finterid FROM icstockbill WHERE ftrantype = 1 ORDER BY finterid")).rows())
            ids << row.at(0).toString();
        return ids;
    }
};

TEST_F(BillEditorOpeningTest, AnEditorThatCannotFindItsBillLeavesTheNextOneWorkingOutPrices)
{
    {
        // There is no bill 99999, so this opening ends with a message. The editor is gone before
        // the next one is built, and anything it left behind in the shared state would show there.
        frmMainBill missing(state, fromJournal(99999, {QStringLiteral("99999")}));
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据读取错误!")});
    }
    frmMainBill editor(state);
    showEditor(editor);
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    typeInCell(editor, 1, Qty, QStringLiteral("4"));
    // Typing the amount works the price out backwards, 10 / 4 = 2.5. This fails if the missing
    // bill left the calculation switched off.
    typeInCell(editor, 1, Amount, QStringLiteral("10"));
    EXPECT_EQ(editor.fps1->number(1, Price), 2.5);
}

TEST_F(BillEditorOpeningTest, ANewBillNeverBrowsesAndTheMarkOfARedBillIsRed)
{
    frmMainBill fresh(state);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_TRUE(fresh.isMaximized());
    EXPECT_FALSE(offersBrowsing(fresh));
    fresh.MenuRed_Click();
    EXPECT_TRUE(fresh.ImgRed->isVisible());
    // Polishing applies the style to the label and can still change its palette, so it comes
    // before the colour is read.
    fresh.ImgRed->ensurePolished();
    EXPECT_EQ(fresh.ImgRed->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    fresh.close();

    frmMainBill editor(state, fromJournal(5, {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("7")}));
    showEditor(editor);
    EXPECT_TRUE(offersBrowsing(editor));
    // The editor was opened with a list of three bills, yet turning to a new bill must end the
    // browsing.
    editor.MenuNew_Click();
    EXPECT_FALSE(offersBrowsing(editor));
    // The commands are called directly, past the hidden buttons, and must do nothing: the mode
    // stays New and the bill id 0.
    editor.MenuNext_Click();
    editor.MenuLast_Click();
    EXPECT_EQ(editor.mode(), EditorOpening::New);
    EXPECT_EQ(editor.billId(), 0);
    EXPECT_TRUE(editor.fps1->text(1, Code).isEmpty());
    editor.close();
}

// A saved bill opens as it showed when it was saved: each head entry by its name, the first
// one too, and each goods line by its code. Kinds 1, 3 and 5 have different head entries.
TEST_F(BillEditorOpeningTest, AReopenedBillShowsItsHeadEntriesByName)
{
    const struct {
        int kind;
        qint64 billId;
        QStringList heads;
    } bills[] = {
        {1, 1, {QStringLiteral("深圳华强电子有限公司"), QStringLiteral("原料仓")}},
        {3, 3, {QStringLiteral("生产部"), QStringLiteral("张伟"), QStringLiteral("原料仓")}},
        {5, 14, {QStringLiteral("原料仓"), QStringLiteral("陈静")}},
    };
    for (const auto& b : bills) {
        SCOPED_TRACE(b.kind);
        // Each kind gets a state of its own, started before the editor is built on it, in place of
        // the one from the fixture.
        BillModuleState kindState{BillProfile{.kind = b.kind}};
        kindState.start();
        frmMainBill editor(kindState, fromJournal(b.billId, {QString::number(b.billId)}));
        showEditor(editor);
        QStringList shown;
        // The head boxes count from 1, so the first name is compared with td[1].
        for (int i = 1; i <= b.heads.size(); ++i)
            shown << editor.td[i]->text();
        EXPECT_EQ(shown, b.heads);
        EXPECT_EQ(editor.fps1->text(1, Code), QStringLiteral("0101"));
        editor.close();
    }
}

// New, copy, browse and save in random order: the stored bills grow by exactly the saves of
// new bills, and the stock always equals a rebuild.
class BillEditorRandomTest : public BillEditorOpeningTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // Draws from the seeded generator like the other random choices, so a seed repeats the same
    // run.
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // Fills in only what is missing, so a copied bill keeps its supplier and its first line.
    // Without a supplier the save would be refused.
    void fillNewBill(frmMainBill& editor)
    {
        if (editor.headLookup(1)->entryId().isEmpty())
            editor.headLookup(1)->setEntry(QStringLiteral("43"), QStringLiteral("01"), QStringLiteral("深圳华强电子有限公司"));
        if (editor.fps1->text(1, Code).isEmpty()) {
            typeInCell(editor, 1, Code, chance(0.5) ? QStringLiteral("0101") : QStringLiteral("0201"));
            // rng() % 9 gives 0 to 8, so the quantity is 1 to 9 and never zero.
            typeInCell(editor, 1, Qty, QString::number(1 + int(rng() % 9)));
        }
    }
    void save(frmMainBill& editor)
    {
        // Taken before the save, so that the count rests on what the editor held when the save
        // began.
        const bool isNew = editor.mode() == EditorOpening::New;
        if (isNew)
            fillNewBill(editor);
        editor.MenuSave_Click();
        // Only a new bill whose save succeeded adds to the count; saving a stored bill again or
        // failing to save must leave it as it is.
        if (isNew && editor.saveSucceeded())
            ++expected;
    }
    // New and copy ask first when the bill changed; the operator then drops the changes.
    void leaving(frmMainBill& editor)
    {
        // An unchanged bill brings no question, so an answer is set only for a changed one.
        if (editor.isChanged())
            prompts.answer(ui::Answer::No);
    }

    std::mt19937 rng{GetParam()};
    int expected = 0;
};

TEST_P(BillEditorRandomTest, StoredBillsGrowOnlyBySavedNewBills)
{
    // Starts from the bills already stored, so that only the growth during the run is followed.
    expected = inboundBills();
    const QStringList ids = inboundIds();
    frmMainBill editor(state, fromJournal(ids.at(2).toLongLong(), ids));
    showEditor(editor);
    for (int step = 0; step < 30; ++step) {
        // A 2 drawn while the bill has changes falls through to the save, so browsing starts only
        // from an unchanged bill and needs no answer.
        const int pick = int(rng() % 4);
        if (pick == 0) {
            leaving(editor);
            editor.MenuNew_Click();
        } else if (pick == 1) {
            leaving(editor);
            editor.MenuCopy_Click();
        } else if (pick == 2 && !editor.isChanged()) {
            // One of the four browse commands is drawn at random. On a new bill they have no
            // effect, and the checks below hold all the same.
            void (frmMainBill::*moves[])() = {&frmMainBill::MenuFirst_Click, &frmMainBill::MenuPre_Click,
                                              &frmMainBill::MenuNext_Click, &frmMainBill::MenuLast_Click};
            (editor.*moves[rng() % 4])();
        } else {
            save(editor);
        }
        // Checked after each step and with ASSERT, so the run stops at the step that first goes
        // wrong and names it.
        ASSERT_EQ(inboundBills(), expected) << "step " << step;
        ASSERT_EQ(StockPosting::current(db()), StockPosting::rebuild(db())) << "step " << step;
    }
    prompts.clear();
    leaving(editor);
    editor.close();
}

// Three given seeds, each a separate run of thirty steps.
INSTANTIATE_TEST_SUITE_P(Seeds, BillEditorRandomTest, ::testing::Values(3u, 11u, 2026u));

} // namespace
