#include "MainWindowFixture.h"

#include "app/admin/frmStockInfo.h"
#include "app/login/LoginCheck.h"
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "common/BillKindView.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QFile>
#include <QPushButton>

namespace {

// The parameter sheet's 启用多仓库与全部单据 and its default warehouse.
constexpr int OptionRow = 10;
constexpr int OptionCol = 2;
constexpr int WarehouseRow = 3;
constexpr int WarehouseCol = 4;

class AllKindsOptionTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const db::Recordset first = db().query(QStringLiteral("SELECT fitemid, fname FROM tblStock ORDER BY fnumber LIMIT 1"));
        m_warehouse = first.rows().at(0).at(0).toLongLong();
        m_warehouseName = first.rows().at(0).at(1).toString();
        m_item = db().scalar(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fitemid LIMIT 1")).toLongLong();
    }

    QVariant stored() { return db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 47")); }
    double stockQty() { return db().scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = ?"), {m_item}).toDouble(); }

    // An other receipt of 5 written into the set directly, with no warehouse.
    qint64 addBill(int kind, const QString& number)
    {
        const qint64 id = db().scalar(QStringLiteral("SELECT max(finterid) + 1 FROM icstockbill")).toLongLong();
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, '2024-05-03', ?)"),
                     {id, number, kind});
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount) "
                                    "VALUES (?, 1, 1, ?, 5, 10)"),
                     {id, m_item});
        return id;
    }

    // Sets the option in the sheet and presses OK; true when the dialog closed saved.
    bool saveWith(bool on, const QString& warehouse)
    {
        frmStockInfo w;
        return saveIn(w, on, warehouse) == int(QDialog::Accepted);
    }
    static int saveIn(frmStockInfo& w, bool on, const QString& warehouse)
    {
        EXPECT_TRUE(w.cmdXPOK()->isEnabled());
        w.fps1()->setText(OptionRow, OptionCol, on ? QStringLiteral("1") : QStringLiteral("0"));
        w.fps1()->setText(WarehouseRow, WarehouseCol, warehouse);
        w.cmdXPOK_Click();
        return w.result();
    }
    // The option saved through the main window's 账套参数设置, as an operator sets it.
    void saveFromMenu(bool on)
    {
        prompts.onDialog(QStringLiteral("frmStockInfo"),
                         [=, this](QDialog& d) { return saveIn(static_cast<frmStockInfo&>(d), on, m_warehouseName); });
        mainWindow().run(QStringLiteral("MenuStockInfo"));
        ASSERT_EQ(session().allKinds(), on) << prompts.lastMessage().toStdString();
    }

    qint64 m_warehouse = 0;
    QString m_warehouseName;
    qint64 m_item = 0;
};

TEST_F(AllKindsOptionTest, OffByDefaultAndSavingOtherOptionsWritesNoRow)
{
    frmStockInfo w;
    EXPECT_EQ(w.fps1()->text(OptionRow, 1), QStringLiteral("启用多仓库与全部单据"));
    EXPECT_EQ(w.fps1()->text(OptionRow, OptionCol), QStringLiteral("0"));
    EXPECT_EQ(w.fps1()->text(WarehouseRow, WarehouseCol), QString());
    w.cmdXPOK_Click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_FALSE(stored().isValid());
    EXPECT_FALSE(session().allKinds());
}

TEST_F(AllKindsOptionTest, TurningOnNeedsAWarehouseAndRebuildsTheStockWithEveryKind)
{
    addBill(7, QStringLiteral("QTRK001"));
    const double before = stockQty();
    EXPECT_FALSE(saveWith(true, QString()));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请选择默认仓库！没有仓库的单据计入默认仓库。"));
    EXPECT_FALSE(stored().isValid());

    ASSERT_TRUE(saveWith(true, m_warehouseName)) << prompts.lastMessage().toStdString();
    EXPECT_EQ(stored().toString(), QString::number(m_warehouse));
    EXPECT_EQ(session().gDefaultStockId, m_warehouse);
    EXPECT_DOUBLE_EQ(stockQty(), before + 5);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT sum(fqty) FROM tblWarehouseStock")).toDouble(),
                     db().scalar(QStringLiteral("SELECT sum(fqty) FROM tblTimeStock")).toDouble());

    frmStockInfo again;
    EXPECT_EQ(again.fps1()->text(OptionRow, OptionCol), QStringLiteral("1"));
    EXPECT_EQ(again.fps1()->text(WarehouseRow, WarehouseCol), m_warehouseName);
}

// A set made before the new kinds has their layouts and numbering, but none of their rights,
// journals or print templates. Turning the option on gives it exactly the rows a new set has,
// lays the transfer's head out as a new set has it, and keeps a template its administrator chose.
TEST_F(AllKindsOptionTest, TurningOnGivesAnEarlierSetTheNewKindsRightsJournalsAndTemplates)
{
    const QStringList reads = {
        QStringLiteral("SELECT fitemid, fnumber, fname, fparentid, fisdetail FROM tblSystemPrivillenge "
                       "WHERE fitemid IN (7, 8, 9, 10, 15) OR fparentid IN (7, 8, 9, 10, 15) ORDER BY fitemid"),
        QStringLiteral("SELECT fTypeId, fView, fBillName FROM tblFindInfo WHERE fTypeId IN (2, 4, 7, 8, 9) ORDER BY fTypeId"),
        QStringLiteral("SELECT ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, "
                       "fIsDefault, fWidth FROM tblFindInfoEntry WHERE ftypeid IN (2, 4, 7, 8, 9) ORDER BY ftypeid, fEntryId"),
        QStringLiteral("SELECT ftypeid, fEntryId, fFieldName, fTitlename, fNumType, fItemclassid, fNumberName, fIsDefault "
                       "FROM tblFindInfoEntry2 WHERE ftypeid IN (2, 4, 7, 8, 9) ORDER BY ftypeid, fEntryId"),
        QStringLiteral("SELECT ftypeid, fFileName, fViewName, fcontent FROM tblBillPrint WHERE ftypeid IN (2, 7, 8, 9) ORDER BY ftypeid"),
        QStringLiteral("SELECT ffieldname, fleft, ftop, fwidth, ftabindex FROM tblBillInfo WHERE ftypeid = 9 ORDER BY findex")};
    const auto rowsOf = [this](const QString& sql) {
        QStringList rows;
        for (const QVariantList& row : db().query(sql).rows()) {
            QStringList fields;
            for (const QVariant& field : row)
                fields << field.toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    };
    QList<QStringList> newSet;
    for (const QString& read : reads)
        newSet << rowsOf(read);
    ASSERT_EQ(newSet.at(0).size(), 26);   // five rows a kind, and E04 for the cost on a sale
    ASSERT_EQ(newSet.at(1).size(), 5);
    ASSERT_FALSE(newSet.at(2).isEmpty());
    ASSERT_FALSE(newSet.at(3).isEmpty());
    ASSERT_EQ(newSet.at(4).size(), 4);

    db().execute(QStringLiteral("DELETE FROM tblSystemPrivillenge WHERE fitemid IN (7, 8, 9, 10, 15) OR fparentid IN (7, 8, 9, 10, 15)"));
    for (const QString table : {QStringLiteral("tblFindInfo"), QStringLiteral("tblFindInfoEntry"), QStringLiteral("tblFindInfoEntry2")})
        db().execute(QStringLiteral("DELETE FROM %1 WHERE ftypeid IN (2, 4, 7, 8, 9)").arg(table));
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = NULL WHERE ftypeid IN (2, 7, 8, 9)"));
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = 4"), {QByteArray("{\"mine\": 1}")});
    // The transfer's head as an earlier build laid it out: the date between the warehouses.
    db().executeScript(QStringLiteral(
        "UPDATE tblBillInfo SET fleft = 200, ftop = 1260, fwidth = 2400 WHERE ftypeid = 9 AND ffieldname = 'fstockid1';"
        "UPDATE tblBillInfo SET fleft = 7600, ftop = 1260, fwidth = 2400 WHERE ftypeid = 9 AND ffieldname = 'fstockid2';"
        "UPDATE tblBillInfo SET fleft = 4200, ftop = 1680, fwidth = 4200 WHERE ftypeid = 9 AND ffieldname = 'fnote';"));

    ASSERT_TRUE(saveWith(true, m_warehouseName)) << prompts.lastMessage().toStdString();
    for (qsizetype i = 0; i < reads.size(); ++i)
        EXPECT_EQ(rowsOf(reads.at(i)), newSet.at(i)) << reads.at(i).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = 4")).toByteArray(),
              QByteArray("{\"mine\": 1}"));

    // Turned off and on again, the set keeps one of each.
    ASSERT_TRUE(saveWith(false, m_warehouseName)) << prompts.lastMessage().toStdString();
    ASSERT_TRUE(saveWith(true, m_warehouseName)) << prompts.lastMessage().toStdString();
    for (qsizetype i = 0; i < reads.size(); ++i)
        EXPECT_EQ(rowsOf(reads.at(i)), newSet.at(i)) << reads.at(i).toStdString();
}

// An earlier build put a 销售出库单 template into sets that printed the cost to the customer,
// and a view without the selling price. Turning the option on renews the template where it
// stands as shipped and gives the view its selling price; a template the administrator chose
// stays.
TEST_F(AllKindsOptionTest, TurningOnRenewsTheSaleTemplateAnEarlierBuildShippedAndKeepsAChosenOne)
{
    const QString read = QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = 4");
    const QByteArray today = db().scalar(read).toByteArray();
    QFile earlierFile(QStringLiteral(PELVAN_EARLIER_TEMPLATES_DIR "/bill-4.json"));
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray earlier = earlierFile.readAll();
    ASSERT_FALSE(today.contains("\"fPrice\"")) << "today's delivery note prints no cost";
    ASSERT_TRUE(earlier.contains("\"fPrice\""));

    const QString sale = billview::viewNameOfKind(4);
    const auto viewHasSellingPrice = [&] { return db().columnsOf(sale).contains(QStringLiteral("fSalePrice"), Qt::CaseInsensitive); };
    ASSERT_TRUE(viewHasSellingPrice());
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = 4"), {earlier});
    db::ServerRoles::dropCostMask(db());
    db().executeScript(QStringLiteral("DROP VIEW %1").arg(sale));
    db().executeScript(QStringLiteral("CREATE VIEW %1 AS SELECT finterid FROM icstockbill WHERE ftrantype = 4").arg(sale));
    ASSERT_TRUE(saveWith(true, m_warehouseName)) << prompts.lastMessage().toStdString();
    EXPECT_EQ(db().scalar(read).toByteArray(), today);
    EXPECT_TRUE(viewHasSellingPrice());

    // Changed by a single byte, the template is the administrator's.
    ASSERT_TRUE(saveWith(false, m_warehouseName)) << prompts.lastMessage().toStdString();
    QByteArray changed = earlier;
    changed.replace("\"size\": 16", "\"size\": 18");
    ASSERT_NE(changed, earlier);
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = 4"), {changed});
    ASSERT_TRUE(saveWith(true, m_warehouseName)) << prompts.lastMessage().toStdString();
    EXPECT_EQ(db().scalar(read).toByteArray(), changed);
}

// The delivery note the next build shipped printed neither the shop nor the total in capitals:
// turning the option on renews it too.
TEST_F(AllKindsOptionTest, TurningOnRenewsTheDeliveryNoteWithoutTheShop)
{
    const QString read = QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = 4");
    const QByteArray today = db().scalar(read).toByteArray();
    ASSERT_TRUE(today.contains("\"amountInWords\""));
    QFile earlierFile(QStringLiteral(PELVAN_EARLIER_TEMPLATES_DIR "/bill-4-no-shop.json"));
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = 4"), {earlierFile.readAll()});
    ASSERT_TRUE(saveWith(true, m_warehouseName)) << prompts.lastMessage().toStdString();
    EXPECT_EQ(db().scalar(read).toByteArray(), today);
}

TEST_F(AllKindsOptionTest, TurningOffIsRefusedWhileItsBillsStandAndNamesThem)
{
    ASSERT_TRUE(saveWith(true, m_warehouseName));
    const qint64 sale = addBill(4, QStringLiteral("XSCK001"));
    addBill(9, QStringLiteral("DB001"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE fbillno = 'DB001'"));

    EXPECT_FALSE(saveWith(false, m_warehouseName));
    const QString refusal = prompts.lastMessage();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("账套参数保存失败，参数未作更改。"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("XSCK001（销售出库单）"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("DB001"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("不能关闭“启用多仓库与全部单据”"))) << refusal.toStdString();
    EXPECT_EQ(stored().toString(), QString::number(m_warehouse));
    EXPECT_TRUE(session().allKinds());

    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?"), {sale});
    ASSERT_TRUE(saveWith(false, m_warehouseName)) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(stored().isValid());
    EXPECT_FALSE(session().allKinds());
}

// The menus follow the option as soon as it is saved, with no new log-in; the commands hidden
// for good stay hidden.
TEST_F(AllKindsOptionTest, SavingTheOptionShowsOrHidesItsMenusAtOnce)
{
    const QStringList withKinds = {QStringLiteral("MenuKind4"), QStringLiteral("MenuKind9Find"), QStringLiteral("MenuKind2"),
                                   QStringLiteral("MenuCloseStock"), QStringLiteral("MenuUnCheckBill"), QStringLiteral("MenuProductSum"),
                                   QStringLiteral("MenuPayment10"), QStringLiteral("MenuReceivableSum"), QStringLiteral("MenuInitPayable")};
    const auto shown = [this](const QString& name) { return mainWindow().action(name)->isVisible(); };
    for (bool on : {true, false, true}) {
        saveFromMenu(on);
        for (const QString& name : withKinds)
            EXPECT_EQ(shown(name), on) << name.toStdString() << " on " << on;
        EXPECT_FALSE(shown(QStringLiteral("MenuStockRestore")));
        EXPECT_TRUE(shown(QStringLiteral("MenuStockIn")));
    }
}

// The home page offers the bills the set issues: a shop that keeps all its kinds buys and
// sells, so it offers 采购入库单 and 销售出库单, not the production requisition; switched off,
// the requisition again.
TEST_F(AllKindsOptionTest, TheHomePageOffersTheSetsBillKinds)
{
    const auto labels = [this] {
        QStringList shown;
        for (const char* name : {"lbl_1", "lblFind_0", "lbl_2", "img_2", "lblFind_1"}) {
            const auto* label = mainWindow().homePage()->findChild<LaunchLabel*>(QLatin1String(name));
            shown << label->text() + QLatin1Char('=') + label->command();
        }
        return shown;
    };
    const QStringList off{"录入入库单=MenuStockIn", "查询入库单=MenuStockInFind", "录入出库单=MenuSCOut", "=MenuSCOut",
                          "查询出库单=MenuSCOutFind"};
    const QStringList on{"录入采购入库单=MenuStockIn", "查询采购入库单=MenuStockInFind", "录入销售出库单=MenuKind4", "=MenuKind4",
                         "查询销售出库单=MenuKind4Find"};
    EXPECT_EQ(labels(), off);
    for (bool allKinds : {true, false}) {
        saveFromMenu(allKinds);
        EXPECT_EQ(labels(), allKinds ? on : off) << "all kinds " << allKinds;
    }
}

TEST_F(AllKindsOptionTest, EveryLogInReadsTheOption)
{
    const auto logIn = [this] {
        const LoginCheck::Outcome out = LoginCheck::run(setPath(), QStringLiteral("管理员"), QString(), session(), QDate(2024, 5, 20));
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return out.session.gDefaultStockId;
    };
    EXPECT_EQ(logIn(), 0);
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (47, '启用多仓库与全部单据', ?)"),
                 {QString::number(m_warehouse)});
    EXPECT_EQ(logIn(), m_warehouse);
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '0' WHERE ftypeid = 47"));
    EXPECT_EQ(logIn(), 0);
}

} // namespace
