// An operator's round from the main window: record an outbound bill with two goods, find it
// in the outbound query, check it, and cancel it once unchecked again.
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "billframe/store/StockPosting.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/billframe/EditorTyping.h"
#include "tests/billframe/JournalDriving.h"

#include <QAction>
#include <QLineEdit>

namespace {

// Takes one outbound bill through the main window's own labels: lbl_2 leads to the editor, where
// the bill is typed and saved, and lblFind_1 to the query and the journal, where it is checked,
// unchecked and cancelled. Each dialog handler is registered before the launch that opens its
// dialog. The handlers share saved and billNo, so the journal part works on exactly the bill the
// editor stored. Stock levels read at the start are compared after the save and again at the end.
constexpr int Code = 1, Qty = 6;

class OutboundFromMainWindowTest : public MainWindowFixture {
protected:
    QVariantList flags(qint64 bill)
    {
        // Index 0 is fstatus, 1 once checked; index 1 is fcancellation, 1 once cancelled.
        return db().query(QStringLiteral("SELECT fstatus, fcancellation FROM icstockbill WHERE finterid = ?"), {bill}).row(0);
    }
};

TEST_F(OutboundFromMainWindowTest, RecordFindCheckAndCancelABill)
{
    useBuiltModule(QStringLiteral("PelvanOut"));
    const QMap<qint64, StockPosting::Level> before = StockPosting::current(db());
    qint64 saved = 0;
    QString billNo;
    prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
        auto& editor = static_cast<frmMainBill&>(d);
        editortyping::showEditor(editor);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增生产领料单"));
        editor.headLookup(1)->setEntry(QStringLiteral("54"), QStringLiteral("01"), QStringLiteral("生产部"));
        editortyping::typeInCell(editor, 1, Code, QStringLiteral("0101"));
        editortyping::typeInCell(editor, 1, Qty, QStringLiteral("2"));
        editortyping::typeInCell(editor, 2, Code, QStringLiteral("0102"));
        editortyping::typeInCell(editor, 2, Qty, QStringLiteral("1"));
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        // The id and number are copied out here because the editor is reachable only inside this
        // handler.
        saved = editor.billId();
        billNo = editor.txtBillNo->text();
        editortyping::screenshot(editor, QStringLiteral("outbound-editor.png"));
        return int(QDialog::Accepted);
    });
    launch("lbl_2");
    // Without a stored bill the journal part has nothing to find, so the test stops here.
    ASSERT_GT(saved, 0) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages().contains(QStringLiteral("数据保存成功！")));
    const QMap<qint64, StockPosting::Level> after = StockPosting::current(db());
    // Code 0101 is item 13 and 0102 is item 14, hence 2 and 1 less.
    EXPECT_EQ(after.value(13).qty, before.value(13).qty - 2);
    EXPECT_EQ(after.value(14).qty, before.value(14).qty - 1);

    // Drops the save message, so the exact list compared at the end holds only the journal's
    // messages.
    prompts.clear();
    // Starting a day early keeps the bill in range if midnight passes after the save.
    journaldriving::answerQuery(prompts, QDate::currentDate().addDays(-1), QDate::currentDate());
    prompts.onDialog(QStringLiteral("frmMainBillResult"), [&](QDialog& d) {
        auto& journal = static_cast<frmMainBillResult&>(d);
        journal.resize(1200, 600);
        journal.show();
        EXPECT_EQ(journal.windowTitle(), QStringLiteral("生产领料单"));
        const QList<int> rows = journaldriving::rowsOf(journal, [&](qint64 bill) { return bill == saved; });
        // The journal shows a row for each bill line, so two goods give two rows.
        EXPECT_EQ(rows.size(), 2);
        // EXPECT_EQ does not leave the handler, and rows.first() needs a non-empty list.
        if (rows.isEmpty())
            return int(QDialog::Rejected);
        const auto run = [&](const char* command) {
            journal.vsf1->setCurrentRow(rows.first());
            journal.vsf1->selectRow(rows.first(), true);
            journal.findChild<QAction*>(QString::fromLatin1(command))->trigger();
        };
        run("MenuEditCheck");
        EXPECT_EQ(flags(saved).value(0).toInt(), 1);
        editortyping::screenshot(journal, QStringLiteral("outbound-journal.png"));
        run("MenuEditCancel");
        EXPECT_EQ(flags(saved).value(1).toInt(), 0);   // a checked bill stays
        run("MenuEditUnCheck");
        run("MenuEditCancel");
        EXPECT_EQ(flags(saved).value(1).toInt(), 1);
        return int(QDialog::Rejected);
    });
    launch("lblFind_1");
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("审核成功!"),
                                               QStringLiteral("编号为:%1的单据已经审核!操作不成功").arg(billNo),
                                               QStringLiteral("反审核成功!"), QStringLiteral("作废成功!")}));
    // The whole map is compared, so the cancelled bill's 2 and 1 are back and no other item has
    // moved.
    EXPECT_EQ(StockPosting::current(db()), before);
}

} // namespace
