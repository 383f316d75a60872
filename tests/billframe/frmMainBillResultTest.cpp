/*
 * Runs the bill query from its dialog to the journal and back, as the module does. query()
 * registers a handler for each of the two windows and calls openBillQuery; the first handler fills
 * and confirms the dialog, the second shows the journal, lets the test act in it and closes it if
 * it is still open. What was chosen comes back as a BillSelection and is also left in the shared
 * state. Answers to questions, inputs and file choices are queued in prompts before the action
 * that asks for them. The expected counts rest on the demo bills of May 2024.
 */
#include "billframe/journal/BillQuery.h"
#include "billframe/JournalProfile.h"
#include "billframe/editor/frmTip.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "common/mdlMain.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/billframe/BillFixture.h"
#include "tests/platform/sheet/UnwritableFolder.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

namespace {

class frmMainBillResultTest : public BillFixture {
protected:
    using FindStep = std::function<void(frmMainBillFind&)>;
    using JournalStep = std::function<void(frmMainBillResult&)>;

    // One run of the module's bill query: the dialog, set up and confirmed over May 2024, then
    // the journal, where `inJournal` acts before the operator would close it.
    BillSelection query(int mode, const JournalStep& inJournal, const FindStep& setUp = {})
    {
        // The step is captured by value because prompts keeps the handler, which could otherwise
        // hold a reference to an argument that is gone.
        prompts.onDialog(QStringLiteral("frmMainBillFind"), [setUp](QDialog& d) {
            auto& find = static_cast<frmMainBillFind&>(d);
            find.dtp[0]->setDate(QDate(2024, 5, 1));
            find.dtp[1]->setDate(QDate(2024, 5, 31));
            // The step is optional, and calling an empty std::function throws. It runs after the
            // dates are set, so it can replace them.
            if (setUp)
                setUp(find);
            find.cmdXPOK_Click();
            return find.result();
        });
        prompts.onDialog(QStringLiteral("frmMainBillResult"), [inJournal](QDialog& d) {
            auto& journal = static_cast<frmMainBillResult&>(d);
            journal.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&journal));
            inJournal(journal);
            // A command such as MenuEditDown may already have closed the journal with its own
            // result; reject() would then overwrite it.
            if (journal.isVisible())
                journal.reject();
            return journal.result();
        });
        // The profile is put into the state before the query opens, because the windows are built
        // from there.
        state.profile.journal = profile;
        return openBillQuery(state, mode);
    }

    static QList<int> rowsOf(const frmMainBillResult& journal, qint64 bill)
    {
        // Column 0 holds the bill's id, and a bill has one row per line. The headings in row 0 and
        // the totals in the last row are passed over. A bill that is not listed gives an empty
        // list, on which first() and last() must not be called.
        QList<int> rows;
        for (int r = 1; r < journal.vsf1->rowCount() - 1; ++r)
            if (journal.vsf1->text(r, 0).toLongLong() == bill)
                rows << r;
        return rows;
    }
    static void select(frmMainBillResult& journal, const QList<int>& rows)
    {
        // The journal opens on the totals row, so the current row is moved to the first wanted one
        // before the rows are ticked. The list must not be empty.
        journal.vsf1->setCurrentRow(rows.first());
        for (int r : rows)
            journal.vsf1->selectRow(r, true);
    }
    int billStatus(qint64 bill)
    {
        return db().scalar(QStringLiteral("SELECT fstatus FROM icstockbill WHERE finterid = ?"), {bill}).toInt();
    }
    void saveScreenshot(QWidget& window, const QString& name)
    {
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
        dir.mkpath(QStringLiteral("."));
        EXPECT_TRUE(window.grab().save(dir.filePath(name)));
    }

    JournalProfile profile;
};

TEST_F(frmMainBillResultTest, TheJournalListsTheBillsWithCaptionTotalsAndIds)
{
    query(0, [this](frmMainBillResult& journal) {
        EXPECT_EQ(journal.windowTitle(), QStringLiteral("采购入库单"));
        // One row of headings, 37 bill lines and one row of totals make 39 rows.
        EXPECT_EQ(journal.vsf1->rowCount(), 1 + 37 + 1);
        // The time has three decimals of which the last is 0, as in 0.010秒. The brackets are
        // escaped because they belong to the text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^共计:9张单据,37条信息\\(取数时间\\d+\\.\\d\\d0秒\\)$"))
                        .match(journal.lblTitle->text()).hasMatch())
            << journal.lblTitle->text().toStdString();
        const int totals = journal.vsf1->rowCount() - 1;
        // Columns 0 to 2 are hidden keys, so column 3 is the first one seen and carries the
        // caption of the totals.
        EXPECT_EQ(journal.vsf1->text(totals, 3), QStringLiteral("合计"));
        EXPECT_EQ(journal.vsf1->currentRow(), totals);
        for (int col : {0, 1, 2})
            EXPECT_TRUE(journal.vsf1->isColumnHidden(col));
        EXPECT_EQ(journal.vsf1->rowBackground(1), QColor(255, 255, 240)) << "bill 1 is checked";
        EXPECT_EQ(journal.vsf1->rowBackground(rowsOf(journal, 4).first()), QColor(240, 255, 255));
        // A line above the first row of a bill sets it off from the one before; its later rows
        // have none.
        EXPECT_TRUE(journal.vsf1->rowBorder(rowsOf(journal, 4).first()).top);
        EXPECT_FALSE(journal.vsf1->rowBorder(rowsOf(journal, 4).last()).top);
        // The ids are distinct, though a bill has several rows: nine ids for the nine bills in the
        // caption.
        EXPECT_EQ(journal.billIds(), QStringList({"1", "2", "4", "5", "7", "8", "12", "15", "19"}));
        journal.resize(1100, 600);
        saveScreenshot(journal, QStringLiteral("frmMainBillResult.png"));
    });
}

TEST_F(frmMainBillResultTest, PushDownHandsBackEveryLineAndAppendTheDistinctBills)
{
    // Choosing bills offers only checked ones: bills 1 and 2 of the demo.
    const auto chooseBills1And2 = [](frmMainBillResult& journal) {
        ASSERT_EQ(journal.vsf1->rowCount(), 1 + 9 + 1);
        // mid(0, 2) takes the first two lines of bill 1 and mid(2, 1) the third line of bill 2,
        // which gives the line numbers 1, 2 and 3 expected below.
        select(journal, rowsOf(journal, 1).mid(0, 2) + rowsOf(journal, 2).mid(2, 1));
        journal.vsf1->selectRow(journal.vsf1->rowCount() - 1, true);   // the 合计 row is never chosen
    };
    const BillSelection down = query(2, [&](frmMainBillResult& journal) {
        EXPECT_FALSE(journal.MenuEdit->menuAction()->isVisible());
        EXPECT_TRUE(journal.MenuEdit1->menuAction()->isVisible());
        EXPECT_FALSE(journal.menu(QStringLiteral("MenuEditAppend"))->isVisible());
        EXPECT_TRUE(journal.menu(QStringLiteral("MenuEditDown"))->isVisible());
        for (int position = 1; position < journal.Toolbar1->count(); ++position)
            EXPECT_FALSE(journal.Toolbar1->at(position)->isVisible()) << position;
        EXPECT_TRUE(journal.Toolbar1->byKey(QStringLiteral("Exit"))->isVisible());
        chooseBills1And2(journal);
        journal.MenuEditDown_Click();
        // The command closes the journal itself, so query() must not reject it afterwards.
        EXPECT_FALSE(journal.isVisible());
    });
    EXPECT_EQ(down.returnString(), QStringLiteral("1,1,2"));
    EXPECT_EQ(down.returnString1(), QStringLiteral("1,2,3"));
    EXPECT_EQ(state.gSelectedIds, QStringLiteral("1,1,2"));
    EXPECT_EQ(state.gSelectedEntryIds, QStringLiteral("1,2,3"));

    const BillSelection append = query(1, [&](frmMainBillResult& journal) {
        EXPECT_FALSE(journal.menu(QStringLiteral("MenuEditDown"))->isVisible());
        chooseBills1And2(journal);
        journal.MenuEditAppend_Click();
    });
    // Appending takes whole bills, so the same three ticked rows give each bill once and no line
    // numbers.
    EXPECT_EQ(append.returnString(), QStringLiteral("1,2"));
    EXPECT_EQ(append.returnString1(), QString());
}

TEST_F(frmMainBillResultTest, NothingTickedReturnsNothingAndNothingCarriesOver)
{
    // This first query leaves a choice in the state, so that the second one has something it could
    // wrongly carry over.
    query(2, [](frmMainBillResult& journal) {
        select(journal, rowsOf(journal, 2));
        journal.MenuEditDown_Click();
    });
    ASSERT_FALSE(state.gSelectedIds.isEmpty());

    const BillSelection none = query(2, [](frmMainBillResult& journal) {
        journal.MenuEditDown_Click();   // only the 合计 row is current
        EXPECT_TRUE(journal.isVisible()) << "the journal stays open";
    });
    // Both the returned selection and the shared state must be empty; a choice left in the state
    // could be taken for the new one.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(state.gSelectedIds, QString());
    EXPECT_EQ(state.gSelectedEntryIds, QString());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(frmMainBillResultTest, AnActionReRunsTheSimpleConditionsTheListWasFilledWith)
{
    query(
        0,
        [this](frmMainBillResult& journal) {
            const int lines = journal.vsf1->rowCount();
            select(journal, rowsOf(journal, 5));
            journal.runAction(BillAction::Check);
            EXPECT_EQ(prompts.lastMessage(), QStringLiteral("审核成功!"));
            EXPECT_EQ(billStatus(5), 1);
            // The action fills the list again. The same number of rows, with 线 in each of them,
            // shows that the goods name condition was applied again and not dropped.
            EXPECT_EQ(journal.vsf1->rowCount(), lines);
            for (int r = 1; r < journal.vsf1->rowCount() - 1; ++r)
                EXPECT_TRUE(journal.vsf1->text(r, 3 + 10).contains(QStringLiteral("线"))) << r;
            EXPECT_EQ(journal.vsf1->rowBackground(rowsOf(journal, 5).first()), QColor(255, 255, 240));
        },
        [](frmMainBillFind& find) { find.txt[3]->setText(QStringLiteral("线")); });
}

// Where negative stock is forbidden, a delete that would take stock below zero is refused in
// the 负库存提示 window, which says what was not done.
TEST_F(frmMainBillResultTest, ARefusedDeleteSaysWhyInTheNegativeStockWindow)
{
    setSession([](Session& s) { s.gYXFKC = 1; });
    // The bill must lie in the period that query() asks for, or it would not be listed. It is an
    // unchecked inbound bill with frob 0, so that deleting it takes goods out of stock.
    const qint64 bill = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1 AND frob = 0 "
                                                   "AND fstatus = 0 AND fcancellation = 0 "
                                                   "AND fdate BETWEEN '2024-05-01' AND '2024-05-31'")).toLongLong();
    ASSERT_GT(bill, 0);
    // With no stock recorded, taking away the bill's quantities must lead below zero, whatever
    // they are.
    db().execute(QStringLiteral("DELETE FROM tblTimeStock"));
    QString reason;
    prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog& d) {
        reason = static_cast<frmTip&>(d).lblNote->text();
        return int(QDialog::Rejected);
    });
    query(0, [&](frmMainBillResult& journal) {
        select(journal, rowsOf(journal, bill));
        // The delete question comes before the stock is checked, so it needs a Yes for the refusal
        // to be reached.
        prompts.answer(ui::Answer::Yes);
        journal.runAction(BillAction::Delete);
    });
    EXPECT_TRUE(reason.startsWith(QStringLiteral("单据未删除：删除后"))) << reason.toStdString();
    // The bill is still there and the stock still empty, so the refused delete left nothing half
    // done.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE finterid = ?"), {bill}).toInt(), 1);
    EXPECT_TRUE(StockPosting::current(db()).isEmpty());
}

TEST_F(frmMainBillResultTest, CommandsCheckTheirRightsAndTheDeleteQuestion)
{
    // The user type is set to 0 so that the list of rights counts. A01 alone lets this user delete
    // but not check bills.
    setSession([](Session& s) {
        s.gUserType = 0;
        s.rights = QStringLiteral(",A01,");
    });
    query(0, [this](frmMainBillResult& journal) {
        select(journal, rowsOf(journal, 4));
        journal.runAction(BillAction::Check);
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});
        EXPECT_EQ(billStatus(4), 0);

        // The answer is queued first because runAction asks and acts in one call. After a No the
        // bill has to be unchanged.
        prompts.answer(ui::Answer::No);
        journal.runAction(BillAction::Delete);
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("确定要删除所选定的单据吗?"));
        EXPECT_EQ(billStatus(4), 0);

        prompts.answer(ui::Answer::Yes);
        const int rows = journal.vsf1->rowCount();
        journal.runAction(BillAction::Delete);
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("删除成功!"));
        // Bill 4 has six lines, so the filled list is six rows shorter: 39 rows become 33.
        EXPECT_EQ(journal.vsf1->rowCount(), rows - 6);
        EXPECT_TRUE(rowsOf(journal, 4).isEmpty());

        // The whole log is counted and not just the last message, so that a question or message of
        // any kind from the two commands would show.
        const qsizetype asked = prompts.log().size();
        journal.vsf1->setCurrentRow(journal.vsf1->rowCount() - 1);
        journal.runAction(BillAction::Delete);
        journal.MenuEditUpdate_Click();
        EXPECT_EQ(prompts.log().size(), asked) << "the 合计 row opens and deletes nothing";
    });
}

TEST_F(frmMainBillResultTest, DoubleClickOpensTheBillReadOnlyWithoutTheEditRight)
{
    // The same step runs twice, first with the fixture's own user and then with one who has A02
    // alone. The editor opens in mode 1 the first time and in mode 3, read only, the second.
    QList<int> modes;
    const auto openEditor = [&](frmMainBillResult& journal) {
        prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
            const auto& editor = static_cast<frmMainBill&>(d);
            modes << editor.mode();
            EXPECT_EQ(editor.billId(), 5);
            EXPECT_TRUE(editor.isFromJournal());
            return int(QDialog::Rejected);
        });
        // The last line of the bill is used because a list that was merely put back on the bill's
        // first row would then fail the check for the kept place.
        journal.vsf1->setCurrentRow(rowsOf(journal, 5).last());
        journal.vsf1_DblClick();
        EXPECT_EQ(journal.vsf1->currentRow(), rowsOf(journal, 5).last()) << "the place is kept";
    };
    query(0, openEditor);
    setSession([](Session& s) {
        s.gUserType = 0;
        s.rights = QStringLiteral(",A02,");
    });
    query(0, openEditor);
    EXPECT_EQ(modes, QList<int>({1, 3}));
}

TEST_F(frmMainBillResultTest, AListCutAtTheCapIsAnnounced)
{
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (900, 'BIG', '2024-05-30', 1)"));
    db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20001) "
                                "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount) "
                                "SELECT 900, i, i, 13, 1, 2 FROM n"));
    query(0, [this](frmMainBillResult& journal) {
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("查询结果超过20000条，只列出了前20000条，合计只包括列出的行。"));
        EXPECT_EQ(journal.vsf1->rowCount(), 1 + 20000 + 1);
        // The sum covers just the listed rows, and its caption has to say so.
        EXPECT_EQ(journal.vsf1->text(journal.vsf1->rowCount() - 1, 3), QStringLiteral("合计(部分)"));
        // The caption counts the lines that are listed, 20000, and not the 20038 that match. The
        // bills are the nine of the demo and the new one.
        EXPECT_TRUE(journal.lblTitle->text().startsWith(QStringLiteral("共计:10张单据,20000条信息")));
    });
}

TEST_F(frmMainBillResultTest, FrozenColumnsAndWidthsAreKeptPerModule)
{
    mdlMain::SetIniS(QStringLiteral("LockCols"), QStringLiteral("A1"), QStringLiteral("3"));
    query(0, [this](frmMainBillResult& journal) {
        // The grid freezes two columns more than the number kept: 3 gives 5 here, and 2 gives 4
        // below.
        EXPECT_EQ(journal.vsf1->frozenColumns(), 5);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t_GS_tableInfo WHERE ftablename = 'frmMainBillResult1C' AND ftype = 0")).toInt(),
                  journal.vsf1->columnCount())
            << "the first opening records the preset widths";
        // A negative number, a word, a number that is too large and an empty input leave the
        // frozen columns as they were.
        for (const char* typed : {"-1", "abc", "99", ""}) {
            prompts.answerInput(QString::fromUtf8(typed));
            journal.MenuLockCol_Click();
            EXPECT_EQ(journal.vsf1->frozenColumns(), 5) << typed;
        }
        prompts.answerInput(QStringLiteral("2.5"));
        journal.MenuLockCol_Click();
        // 2.5 is taken as 2, which freezes four columns; the setting read after closing is "2" as
        // well.
        EXPECT_EQ(journal.vsf1->frozenColumns(), 4);
        // The width is changed in the grid alone. The second query finds 3000 again, so it must
        // have been stored by the time the first one ended.
        journal.vsf1->setColumnWidthTwips(5, 3000);
    });
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("LockCols"), QStringLiteral("A1"), QString()), QStringLiteral("2"));
    query(0, [](frmMainBillResult& journal) {
        EXPECT_EQ(journal.vsf1->frozenColumns(), 4);
        EXPECT_EQ(journal.vsf1->columnWidthTwips(5), 3000);
        // Restoring brings back the preset width in the open list, so the column no longer has the
        // 3000 stored for it.
        journal.MenuRestoreColWidth_Click();
        EXPECT_NE(journal.vsf1->columnWidthTwips(5), 3000);
    });
}

TEST_F(frmMainBillResultTest, ExportWritesEveryShownCellOrSaysWhyNot)
{
    // The name has no extension; the export adds .xlsx, which is why the reader opens the longer
    // path.
    const QString path = QDir(folder()).filePath(QStringLiteral("序时簿"));
    const testing_support::UnwritableFolder unwritable;
    query(0, [&](frmMainBillResult& journal) {
        prompts.answerFile(path);
        journal.exportToExcel();
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("导出成功!"));
        sheet::XlsxReader reader;
        ASSERT_TRUE(reader.open(path + QStringLiteral(".xlsx")));
        // value(0) gives an empty name when the workbook has no sheet, so the missing table is
        // caught by the ASSERT below.
        const std::optional<sheet::SheetTable> sheet = reader.sheet(reader.sheetNames().value(0));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->rowCount(), journal.vsf1->rowCount());
        // The sheet has no gaps where columns are hidden, so this list maps its columns to the
        // grid's: with 0 to 2 hidden, sheet column 0 is grid column 3.
        QList<int> shown;
        for (int c = 0; c < journal.vsf1->columnCount(); ++c)
            if (!journal.vsf1->isColumnHidden(c))
                shown << c;
        ASSERT_EQ(sheet->columnCount(), shown.size()) << "the hidden key columns stay out";
        // Row 0 and the last row are compared too, so headings and totals have to be in the sheet.
        for (int r = 0; r < journal.vsf1->rowCount(); ++r)
            for (int i = 0; i < shown.size(); ++i)
                ASSERT_EQ(sheet->cell(r, i), journal.vsf1->text(r, shown.at(i))) << r << "," << shown.at(i);
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_FALSE(sheet->cell(0, i).isEmpty()) << "column " << i << " has its heading";
        EXPECT_EQ(sheet->cell(1, 0), QStringLiteral("RK2405020001"));

        prompts.answerFile(unwritable.filePath(QStringLiteral("序时簿.xlsx")));
        journal.exportToExcel();
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("导出失败:"))) << prompts.lastMessage().toStdString();
        EXPECT_EQ(prompts.log().last().icon, ui::Icon::Critical);
        // A failed export must not leave a file behind that could be taken for a finished one.
        EXPECT_FALSE(QFile::exists(unwritable.filePath(QStringLiteral("序时簿.xlsx"))));

        // An empty path is what a cancelled file choice gives.
        prompts.answerFile(QString());
        const qsizetype before = prompts.messages().size();
        journal.exportToExcel();
        EXPECT_EQ(prompts.messages().size(), before) << "a cancelled save says nothing";
    });
}

TEST_F(frmMainBillResultTest, FilterReopensTheDialogWithItsConditions)
{
    query(0, [this](frmMainBillResult& journal) {
        // This replaces the handler that query() registered, which would set the dates to the
        // whole of May again. The start date checked here was set in the first round, so the
        // dialog kept its conditions.
        prompts.onDialog(QStringLiteral("frmMainBillFind"), [](QDialog& d) {
            auto& find = static_cast<frmMainBillFind&>(d);
            EXPECT_EQ(find.dtp[0]->date(), QDate(2024, 5, 1));
            find.dtp[1]->setDate(QDate(2024, 5, 5));
            find.cmdXPOK_Click();
            return find.result();
        });
        journal.filter();
        EXPECT_TRUE(journal.lblTitle->text().startsWith(QStringLiteral("共计:2张单据,9条信息")));
        // refresh() runs the narrowed conditions again without the dialog: still two bills and
        // nine lines up to 5 May.
        journal.refresh();
        EXPECT_TRUE(journal.lblTitle->text().startsWith(QStringLiteral("共计:2张单据,9条信息")));
    });
}

// 新增 takes Ctrl+N and Insert, as in the other lists a clerk knows, besides its own Ctrl+A.
TEST_F(frmMainBillResultTest, CtrlNAndInsertOpenANewBill)
{
    query(0, [this](frmMainBillResult& journal) {
        // Shortcuts reach a window just when it is active, so being shown is not enough.
        journal.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&journal));
        for (const QKeyCombination combination : {QKeyCombination(Qt::ControlModifier, Qt::Key_N), QKeyCombination(Qt::Key_Insert),
                                                  QKeyCombination(Qt::ControlModifier, Qt::Key_A)}) {
            QString opened;
            // The handler refers to this round's opened, so it is registered anew in each round.
            prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
                opened = d.windowTitle();
                return int(QDialog::Rejected);
            });
            // The keys are pressed in the grid, where the clerk's focus is, so the test also shows
            // that the grid does not keep Insert for itself.
            journal.vsf1->setFocus();
            QTest::keyClick(journal.vsf1, combination.key(), combination.keyboardModifiers());
            EXPECT_EQ(opened, QStringLiteral("新增采购入库单")) << QKeySequence(combination).toString().toStdString();
            prompts.clear();
        }
    });
}

} // namespace

// The journal opens with the keyboard in its list, where Enter on a row opens its bill as a
// double click does, and on the 合计 row opens nothing.
TEST_F(frmMainBillResultTest, EnterOnARowOpensItsBillAsADoubleClickDoes)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The main Enter key and the one on the keypad have different key codes, and the keypad one
    // also carries a modifier, so both are tried.
    for (const Case& c : {Case{Qt::Key_Return, Qt::NoModifier}, Case{Qt::Key_Enter, Qt::KeypadModifier}}) {
        QList<qint64> opened;
        prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
            opened << static_cast<frmMainBill&>(d).billId();
            return int(QDialog::Rejected);
        });
        query(0, [&](frmMainBillResult& journal) {
            journal.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&journal));
            // The focus has to be on the grid's inner view, because that is the widget which
            // receives the keys.
            EXPECT_EQ(QApplication::focusWidget(), journal.vsf1->view());
            const int totals = journal.vsf1->rowCount() - 1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            EXPECT_EQ(journal.vsf1->currentRow(), totals - 1) << "Up from the 合计 row reaches the last line";
            journal.vsf1->setCurrentRow(rowsOf(journal, 5).last());
            QTest::keyClick(journal.vsf1->view(), c.key, c.modifiers);
            EXPECT_EQ(journal.vsf1->currentRow(), rowsOf(journal, 5).last()) << "the place is kept";
            journal.vsf1->setCurrentRow(journal.vsf1->rowCount() - 1);
            QTest::keyClick(journal.vsf1->view(), c.key, c.modifiers);
            EXPECT_TRUE(journal.isVisible()) << "Enter on the 合计 row neither opens nor closes";
        });
        // Enter was pressed twice, once on bill 5 and once on the totals row. A single entry shows
        // that the second press opened nothing.
        EXPECT_EQ(opened, QList<qint64>{5}) << c.key;
        prompts.clear();
    }
}
