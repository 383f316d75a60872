/*
 * Exercises the list of unchecked stock bills: which bills it holds, how it writes dates, how an
 * opened bill is laid out, and what one press of 审核 does. Two tests start it by the main window's
 * MenuUnCheckBill command and then look it up among the application's windows; they first mark all
 * bills checked and dated April, then reopen the few they expect, so the result does not hang on
 * the demonstration data. The others build the window themselves and hand rows to fill().
 * Questions and messages arrive in the fixture's prompts, so answers are queued before the action
 * that asks.
 */
#include "app/stockbooks/frmUnCheckBill.h"
#include "billframe/editor/frmMainBill1.h"
#include "common/Session.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/app/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace {

class frmUnCheckBillTest : public MainWindowFixture {
protected:
    // Looks among visible windows only, so one that was closed but not yet deleted is not taken
    // for the open list. The caller does not own the result, and gets nullptr when no list is
    // showing.
    frmUnCheckBill* listWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<frmUnCheckBill*>(w); list && list->isVisible())
                return list;
        return nullptr;
    }
    QList<qint64> listedIds(frmUnCheckBill& w)
    {
        QList<qint64> ids;
        // Row 0 is the header, so bills start at row 1; column 0 holds the bill's id. A list with
        // only its header gives no ids.
        for (int row = 1; row < w.vsf1->rowCount(); ++row)
            ids << w.vsf1->text(row, 0).toLongLong();
        return ids;
    }
};

// The session's period, not the computer's month; cancelled, checked and kind-0 bills stay out.
TEST_F(frmUnCheckBillTest, ListsThePeriodsOpenBillsOnceHoweverOftenItRuns)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fdate = '2024-04-30'"));
    const QList<qint64> ids = {db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill")).toLongLong(),
                               db().scalar(QStringLiteral("SELECT max(finterid) FROM icstockbill")).toLongLong()};
    // The last day of May, so the period's end must count as inside it.
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fdate = '2024-05-31' WHERE finterid IN (?, ?)"), {ids.at(0), ids.at(1)});
    // Open and dated in May, this bill has only its cancellation to keep it out.
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fcancellation = 1, fdate = '2024-05-02' "
                                "WHERE finterid = (SELECT min(finterid) + 1 FROM icstockbill)"));
    // The first run's window stays open for the second. Rows added without clearing the old ones
    // would give four ids instead of two.
    for (int run = 0; run < 2; ++run) {
        mainWindow().run(QStringLiteral("MenuUnCheckBill"));
        frmUnCheckBill* w = listWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(listedIds(*w), ids) << "run " << run;
        // After a run the last row is the current one, hence the larger id.
        EXPECT_EQ(w->takeCurrentBill(), ids.at(1));
    }
    listWindow()->close();
    flushDeletes();
}

// Dates read as everywhere else in the program, whatever the engine hands back and whatever
// the computer's locale; a value that is no date stands as stored.
TEST_F(frmUnCheckBillTest, DatesShowAsYearMonthDay)
{
    // The default locale belongs to the whole process, so it is put back as soon as the rows are
    // filled. Under the British one a locale-formatted date would read 15/12/2026.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    frmUnCheckBill w;
    // The date is the third value of a row here but shows in grid column 5. The second row carries
    // a time, which must be cut off.
    w.fill({{1, QStringLiteral("QTRK001"), QStringLiteral("2026-12-15"), 7, QStringLiteral("其他入库单")},
            {2, QStringLiteral("XSCK001"), QStringLiteral("2026-01-05T00:00:00"), 4, QStringLiteral("销售出库单")},
            {3, QStringLiteral("XSCK002"), QStringLiteral("未填"), 4, QStringLiteral("销售出库单")}});
    QLocale::setDefault(before);
    EXPECT_EQ(w.vsf1->text(1, 5), QStringLiteral("2026-12-15"));
    EXPECT_EQ(w.vsf1->text(2, 5), QStringLiteral("2026-01-05"));
    EXPECT_EQ(w.vsf1->text(3, 5), QStringLiteral("未填"));
}

// A bill opened from the list shows every head label clear of its box, the number's too, at
// the design's width and as the window is widened or maximised.
TEST_F(frmUnCheckBillTest, TheBillShownHasNoLabelOverItsBox)
{
    const qint64 bill = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1")).toLongLong();
    frmUnCheckBill w;
    w.fill({{bill, QStringLiteral("?"), QStringLiteral("2024-05-02"), 1, QStringLiteral("采购入库单")}});
    QStringList overlaps;
    int shown = 0;
    // Registered before showCurrentBill(), since it runs while that call has the bill open. The
    // cast relies on the dialog name matching its class.
    prompts.onDialog(QStringLiteral("frmMainBill1"), [&](QDialog& d) {
        auto& viewer = static_cast<frmMainBill1&>(d);
        QList<std::pair<QString, QWidget*>> pairs{{QStringLiteral("Label4"), viewer.txtBillNo}, {QStringLiteral("Label3"), viewer.thdate}};
        // Label names come from the box names: a box ending in 2 after its two-letter prefix pairs
        // with lblA2. The boxes below drop three letters and pair with lblB.
        for (QComboBox* box : viewer.td)
            pairs.append({QStringLiteral("lblA") + box->objectName().mid(2), box});
        for (QLineEdit* box : viewer.teB)
            pairs.append({QStringLiteral("lblB") + box->objectName().mid(3), box});
        d.show();
        for (int width : {800, 1000, 1400, 1920}) {
            d.resize(width, 700);
            // Lets the layout follow the resize before positions are read.
            QApplication::processEvents();
            for (const auto& [name, field] : pairs) {
                const auto* label = d.findChild<QLabel*>(name);
                if (!label || label->isHidden() || field->isHidden())
                    continue;
                ++shown;
                // geometry() is relative to the parent, so this comparison means something only
                // while label and box share one.
                if (label->geometry().intersects(field->geometry()))
                    overlaps << QStringLiteral("%1 at %2").arg(name).arg(width);
            }
        }
        return int(QDialog::Rejected);
    });
    w.showCurrentBill();
    // Keeps the test from passing on nothing: shown counts a pair once per width, so two visible
    // pairs at four widths make 8, and a dialog that never opened leaves 0.
    EXPECT_GE(shown, 8);
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(QStringLiteral(", ")).toStdString();
}

// 审核 checks every listed bill whose kind's checking right the operator holds, in one go, and
// names the kinds left: a clerk with A02 alone checks the 采购入库单 and leaves the 生产领料单;
// one with no right is told and checks none; the administrator checks the rest.
TEST_F(frmUnCheckBillTest, CheckApprovesTheListedBillsTheOperatorMayCheck)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1, fdate = '2024-04-30'"));
    const qint64 receipt = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1")).toLongLong();
    const qint64 issue = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 3")).toLongLong();
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fchecker = 0, fdate = '2024-05-20' WHERE finterid IN (?, ?)"),
                 {receipt, issue});
    const auto checker = [this](qint64 bill) {
        return db().query(QStringLiteral("SELECT fstatus, fchecker FROM icstockbill WHERE finterid = ?"), {bill}).row(0);
    };
    mainWindow().run(QStringLiteral("MenuUnCheckBill"));
    frmUnCheckBill* w = listWindow();
    ASSERT_NE(w, nullptr);
    QAction* check = w->findChild<QAction*>(QStringLiteral("MenuCheck"));
    ASSERT_NE(check, nullptr);

    // The operator changes while the list is open, so rights must be read when 审核 is pressed, not
    // when the window opened.
    logIn(7, QStringLiteral("仓管员"), 0, QStringLiteral(",B01,"));
    check->trigger();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("您没有审核以下单据的权限，它们留待有权限的操作员审核：\n"
                                                              "采购入库单（A02）\n生产领料单（B02）\n请与系统管理员联系。")});
    EXPECT_EQ(checker(receipt), (QVariantList{0, 0}));

    prompts.clear();
    logIn(7, QStringLiteral("仓管员"), 0, QStringLiteral(",A01,A02,"));
    // Queued before the trigger, because the question is asked inside it.
    prompts.answer(ui::Answer::Yes);
    check->trigger();
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要审核列出的1张单据吗？\n\n您没有审核以下单据的权限，它们留待有权限的操作员审核：\n"
                                                               "生产领料单（B02）"),
                                               QStringLiteral("审核成功！已审核1张单据。")}));
    // Status 1, and the id of the operator who checked, 7.
    EXPECT_EQ(checker(receipt), (QVariantList{1, 7}));
    EXPECT_EQ(checker(issue), (QVariantList{0, 0}));
    // The checked bill leaves the open list without another run of the menu command.
    EXPECT_EQ(listedIds(*w), QList<qint64>{issue});

    prompts.clear();
    // The rights text is empty, so the administrator's standing alone lets the remaining bill
    // through.
    logIn(1, QStringLiteral("管理员"), 1, QString());
    prompts.answer(ui::Answer::Yes);
    check->trigger();
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要审核列出的1张单据吗？"), QStringLiteral("审核成功！已审核1张单据。")}));
    EXPECT_EQ(checker(issue), (QVariantList{1, 1}));
    EXPECT_TRUE(listedIds(*w).isEmpty());
    w->close();
    flushDeletes();
}

// With no bill under the cursor the current id is 0, and showing it must do nothing, without even
// a message.
TEST_F(frmUnCheckBillTest, TheHeaderRowAndAnEmptyListOpenNothing)
{
    frmUnCheckBill w;
    w.fill({});
    EXPECT_EQ(w.takeCurrentBill(), 0);
    w.showCurrentBill();
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace
