/*
 * Checks the stock alert: which goods lie outside their minimum or maximum stock, and how the
 * notice window lists them. stockAlertIds picks the goods and loadStockAlert turns those ids into
 * rows with quantity, shortage and excess; the window is handed the ids alone. Tests plant their
 * goods through addGoods in tables that SetUp has emptied, and adjustSession fixes the wording and
 * decimals the grid shows. The last test follows the show-at-start tick box into the program's
 * settings file.
 */
#include "app/mainwindow/StockAlert.h"
#include "app/mainwindow/frmNotice.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "tests/support/LoggedInFixture.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

namespace {

// The administrator logged in (on a server, as a clerk's program logs in) to a set holding only
// the goods each test plants.
class StockAlertTest : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        // With both tables emptied, row counts and row numbers in the tests depend only on the
        // goods they add.
        db().execute(QStringLiteral("DELETE FROM tblTimeStock"));
        db().execute(QStringLiteral("DELETE FROM icitem"));
    }
    // The item word becomes the start of the code and name headers, as in 物料代码, and three decimals
    // make a stock of 4 show as 4.000.
    void adjustSession(Session& s) override
    {
        s.gItemAllName = QStringLiteral("物料");
        s.intZeroNumber = 3;
    }

    // An invalid QVariant as a limit is stored as NULL, meaning no limit. As the stock it leaves
    // out the tblTimeStock row altogether, which is a different case from a stored quantity of 0.
    void addGoods(int id, const QString& number, const QVariant& minQty, const QVariant& maxQty, const QVariant& stock)
    {
        db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fmodel, funit, fMinQty, fMaxQty)"
                                    " VALUES (?, ?, ?, 'M', '个', ?, ?)"),
                     {id, number, QString(QStringLiteral("名") + number), minQty, maxQty});
        if (stock.isValid())
            db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, 0)"), {id, stock});
    }

    // Reads the settings file itself rather than the window, so a test sees what was really kept.
    QString setting() const
    {
        return settings::IniFile(mdlMain::AppProfileName()).read(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"));
    }
};

TEST_F(StockAlertTest, OnlyGoodsStrictlyOutsideAKnownLimitAreListed)
{
    const QVariant none;
    // Shortage is the minimum less the stock, and excess is the stock less the maximum: 10 - 4
    // gives 6, and 52.5 - 50 gives 2.5. An invalid value in either means the row must carry none.
    struct Case { const char* number; QVariant min, max, stock; bool listed; QVariant shortage, excess; };
    const Case cases[] = {
        {"below-min", 10.0, 50.0, 4.0, true, 6.0, none},
        {"equal-min", 10.0, 50.0, 10.0, false, none, none},
        {"equal-max", 10.0, 50.0, 50.0, false, none, none},
        {"above-max", 10.0, 50.0, 52.5, true, none, 2.5},
        {"no-row-with-min", 5.0, 50.0, none, true, 5.0, none},
        {"no-row-no-min", none, 50.0, none, false, none, none},
        {"null-limits", none, none, 999.0, false, none, none},
        {"null-max-high", 1.0, none, 1e6, false, none, none},
        {"null-min-negative", none, 10.0, -3.0, false, none, none},
        {"zero-max", none, 0.0, 7.0, true, none, 7.0},
        {"negative-stock", 0.0, 10.0, -2.0, true, 2.0, none},
    };
    // Ids run from 1001 in table order; the checks below find goods by number instead, since a
    // case does not hold its id.
    int id = 1000;
    for (const Case& k : cases)
        addGoods(++id, QString::fromLatin1(k.number), k.min, k.max, k.stock);

    const QList<qint64> ids = stockAlertIds(db());
    const QHash<qint64, StockAlertRow> rows = loadStockAlert(db(), ids);
    // Equal sizes mean that each listed id was found and that no id was listed twice.
    EXPECT_EQ(rows.size(), ids.size());
    QStringList listed;
    for (const StockAlertRow& r : rows)
        listed << r.number;
    for (const Case& k : cases) {
        const QString number = QString::fromLatin1(k.number);
        EXPECT_EQ(listed.contains(number), k.listed) << k.number;
        // Goods that should not be listed match nothing here; the check above has already covered
        // them.
        for (const StockAlertRow& r : rows) {
            if (r.number != number)
                continue;
            EXPECT_EQ(r.shortage.has_value(), k.shortage.isValid()) << k.number;
            EXPECT_EQ(r.excess.has_value(), k.excess.isValid()) << k.number;
            if (r.shortage)
                EXPECT_DOUBLE_EQ(*r.shortage, k.shortage.toDouble()) << k.number;
            if (r.excess)
                EXPECT_DOUBLE_EQ(*r.excess, k.excess.toDouble()) << k.number;
            EXPECT_DOUBLE_EQ(r.quantity, k.stock.toDouble()) << k.number;
        }
    }
}

TEST_F(StockAlertTest, NoticeListShowsTheRowsWithTheSetsWordsAndDecimals)
{
    // G1 has no maximum and G2 no minimum. The grid shows the missing limit as 0.000, but leaves
    // the shortage or excess that does not apply empty.
    addGoods(1, QStringLiteral("G1"), 10.0, QVariant(), 4.0);
    addGoods(2, QStringLiteral("G2"), QVariant(), 5.0, 7.25);
    frmNotice notice;
    notice.setItems(stockAlertIds(db()));
    ui::FlexGrid* grid = notice.fps1();
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("库存预警"));
    ASSERT_EQ(grid->columnCount(), 10);
    // The header takes row 0, so two goods make three rows.
    ASSERT_EQ(grid->rowCount(), 3);
    const QStringList headers = {QString(), QStringLiteral("物料代码"), QStringLiteral("物料名称"), QStringLiteral("规格型号"),
                                 QStringLiteral("计量单位"), QStringLiteral("库存数量"), QStringLiteral("最低库存"),
                                 QStringLiteral("最高库存"), QStringLiteral("缺少"), QStringLiteral("超出")};
    const QStringList first = {QStringLiteral("1"), QStringLiteral("G1"), QStringLiteral("名G1"), QStringLiteral("M"),
                               QStringLiteral("个"), QStringLiteral("4.000"), QStringLiteral("10.000"),
                               QStringLiteral("0.000"), QStringLiteral("6.000"), QString()};
    const QStringList second = {QStringLiteral("2"), QStringLiteral("G2"), QStringLiteral("名G2"), QStringLiteral("M"),
                                QStringLiteral("个"), QStringLiteral("7.250"), QStringLiteral("0.000"),
                                QStringLiteral("5.000"), QString(), QStringLiteral("2.250")};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(grid->text(0, c), headers.at(c)) << c;
        EXPECT_EQ(grid->text(1, c), first.at(c)) << c;
        EXPECT_EQ(grid->text(2, c), second.at(c)) << c;
    }
}

TEST_F(StockAlertTest, NoticeColumnsKeepTheirWidthsAndWidenForLongTexts)
{
    addGoods(1, QStringLiteral("G1"), 10.0, QVariant(), 4.0);
    const QString model = QStringLiteral("400x300x300mm 五层瓦楞纸箱");
    db().execute(QStringLiteral("UPDATE icitem SET fmodel = ? WHERE fitemid = 1"), {model});
    frmNotice notice;
    ui::FlexGrid* grid = notice.fps1();
    // Measured before setItems, so these are the widths the window starts with.
    const int codeWidth = grid->columnWidthTwips(1);
    const int modelWidth = grid->columnWidthTwips(3);
    notice.setItems(stockAlertIds(db()));
    notice.show();
    const QFontMetrics metrics(grid->view()->font());
    // The view reports pixels, as the font metrics do, while columnWidthTwips is compared only
    // with an earlier value in twips.
    EXPECT_GE(grid->view()->columnWidth(3), metrics.horizontalAdvance(model));
    EXPECT_GT(grid->columnWidthTwips(3), modelWidth);
    EXPECT_EQ(grid->columnWidthTwips(1), codeWidth) << "a short code keeps its column's width";
    EXPECT_GE(grid->width(), grid->view()->horizontalHeader()->length()) << "the window grows with the columns";
}

// A long alert is numbered and read in id order as the operator scrolls, its number column wide
// enough for the last number; an item deleted since the log-in counted it leaves its row empty.
TEST_F(StockAlertTest, ALongAlertListsEveryItemNumberedInIdOrder)
{
    constexpr int kGoods = 1500;
    {
        // One transaction spares a commit for each of the 1,500 inserts.
        db::Transaction transaction(db());
        // Inserted from the highest id down, so rows in ascending order cannot come from the order
        // of insertion.
        for (int i = kGoods; i >= 1; --i)
            addGoods(5000 + i, QStringLiteral("L%1").arg(i), 10.0, QVariant(), QVariant());
        transaction.commit();
    }
    frmNotice notice;
    notice.setItems(stockAlertIds(db()));
    // Id 6000 is 5000 + 1000, the item in row 1000. It goes after setItems took the ids, so its
    // row stays in the list with nothing left to load.
    db().execute(QStringLiteral("DELETE FROM icitem WHERE fitemid = 6000"));
    notice.show();
    notice.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&notice));
    ui::FlexGrid* grid = notice.fps1();
    ASSERT_EQ(grid->rowCount(), kGoods + 1);
    grid->setFocus();
    // Ctrl+End jumps straight to the last row, which must then show its texts without the rows
    // between having been scrolled through.
    QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentRow(), kGoods);
    const QStringList last = {QStringLiteral("1500"), QStringLiteral("L1500"), QStringLiteral("名L1500"),
                              QStringLiteral("M"), QStringLiteral("个"), QStringLiteral("0.000"),
                              QStringLiteral("10.000"), QStringLiteral("0.000"), QStringLiteral("10.000"), QString()};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(grid->text(kGoods, c), last.at(c)) << c;
    EXPECT_GT(grid->view()->columnWidth(0), QFontMetrics(grid->view()->font()).horizontalAdvance(QStringLiteral("1500")))
        << "the last row number shows whole";
    EXPECT_EQ(grid->text(1000, 1), QString());
    // The deleted item does not shift those after it: row 1001 keeps its number and still shows
    // L1001.
    EXPECT_EQ(grid->text(1001, 0), QStringLiteral("1001"));
    EXPECT_EQ(grid->text(1001, 1), QStringLiteral("L1001"));
}

TEST_F(StockAlertTest, ShowAtStartOptionIsKeptOnlyByTheOkButton)
{
    // stored is the setting before the window opens and ticked the box it must then show; tickTo
    // is what the operator changes it to, and after what the file must hold once the window
    // closes.
    struct Case { QString stored; bool ticked; bool tickTo; bool pressOk; QString after; };
    const Case cases[] = {
        {QString(), true, false, true, QStringLiteral("0")},          // missing reads as shown
        {QStringLiteral("0"), false, true, true, QStringLiteral("1")},
        {QStringLiteral("1"), true, false, false, QStringLiteral("1")},  // close box keeps it
    };
    for (const Case& k : cases) {
        mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), k.stored);
        frmNotice notice;
        EXPECT_EQ(notice.Check1()->isChecked(), k.ticked) << k.stored.toStdString();
        notice.Check1()->setChecked(k.tickTo);
        if (k.pressOk)
            notice.cmdOK()->click();
        else
            notice.reject();
        // In the last case the box was unticked but the window rejected, so the stored 1 must
        // survive.
        EXPECT_EQ(setting(), k.after) << k.stored.toStdString();
        EXPECT_EQ(notice.result(), k.pressOk ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
