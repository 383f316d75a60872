/*
 * Drives the setup windows through their menu handlers and grids, then compares what they show
 * with what the database holds. A typical test prepares rows through db(), opens a window on a
 * type id, acts on it, saves, and reads the table back as strings joined with bars. Dialogs and
 * questions are met by handlers and answers given to prompts, which have to be in place before the
 * command that raises them. Rows a window is meant to load must likewise be stored before it is
 * constructed.
 */
#include "billframe/journal/BillJournal.h"
#include "modules/setup/FindFields.h"
#include "modules/setup/ResultColumns.h"
#include "modules/setup/clsTAVOSetup.h"
#include "modules/setup/frmBillResult.h"
#include "modules/setup/frmResultInfoSetup.h"
#include "modules/setup/frmSetupFind.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/modules/setup/SetupFixture.h"
#include "tests/support/InjectedFault.h"

#include <QApplication>
#include <QMenu>
#include <memory>

namespace {

// Adds to the fixture what several tests share: filling a grid from the field tree, widening kind
// 1, and one insert fault at a time, owned here so that it cannot outlast its test.
class ListSetupTest : public SetupFixture {
protected:
    // Adds every field of the window's tree, in tree order.
    static void addAllFields(FieldSetupWindow& w)
    {
        // Field keys run D1, D2 and so on without a gap, and the first missing key ends the loop.
        // The insert command works on the selected node, so each key is selected first.
        for (int n = 1; w.tv1->contains(QStringLiteral("D%1").arg(n)); ++n) {
            w.tv1->selectKey(QStringLiteral("D%1").arg(n));
            w.MenuInsertField_Click();
        }
    }

    // Gives kind 1 enough user columns that its view offers `count` distinct fields.
    void widenKind1To(int count)
    {
        DesignerLayout layout = load();
        // Only the shortfall is added: with 20 fields described and 60 wanted, i runs from 20 to
        // 59 and adds 40 columns. The running number keeps their captions distinct. Nothing is
        // added when there are enough already.
        const int have = db().scalar(QStringLiteral("SELECT count(*) FROM tblViewDesc WHERE ftypeid = 1")).toInt();
        for (int i = have; i < count; ++i)
            layout.addColumn(QStringLiteral("A"), 1000).caption = QStringLiteral("附加%1").arg(i, 2, 10, QLatin1Char('0'));
        save(layout);
    }

    // Makes inserts of one entry into `table` fail, in place of an earlier such fault.
    void failInsertsAt(const QString& table, int entry)
    {
        // The new fault is constructed before the assignment destroys the old one, so both exist
        // for a moment. The condition picks out a single entry, and "disk full" is the text a test
        // later looks for in the message shown.
        m_fault = std::make_unique<testing_support::InjectedFault>(
            db(), table, QStringLiteral("INSERT"), QStringLiteral("NEW.fEntryId = %1").arg(entry), QStringLiteral("disk full"));
    }

    void TearDown() override
    {
        // The fault was built on db(), so it goes before the fixture is torn down.
        m_fault.reset();
        SetupFixture::TearDown();
    }

private:
    std::unique_ptr<testing_support::InjectedFault> m_fault;
};

TEST_F(ListSetupTest, ListsOfferBillKindsAndOwnTableClassesWithTheirTypeIds)
{
    struct Case { SetupListSource source; int firstId; QString firstName; int rows; };
    const Case cases[] = {
        {SetupListSource::BillKinds, 1, QStringLiteral("采购入库单"), 3},
        {SetupListSource::ItemClasses, 6001, QStringLiteral("客户"), 7},   // class 100 keeps its own table out
    };
    for (const Case& c : cases) {
        frmBillResult w(c.source);
        // Row 0 of the grid is the heading, hence the one taken off; the data rows are 1 to
        // c.rows, which also makes c.rows the last row's index.
        ASSERT_EQ(w.vsf1->rowCount() - 1, c.rows);
        EXPECT_EQ(w.vsf1->text(1, 0).toInt(), c.firstId);
        EXPECT_EQ(w.vsf1->text(1, 2), c.firstName);
        EXPECT_EQ(w.vsf1->currentRow(), c.rows);   // the last row is current after loading
    }

    // An empty list opens nothing and says nothing.
    db().execute(QStringLiteral("DELETE FROM tblFindInfo"));
    frmBillResult empty(SetupListSource::BillKinds);
    empty.MenuSetupFormat_Click();
    empty.MenuSetupFind_Click();
    EXPECT_EQ(empty.handedTypeId(), 0);
    EXPECT_TRUE(prompts.log().isEmpty());
}

TEST_F(ListSetupTest, ModuleClassOpensTheListOfItsCommand)
{
    QStringList opened;
    for (const char* name : {"frmBillResult", "frmBillResult1"}) {
        // Both handlers append to the same list, so the comparison below checks the order of
        // opening as well as each window's name and title. The same code is passed to both calls;
        // the method called decides which list opens.
        prompts.onDialog(QString::fromLatin1(name), [&](QDialog& d) {
            opened << d.objectName() + QLatin1Char('|') + d.windowTitle();
            return 0;
        });
    }
    clsTAVOSetup setup;
    setup.selfResult(QString::fromLatin1(IclsTAVOSetup::SelfResultCode));
    setup.selfResult1(QString::fromLatin1(IclsTAVOSetup::SelfResultCode));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmBillResult|单据窗体信息设置"),
                                   QStringLiteral("frmBillResult1|基础资料结果窗体设置")}));
}

// Each menu of the list window opens with its own Alt key.
TEST_F(ListSetupTest, ListWindowMenusOpenByTheirOwnKeys)
{
    for (const SetupListSource source : {SetupListSource::BillKinds, SetupListSource::ItemClasses}) {
        frmBillResult w(source);
        w.show();
        w.activateWindow();
        // The Alt keys are sent to the window as keyboard input, so it has to be active before the
        // first one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const struct {
            Qt::Key key;
            QString menu;
            QString firstCommand;
        } menus[] = {{Qt::Key_F, QStringLiteral("文件(&F)"), QStringLiteral("关闭")},
                     {Qt::Key_O, QStringLiteral("格式(&O)"), QStringLiteral("设置格式")}};
        for (const auto& m : menus) {
            SCOPED_TRACE(m.menu.toStdString());
            QTest::keyClick(&w, m.key, Qt::AltModifier);
            // Without an open popup the cast yields null, and the assertion stops the test before
            // the menu is used.
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(open);
            EXPECT_EQ(open->title(), m.menu);
            EXPECT_EQ(open->actions().value(0)->text(), m.firstCommand);
            // Closed so that the next key's check cannot find this menu still open.
            open->close();
        }
    }
}

TEST_F(ListSetupTest, ListWindowHandsTheChosenRowsIdToTheSetupItOpens)
{
    frmBillResult w(SetupListSource::ItemClasses);
    int opened = 0;
    prompts.onDialog(QStringLiteral("frmResultInfoSetup"), [&](QDialog& d) {
        opened = static_cast<frmResultInfoSetup&>(d).typeId();
        return 0;
    });
    // Row 3 carries 6003 and row 1, chosen further down, carries 6001. As the ids differ, a value
    // left in opened by the first dialog cannot satisfy the second check.
    w.vsf1->setCurrentRow(3);
    w.MenuSetupFormat_Click();
    EXPECT_EQ(opened, 6003);
    prompts.onDialog(QStringLiteral("frmSetupFind"), [&](QDialog& d) {
        opened = static_cast<frmSetupFind&>(d).typeId();
        return 0;
    });
    w.vsf1->setCurrentRow(1);
    w.MenuSetupFind_Click();
    EXPECT_EQ(opened, 6001);
}

TEST_F(ListSetupTest, SixtyColumnsSetForKind1AllReachTheJournal)
{
    // Has to come before the window is opened, so that its tree offers all sixty fields.
    widenKind1To(60);
    frmResultInfoSetup w(1, false);
    db().execute(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = 1"));
    // The window loaded its rows before the table was emptied, so the grid is cleared by hand.
    // Each deletion asks for confirmation, which is why a Yes is supplied on every pass; row 1 is
    // deleted each time as the rest move up.
    while (w.rowCount() > 0) {
        w.fps1->setActiveCell(1, 1, ui::Notify::No);
        prompts.answer(ui::Answer::Yes);
        w.MenuEditDel_Click();
    }
    addAllFields(w);
    ASSERT_EQ(w.rowCount(), 60);
    // Marks the last row, so that the flag can be checked on the journal's last column.
    w.fps1->setText(60, frmResultInfoSetup::Sum, QStringLiteral("1"));
    ASSERT_TRUE(w.saveResultColumns());

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) || '|' || min(fEntryId) || '|' || max(fEntryId)"
                                         " FROM tblFindInfoEntry WHERE ftypeid = 1")).toString(),
              QStringLiteral("60|1|60"));
    const JournalData journal = BillJournal(db(), 1, QStringLiteral("vGIn")).load(SqlWhere{});
    // The journal puts three columns of its own ahead of the sixty, giving 63; index 3, counted
    // from 0, is therefore the grid's row 1. Names are compared in lower case because the two
    // sides may spell them differently.
    ASSERT_EQ(journal.columns.size(), 63);
    EXPECT_EQ(journal.columns.at(3).field.toLower(), w.fps1->text(1, 1).toLower());
    EXPECT_TRUE(journal.columns.last().summed);
    ASSERT_GT(journal.rowCount(), 0);
    EXPECT_EQ(journal.cells(0).size(), 63);

    // Opened again, the setup shows all sixty in order.
    frmResultInfoSetup again(1, false);
    EXPECT_EQ(again.rowCount(), 60);
    EXPECT_EQ(again.fps1->text(60, 1), w.fps1->text(60, 1));
}

TEST_F(ListSetupTest, ColumnRowsKeepTheirChoicesAndOrder)
{
    db().execute(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = 6003"));
    // The rows differ in every choice the save must keep, and include two values it changes: a
    // null width and the alignment 2.
    db().execute(QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign,"
                                " fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES"
                                " (6003, 1, 'a', 'A', 7, '#,###', 1, 1, 0, 1, NULL),"
                                " (6003, 2, 'b', 'B', 2, '', 0, 0, 1, 1, 1500),"
                                " (6003, 3, 'c', 'C', 4, '', 1, 0, 0, 1, 300)"));
    frmResultInfoSetup w(6003, true);
    EXPECT_TRUE(w.fps1->isColumnHidden(frmResultInfoSetup::Sum));
    EXPECT_FALSE(w.fps1->isColumnHidden(frmResultInfoSetup::Width));
    EXPECT_EQ(w.fps1->text(1, frmResultInfoSetup::Align), QStringLiteral("右对齐"));
    EXPECT_EQ(w.fps1->text(2, frmResultInfoSetup::Align), QString());   // 2 is no alignment of ours
    w.fps1->setActiveCell(3, 2, ui::Notify::No);
    // Moves c from row 3 above b, and the active row follows it to 2.
    w.MenuMovePrevious_Click();
    EXPECT_EQ(w.fps1->activeRow(), 2);
    ASSERT_TRUE(w.saveResultColumns());
    // The order is now a, c, b, renumbered 1 to 3. Row a keeps its sum flag although that column
    // is hidden, and its null width comes back as 0. Row b's alignment 2, shown as blank, is
    // stored as 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT fEntryId, fFieldName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fWidth"
                                  " FROM tblFindInfoEntry WHERE ftypeid = 6003 ORDER BY fEntryId")),
              (QStringList{QStringLiteral("1|a|7|#,###|1|1|0|0"), QStringLiteral("2|c|4||1|0|0|300"),
                           QStringLiteral("3|b|1||0|0|1|1500")}));
}

TEST_F(ListSetupTest, AddingTakesEachFieldOnceWithItsCaptionAndDefaults)
{
    db().execute(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = 1"));
    // The caption ends in a full-width colon, which the title taken from it must not have.
    db().execute(QStringLiteral("UPDATE tblViewDesc SET fFieldDesc = '规格型号：' WHERE ftypeid = 1 AND fFieldName = 'fNote'"));
    frmResultInfoSetup w(1, false);
    EXPECT_EQ(w.rowCount(), 0);
    // D0 is a node of the tree but not a field, so inserting it adds no row.
    w.tv1->selectKey(QStringLiteral("D0"));
    w.MenuInsertField_Click();
    EXPECT_EQ(w.rowCount(), 0);
    addAllFields(w);
    const int all = w.rowCount();
    // The second pass meets only fields already in the grid and must add none.
    addAllFields(w);
    EXPECT_EQ(w.rowCount(), all);
    QStringList titles;
    for (int r = 1; r <= all; ++r)
        titles << w.fps1->text(r, 2);
    EXPECT_TRUE(titles.contains(QStringLiteral("规格型号")));
    ASSERT_TRUE(w.saveResultColumns());
    // DISTINCT leaves a single line only if all the added rows share the same defaults: alignment
    // 1, no format, shown, neither summed nor merged, and a null width.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fWidth"
                                  " FROM tblFindInfoEntry WHERE ftypeid = 1")),
              QStringList{QStringLiteral("1||1|0|0|<null>")});

    // A deleted field can be added again.
    w.fps1->setActiveCell(1, 1, ui::Notify::No);
    prompts.answer(ui::Answer::Yes);
    w.MenuEditDel_Click();
    EXPECT_EQ(w.rowCount(), all - 1);
    // Only the deleted field is missing from the grid, so this pass adds one row and brings the
    // count back to all.
    addAllFields(w);
    EXPECT_EQ(w.rowCount(), all);
}

TEST_F(ListSetupTest, FailedOrRefusedSavesLeaveTheStoredRowsAsTheyWere)
{
    const QString columns = QStringLiteral("SELECT * FROM tblFindInfoEntry WHERE ftypeid = 1 ORDER BY fEntryId");
    const QString fields = QStringLiteral("SELECT * FROM tblFindInfoEntry2 WHERE ftypeid = 1 ORDER BY fEntryId");
    const QStringList storedColumns = rows(columns);
    const QStringList storedFields = rows(fields);
    // Entry 2 is made to fail and row 2 is edited below, so the test needs stored rows beyond the
    // first.
    ASSERT_GT(storedColumns.size(), 2);

    frmResultInfoSetup result(1, false);
    result.fps1->setText(1, 2, QStringLiteral("改过"));
    // Failing at entry 2 rather than 1 lets an earlier insert succeed first, so unchanged rows
    // afterwards show that the whole save was undone.
    failInsertsAt(QStringLiteral("tblFindInfoEntry"), 2);
    EXPECT_FALSE(result.saveResultColumns());
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("disk full")));
    EXPECT_EQ(rows(columns), storedColumns);
    EXPECT_EQ(result.fps1->text(1, 2), QStringLiteral("改过"));   // the edit stays for another try

    frmSetupFind find(1);
    ASSERT_GT(find.rowCount(), 1);
    find.fps1->setText(1, 2, QStringLiteral("改过"));
    // This also lifts the fault on tblFindInfoEntry, so the refusal of the result window further
    // down comes from the blank title alone.
    failInsertsAt(QStringLiteral("tblFindInfoEntry2"), 2);
    EXPECT_FALSE(find.saveFindFields());
    EXPECT_EQ(rows(fields), storedFields);

    // A blank title stops the save before anything is written; so does an empty grid.
    result.fps1->setText(2, 2, QStringLiteral("  "));
    EXPECT_FALSE(result.saveResultColumns());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请输入标题名称！"));
    EXPECT_EQ(result.fps1->activeRow(), 2);
    EXPECT_EQ(rows(columns), storedColumns);
}

TEST_F(ListSetupTest, FindFieldsStoreKindClassAndCodeOrNameInGridOrder)
{
    db().execute(QStringLiteral("DELETE FROM tblFindInfoEntry2 WHERE ftypeid = 1"));
    // One date field with no class, and one field of kind 2 with class 2 and the name chosen; the
    // grid shows class and choice for the second, while the date's code-or-name cell stays blank.
    db().execute(QStringLiteral("INSERT INTO tblFindInfoEntry2 (ftypeid, fEntryId, fFieldName, fTitlename, fNumType,"
                                " fItemclassid, fNumberName, fIsDefault) VALUES"
                                " (1, 1, 'fdate', '日期', 3, 0, 0, 1), (1, 2, 'fsupplyid', '供应商', 2, 2, 1, 1)"));
    frmSetupFind w(1);
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_EQ(w.fps1->text(1, frmSetupFind::NumType), QStringLiteral("日期"));
    EXPECT_EQ(w.fps1->text(1, frmSetupFind::CodeOrName), QString());
    EXPECT_EQ(w.fps1->text(2, frmSetupFind::ItemClass), QStringLiteral("供应商"));
    EXPECT_EQ(w.fps1->text(2, frmSetupFind::CodeOrName), QStringLiteral("名称"));
    w.fps1->setActiveCell(1, 1, ui::Notify::No);
    // Sends fdate to the bottom, which makes fsupplyid row 1, the row whose kind is changed next.
    w.MenuMoveLast_Click();
    w.fps1->setComboIndex(1, frmSetupFind::NumType, 1);   // 数字
    addAllFields(w);
    const int all = w.rowCount();
    ASSERT_TRUE(w.saveFindFields());
    // Changing the kind of fsupplyid from 2 to 1 leaves its class 2 and name flag 1 alone. Entry 3
    // is the first field added by addAllFields, with the defaults 2, 0 and 0; its name is read
    // from the grid because it depends on the tree's order.
    EXPECT_EQ(rows(QStringLiteral("SELECT fEntryId, fFieldName, fNumType, fItemclassid, fNumberName FROM tblFindInfoEntry2"
                                  " WHERE ftypeid = 1 AND fEntryId <= 3 ORDER BY fEntryId")),
              (QStringList{QStringLiteral("1|fsupplyid|1|2|1"), QStringLiteral("2|fdate|3|0|0"),
                           QStringLiteral("3|") + w.fps1->text(3, 1) + QStringLiteral("|2|0|0")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblFindInfoEntry2 WHERE ftypeid = 1")).toInt(), all);
}

} // namespace
