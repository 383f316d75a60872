/*
 * Drives the stock parameters dialog and checks that a save is all or nothing: a database fault
 * leaves option rows, session, captions and settings file as they were, while a good save reaches
 * them together. The tests type into the sheet by row and column, with captions in columns 1 and 3
 * and values in columns 2 and 4, call cmdXPOK_Click() and then compare database, session and
 * settings. Further tests cover how a long name and the captions are shown, and a set that can't
 * be read.
 */
#include "MainWindowFixture.h"

#include "app/admin/StockParams.h"
#include "app/admin/frmStockInfo.h"
#include "common/mdlMain.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "tests/support/InjectedFault.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class StockParamsTest : public MainWindowFixture {
protected:
    // The fixed order lets two snapshots be compared directly, row by row, to show that nothing
    // changed.
    QList<QVariantList> optionRows()
    {
        return db().query(QStringLiteral("SELECT ftypeid, fname, fvalue, fdescription FROM tblSystemInfo ORDER BY ftypeid")).rows();
    }
    // Adds the exact matches in three layout tables, with the one bound text used for each as ?1.
    // A caption that merely contains the text is not counted.
    int captionCount(const QString& text)
    {
        return db().scalar(QStringLiteral("SELECT (SELECT count(*) FROM tblBillInfoEntry WHERE fcaption = ?1) + "
                                          "(SELECT count(*) FROM tblFindInfoEntry WHERE fTitleName = ?1) + "
                                          "(SELECT count(*) FROM tblFindInfoEntry2 WHERE fTitleName = ?1)"),
                           {text})
            .toInt();
    }
};

TEST_F(StockParamsTest, AFailedSaveChangesNeitherSessionNorSettingsNorRows)
{
    // Stored as 1 so that a settings file written despite the failure would show: the 0 typed
    // below in row 2, column 4 is this option.
    mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QStringLiteral("1"));
    const QList<QVariantList> before = optionRows();
    // A copy taken before the save, so the later comparison has the old values even if the session
    // is replaced.
    const Session was = session();
    frmStockInfo w;
    ASSERT_TRUE(w.cmdXPOK()->isEnabled());
    // The four cells are the quantity decimals, the goods word, the notice option and negative
    // stock, which touch session, settings file and captions.
    w.fps1()->setText(1, 2, QStringLiteral("4"));
    w.fps1()->setText(1, 4, QStringLiteral("物料"));
    w.fps1()->setText(2, 4, QStringLiteral("0"));
    w.fps1()->setText(8, 2, QStringLiteral("1"));
    // The fault strikes an UPDATE of a layout table, not of the option rows, so unchanged options
    // show that the parts of a save stand or fall together. Reading is not hit, which lets the
    // checks below query the table while the fault is in place.
    const testing_support::InjectedFault fault(db(), QStringLiteral("tblFindInfoEntry"), QStringLiteral("UPDATE"),
                                               QString(), QStringLiteral("disk full"));
    w.cmdXPOK_Click();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("账套参数保存失败"))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(w.isVisible() || w.result() == 0);
    EXPECT_EQ(optionRows(), before);
    EXPECT_EQ(session().intZeroNumber, was.intZeroNumber);
    EXPECT_EQ(session().gItemAllName, was.gItemAllName);
    EXPECT_EQ(session().gYXFKC, was.gYXFKC);
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QString()), QStringLiteral("1"));
    EXPECT_EQ(captionCount(QStringLiteral("物料名称")), 0);
}

TEST_F(StockParamsTest, SavedOptionsReachRowsSessionLayoutsAndTheSettingsFile)
{
    // Row 45 is not edited in this test and has to come through the save untouched.
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (45, '最后一次核算日期', '2024-01-31')"));
    const int goodsCaptions = captionCount(QStringLiteral("货品名称")) + captionCount(QStringLiteral("货品代码"))
        + captionCount(QStringLiteral("货品编码"));
    // With no goods captions to rename, the later comparison of totals would pass as 0 equals 0.
    ASSERT_GT(goodsCaptions, 0);
    frmStockInfo w;
    ASSERT_TRUE(w.cmdXPOK()->isEnabled());
    EXPECT_EQ(w.txt(0)->text(), QString());
    EXPECT_EQ(w.fps1()->text(8, 2), QStringLiteral("0"));   // stored 1: negative stock not allowed
    // The outer blanks must be trimmed while the quote, the ampersand and the inner blanks are
    // kept; an unescaped quote would end an SQL string early.
    w.txt(0)->setText(QStringLiteral("  O'Brien & 张 "));
    // Three quantity decimals give the format "#,###.###"; the 0 price decimals set in the next
    // row give "#,###" without a point.
    w.fps1()->setText(1, 2, QStringLiteral("3"));
    w.fps1()->setText(2, 2, QStringLiteral("0"));
    w.fps1()->setText(3, 2, QStringLiteral("新账套"));
    // The sheet shows the reverse of the stored value, so the 1 typed here ends as gYXFKC 0.
    w.fps1()->setText(8, 2, QStringLiteral("1"));
    w.fps1()->setText(1, 4, QStringLiteral("物料"));
    w.fps1()->setText(2, 4, QStringLiteral("0"));
    w.cmdXPOK_Click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fOrgName FROM tblStockInfo")).toString(), QStringLiteral("O'Brien & 张"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStockInfo")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 42")).toString(), QStringLiteral("0"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 15")).toString(), QStringLiteral("新账套"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 45")).toString(), QStringLiteral("2024-01-31"));
    EXPECT_EQ(session().intZeroNumber, 3);
    EXPECT_EQ(session().intPriceNumber, 0);
    EXPECT_EQ(session().gYXFKC, 0);
    EXPECT_EQ(session().gItemAllName, QStringLiteral("物料"));
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QString()), QStringLiteral("0"));

    EXPECT_EQ(captionCount(QStringLiteral("物料名称")) + captionCount(QStringLiteral("物料代码"))
                  + captionCount(QStringLiteral("物料编码")),
              goodsCaptions);
    EXPECT_EQ(captionCount(QStringLiteral("货品名称")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fitemname FROM tblItemClass WHERE fitemclassid = 3")).toString(), QStringLiteral("物料"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DISTINCT fNumberDec FROM tblBillInfoEntry WHERE fFieldName = 'fQty'")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DISTINCT fDataFormat FROM tblFindInfoEntry WHERE fFieldName = 'fQty'")).toString(),
              QStringLiteral("#,###.###"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DISTINCT fDataFormat FROM tblFindInfoEntry WHERE fFieldName = 'fPrice'")).toString(),
              QStringLiteral("#,###"));

    // The dialog opened again shows what was saved; an empty goods word is refused.
    frmStockInfo again;
    EXPECT_EQ(again.fps1()->text(1, 4), QStringLiteral("物料"));
    EXPECT_EQ(again.fps1()->text(8, 2), QStringLiteral("1"));
    // Blanks alone are refused like an empty word, so the length of the text is not enough to
    // pass.
    again.fps1()->setText(1, 4, QStringLiteral("  "));
    again.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请录入材料名称！"));
}

TEST_F(StockParamsTest, ALongOrganisationNameShowsItsStart)
{
    // Eighty extra characters make the name overflow its box. Setting the text of a QLineEdit puts
    // the cursor at the end, which would show the tail; position 0 shows the start.
    const QString name = QStringLiteral("O'Brien 100% 有限公司") + QString(80, QChar(0x957f));
    db().execute(QStringLiteral("INSERT INTO tblStockInfo (fOrgName) VALUES (?)"), {name});
    frmStockInfo w;
    w.show();
    EXPECT_EQ(w.txt(0)->text(), name);
    EXPECT_EQ(w.txt(0)->cursorPosition(), 0);
}

// Every caption of the parameters sheet shows whole in its cell, the longest option's too, in
// the font a desktop with Chinese fonts gives the program.
TEST_F(StockParamsTest, EveryParameterCaptionShowsWhole)
{
    // The font is set before the dialog is built and put back by the guard, which also runs when
    // an ASSERT returns early, so later tests keep their font.
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    frmStockInfo w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* tabs = w.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // The sheet lies on the second tab. It has to be the current page, with pending events
    // handled, before its cell widths are measured.
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ui::SpreadGrid& sheet = *w.fps1();
    const QFontMetrics metrics(sheet.view()->font());
    // Row 0 is the heading and empty captions are skipped. The 6 pixels are room beside the text:
    // a caption 94 wide needs a cell of at least 100.
    for (int col : {1, 3}) {
        for (int row = 1; row < sheet.rowCount(); ++row) {
            const QString caption = sheet.text(row, col);
            if (caption.isEmpty())
                continue;
            EXPECT_LE(metrics.horizontalAdvance(caption) + 6, sheet.view()->gridCellRect(row, col).width())
                << caption.toStdString();
        }
    }
}

TEST_F(StockParamsTest, AnUnreadableSetLeavesNothingToSave)
{
    // Without this table the dialog can't read the set. OK has to be disabled then, or fields that
    // were never filled could be saved over the stored values.
    db().execute(QStringLiteral("DROP TABLE tblStockInfo"));
    frmStockInfo w;
    EXPECT_FALSE(w.cmdXPOK()->isEnabled());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("读取账套参数失败")));
}

} // namespace
