// The result windows of the reports as a keyboard clerk works them: Ctrl+Q closes them as it
// closes a bill window, Ctrl+X as in the lists; a report with rows behind its rows has a menu
// for them reached by an Alt key, its entry by a Ctrl key; no Alt key stands for two controls;
// F1 opens the window's own page of the manual; and each key the manual's page of report
// windows names is one of the window's.
#include "app/mainwindow/ManualPages.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "modules/report/frmNoticeResult.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "modules/report/inoutbalance/frmGoodsSumResult.h"
#include "modules/report/inoutbalance/frmInOutSumReportResult.h"
#include "modules/report/summary/frmSummaryResult.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/modules/report/ReportFixture.h"
#include "tests/support/WindowKeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using ReportWindowKeysTest = reporttest::ReportFixture;

QString sourceManual()
{
    return QDir::cleanPath(QStringLiteral(PELVAN_MANUAL_DIR));
}

struct ResultCase {
    const char* name;
    std::function<std::unique_ptr<ReportResultWindow>()> make;
    const char* page;
    bool drillsDown;
};

const QList<ResultCase>& resultWindows()
{
    static const QList<ResultCase> cases = {
        {"收发存汇总表", [] { return std::make_unique<frmInOutSumReportResult>(); }, "report-inout-sum.html", false},
        {"收发存汇总表 by date", [] { return std::make_unique<ItemInOutDateResult>(); }, "report-inout-sum.html", true},
        {"存货收发汇总表", [] { return std::make_unique<frmGoodsSumResult>(); }, "report-inout-sum.html", false},
        {"收发明细表", [] { return std::make_unique<frmGoodsInOutDetailResult>(frmGoodsInOutDetailResult::Caller::Own); },
         "report-detail.html", true},
        {"库存台账", [] { return std::make_unique<frmGoodsDetailByItemResult>(); }, "report-ledger.html", true},
        {"收发单据汇总表", [] { return std::make_unique<frmGoodsBillSumResult>(); }, "report-bill-sum.html", true},
        {"收发存日报表", [] { return std::make_unique<InOutBalanceResult>(InOutBalanceResult::Kind::Daily); }, "report-daily.html",
         true},
        {"存货存量比较表", [] { return std::make_unique<frmNoticeResult>(); }, "report-notice.html", false},
        {"入库汇总表", [] { return std::make_unique<frmSummaryResult>(summary::Kind::Inbound); }, "report-summaries.html", true},
    };
    return cases;
}

void showActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST_F(ReportWindowKeysTest, EachResultWindowClosesByCtrlQAndCtrlXAndHasItsOwnPage)
{
    const ManualPages pages(sourceManual());
    const QStringList named = testing_support::keysNamedIn(QDir(sourceManual()).filePath(QStringLiteral("report-window.html")));
    ASSERT_TRUE(named.contains(QStringLiteral("Ctrl+Q"))) << named.join(QLatin1Char(' ')).toStdString();
    for (const ResultCase& c : resultWindows()) {
        SCOPED_TRACE(c.name);
        // Ctrl+Q closes wherever the keyboard is, a date or code box of the window's own bar
        // too; Ctrl+X from the grid (in a box it cuts the text, as in every text box).
        for (const Qt::Key key : {Qt::Key_Q, Qt::Key_X}) {
            std::unique_ptr<ReportResultWindow> w = c.make();
            showActive(*w);
            if (key == Qt::Key_X)
                w->vsf1->setFocus();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), key, Qt::ControlModifier);
            EXPECT_FALSE(w->isVisible()) << "Ctrl+" << char(key) << " closes";
        }
        std::unique_ptr<ReportResultWindow> w = c.make();
        EXPECT_EQ(QFileInfo(pages.pageForKey(*w)).fileName(), QString::fromLatin1(c.page));
        const QSet<QString> keys = testing_support::keysOf(*w);
        for (const QString& key : named)
            EXPECT_TRUE(keys.contains(key)) << "report-window.html names " << key.toStdString();
        EXPECT_EQ(testing_support::repeatedAltKeys(*w), QStringList());
        // The menu of the rows behind a row is reached by its Alt key and its entry by a Ctrl key.
        const auto* relation = w->findChild<QMenu*>(QStringLiteral("MenuReport"));
        ASSERT_EQ(relation != nullptr, c.drillsDown);
        if (relation) {
            EXPECT_TRUE(relation->title().contains(QLatin1Char('&'))) << relation->title().toStdString();
            ASSERT_FALSE(relation->actions().isEmpty());
            EXPECT_FALSE(relation->actions().first()->shortcut().isEmpty());
        }
    }
}

// Alt+R opens the 关联报表 menu, whose entry names Ctrl+R.
TEST_F(ReportWindowKeysTest, AltROpensTheRelationMenu)
{
    frmGoodsBillSumResult w;
    showActive(w);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_R, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("MenuReport"));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    menu->close();
}

} // namespace
