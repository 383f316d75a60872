// The kinds a set issues with all its kinds kept, typed into their editors as a clerk does: a
// sale to a customer priced at the unit cost with its selling amount kept, and a transfer between
// two warehouses, refused from a warehouse to itself and listed by warehouse where it would take
// one below zero. A sale is typed by keys and a scanner alone: a line is quantity, 销售单价,
// 销售金额; a code the set does not know stays in sight until acknowledged; a code scanned into
// a quantity is no quantity; a checked sale opens to be looked at.
#include "app/admin/StockParams.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/ScanNotice.h"
#include "billframe/editor/frmTip.h"
#include "common/BillKindView.h"
#include "common/owed/CreditCheck.h"
#include "common/stockbooks/WarehouseStock.h"
#include "basedata/CustomerPriceList.h"
#include "modules/kinds/KindsModule.h"
#include "modules/kinds/clsKinds.h"
#include "platform/component/ComponentFactory.h"
#include "platform/report/Report.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/billframe/BillFixture.h"
#include "tests/billframe/TwoWarehouses.h"
#include "tests/support/PdfPages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>

namespace {

constexpr int Code = 1, Qty = 6, Price = 7, Amount = 8, Memo = 9, SellingAmount = 10, SellingPrice = 11;
constexpr qint64 X = 70, A = 4001, B = 4002;

class clsKindsTest : public BillFixture {
protected:
    void adjustSession(Session& s) override
    {
        BillFixture::adjustSession(s);
        s.gDefaultStockId = A;
        s.gYXFKC = 1;   // negative stock forbidden
    }

    void SetUp() override
    {
        BillFixture::SetUp();
        openTwoWarehouses(db(), X, A, B);
        storeDefaultWarehouse();
        clsKinds start;
    }

    // A new bill of `kind` typed in its editor: the head's lookups as (index, id, code, name),
    // one line of X, saved.
    struct Pick { int index; qint64 id; const char* code; const char* name; };
    frmMainBill& typed(frmMainBill& editor, const QList<Pick>& head, const QString& qty)
    {
        showEditor(editor);
        for (const Pick& p : head)
            editor.headLookup(p.index)->setEntry(QString::number(p.id), QLatin1String(p.code), QString::fromUtf8(p.name));
        typeInCell(editor, 1, Code, QStringLiteral("0901"));
        typeInCell(editor, 1, Qty, qty);
        return editor;
    }

    QVariantList storedLine(qint64 bill)
    {
        return db().query(QStringLiteral("SELECT fitemid, fqty, fPrice, famount, famountTax FROM icstockbillentry WHERE finterid = ?"),
                          {bill}).rows().value(0);
    }
    qint64 customer() { return db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblOrganization")).toLongLong(); }
    // The first customer and warehouse A in the head of a sale.
    void sellingHead(frmMainBill& editor)
    {
        editor.headLookup(1)->setEntry(QString::number(customer()), QStringLiteral("01"), QStringLiteral("客户"));
        editor.headLookup(2)->setEntry(QString::number(A), QStringLiteral("A"), QStringLiteral("甲仓"));
    }
    // The sale shown with its customer and warehouse, the cursor in the first line's goods code.
    void startSale(frmMainBill& editor)
    {
        showEditor(editor);
        sellingHead(editor);
        ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    }
    // Goods the shop sells by barcode, each at a price of its own: 0101 at 1, 0102 at 2, 0103 at 3.
    void barcodedGoods()
    {
        const struct { const char* code; const char* barcode; double price; } goods[] = {
            {"0101", "6901234567892", 1}, {"0102", "SHOP-14", 2}, {"0103", "6920000000013", 3}};
        for (const auto& g : goods)
            db().execute(QStringLiteral("UPDATE icitem SET fbarcode = ?, fOutPrice = ? WHERE fnumber = ?"),
                         {QLatin1String(g.barcode), g.price, QLatin1String(g.code)});
        db().execute(QStringLiteral("UPDATE icitem SET fOutPrice = 5 WHERE fitemid = ?"), {X});
    }
    QList<QVariantList> soldLines(qint64 bill)
    {
        return db().query(QStringLiteral("SELECT fitemid, fqty, famountTax FROM icstockbillentry WHERE finterid = ? ORDER BY fentryid"),
                          {bill}).rows();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(focused(), key, modifiers); }
    static void type(const QString& text) { QTest::keyClicks(focused(), text); }
    static std::pair<int, int> at(const frmMainBill& editor) { return {editor.fps1->activeRow(), editor.fps1->activeCol()}; }
    // The bill in `editor` saved, and the texts of its print's first page; none when it did not save.
    QStringList savedAndPrinted(frmMainBill& editor)
    {
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        std::unique_ptr<rk::Report> report = editor.saveSucceeded() ? editor.initReport() : nullptr;
        if (!report)
            return {};
        report->generate();
        return report->pageTexts(1);
    }
    // A clerk with `rights` (",E01,"), and the right to see costs (E04) where `seesCost`.
    void clerk(const QString& rights, bool seesCost)
    {
        setSession([&](Session& s) {
            s.gUserType = 0;
            s.rights = rights + (seesCost ? QStringLiteral("E04,") : QString());
        });
    }
    // X's quantities per warehouse.
    WarehouseStock::Quantities placesOfX()
    {
        WarehouseStock::Quantities x;
        const WarehouseStock::Quantities all = WarehouseStock::current(db());
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (it.key().first == X)
                x.insert(it.key(), it.value());
        return x;
    }
};

TEST_F(clsKindsTest, TheMainWindowCreatesItAndItOpensTheNamedKindsEditor)
{
    QString error;
    std::unique_ptr<IclsKinds> object =
        component::createAs<IclsKinds>(QLatin1String(IclsKinds::ClassId), QCoreApplication::applicationDirPath(), &error);
    ASSERT_TRUE(object) << error.toStdString();
    object->setKind(3);   // not one of its kinds
    object->newInfo(QString::fromLatin1(IclsKinds::NewInfoCode));
    EXPECT_TRUE(prompts.log().isEmpty());
    for (const auto& [kind, caption] : {std::pair{4, "新增销售出库单"}, std::pair{9, "新增仓库调拨单"}}) {
        object->setKind(kind);
        EXPECT_EQ(editortyping::captionAndRedMark(prompts, [&] { object->newInfo(QString::fromLatin1(IclsKinds::NewInfoCode)); }),
                  (QStringList{QString::fromUtf8(caption), QStringLiteral("红字")}));
    }
}

// A sale of 4 from A with the price left empty takes the unit cost 2; the selling amount typed
// is stored as typed. The company stands at 6 / 12, A at 6.
TEST_F(clsKindsTest, ASaleTakesTheUnitCostAndKeepsItsSellingAmount)
{
    frmMainBill editor(kindsmodule::state(4));
    typed(editor, {{1, customer(), "01", "客户"}, {2, A, "A", "甲仓"}}, QStringLiteral("4"));
    typeInCell(editor, 1, SellingAmount, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), 2);
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Amount), 8);
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(storedLine(editor.billId()), (QVariantList{X, 4.0, 2.0, 8.0, 30.0}));
    EXPECT_EQ(StockPosting::current(db()).value(X), (StockPosting::Level{6, 12}));
    EXPECT_EQ(placesOfX(), (WarehouseStock::Quantities{{{X, A}, 6}}));
}

// A sale of 30 to a customer with a limit of 20 and nothing owed asks before it is saved; 否
// leaves it unsaved in the editor, 是 saves it.
TEST_F(clsKindsTest, ASalePastTheCustomersCreditLimitAsksBeforeItIsSaved)
{
    owed::CreditCheck::saveLimits(db(), {{customer(), QString(), QString(), 20}});
    frmMainBill editor(kindsmodule::state(4));
    typed(editor, {{1, customer(), "01", "客户"}, {2, A, "A", "甲仓"}}, QStringLiteral("4"));
    typeInCell(editor, 1, SellingAmount, QStringLiteral("30"));
    prompts.answer(ui::Answer::No);
    editor.MenuSave_Click();
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("信用额度"))) << prompts.messages().last().toStdString();
    // 否, given by a stray key as well as on purpose, is told plainly: the sale was not saved.
    EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral("单据没有保存"))) << prompts.messages().last().toStdString();
    EXPECT_TRUE(editor.stb1->panelText(1).contains(QStringLiteral("单据没有保存"))) << editor.stb1->panelText(1).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype = 4")).toInt(), 0);
    prompts.answer(ui::Answer::Yes);
    editor.MenuSave_Click();
    EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
}

// A transfer's head is typed as it reads: the date above comes first, then Enter goes from
// 调出仓库 to 调入仓库, to 备注 and into the lines.
TEST_F(clsKindsTest, EnterGoesThroughATransfersDateAndFromOneWarehouseToTheOther)
{
    frmMainBill editor(kindsmodule::state(9));
    showEditor(editor);
    const auto name = [&](QWidget* w) {
        return editor.thdate->isAncestorOf(w) ? QStringLiteral("thdate") : w ? w->objectName() : QStringLiteral("none");
    };
    const QList<QWidget*> order{editor.thdate, editor.td[1]->lineEdit(), editor.td[2]->lineEdit(), editor.teB[1],
                                editor.fps1->view()};
    ASSERT_EQ(name(QApplication::focusWidget()), name(order.first())) << "a new transfer starts in its date";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20261103"));
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(name(QApplication::focusWidget()), name(order.at(i))) << "step " << i;
    }
    EXPECT_EQ(editor.thdate->date(), QDate(2026, 11, 3));
    editor.td[1]->lineEdit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(name(QApplication::focusWidget()), QStringLiteral("thdate"));
}

// The delivery note a customer gets names the customer and prints the selling price and amount:
// 3 sold for 20 print at 6.67, and the cost of 2 (6 for the line) is nowhere on it.
TEST_F(clsKindsTest, TheDeliveryNotePrintsTheCustomerAndTheSellingPricesNotTheCost)
{
    frmMainBill editor(kindsmodule::state(4));
    typed(editor, {{1, customer(), "01", "客户"}, {2, A, "A", "甲仓"}}, QStringLiteral("3"));
    typeInCell(editor, 1, SellingAmount, QStringLiteral("20"));
    const QStringList texts = savedAndPrinted(editor);
    const QString customerName = db().scalar(QStringLiteral("SELECT fname FROM tblOrganization WHERE fitemid = ?"), {customer()}).toString();
    for (const QString& shown : {QStringLiteral("销售单价"), QStringLiteral("销售金额"), QStringLiteral("6.67"), QStringLiteral("20.00"),
                                 QStringLiteral("3.00")})
        EXPECT_TRUE(texts.contains(shown)) << shown.toStdString() << " in " << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("客户：") + customerName) || texts.contains(customerName)) << texts.join(u'|').toStdString();
    for (const QString& cost : {QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("2.00"), QStringLiteral("6.00")})
        EXPECT_FALSE(texts.contains(cost)) << cost.toStdString();
}

// The shop's delivery note: the shop's name, address and telephone from the parameter sheet, the
// customer's from 客户, two lines of X sold for 10,000.60 and 2,345.07, the total 12,345.67 in
// figures and in capitals, and the lines the deliverer and the receiver sign; read back from
// its PDF as a customer reads it. Any other bill carries the shop's name above its head.
TEST_F(clsKindsTest, TheDeliveryNoteCarriesTheShopTheCustomerAndTheTotalInCapitals)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    db().execute(QStringLiteral("DELETE FROM tblStockInfo"));
    db().execute(QStringLiteral("INSERT INTO tblStockInfo (fOrgName, fAddress, fPhone) VALUES ('兴隆五金店', '长街18号', '0571-8888')"));
    db().execute(QStringLiteral("UPDATE tblOrganization SET fAddress = '河西路7号', fPhone = '13900001111' WHERE fitemid = ?"),
                 {customer()});
    const auto pdfText = [&](frmMainBill& editor, const QString& name) {
        std::unique_ptr<rk::Report> report = editor.initReport();
        EXPECT_TRUE(report);
        if (!report)
            return QString();
        const QString pdf = QDir(folder()).filePath(name);
        EXPECT_TRUE(report->exportPdf(pdf));
        testing_support::pdfPageToPng(pdf, QFileInfo(name).baseName());
        QProcess extract;
        extract.start(tool, {pdf, QStringLiteral("-")});
        EXPECT_TRUE(extract.waitForFinished(30000));
        return QString::fromUtf8(extract.readAllStandardOutput()).simplified();
    };

    frmMainBill sale(kindsmodule::state(4));
    typed(sale, {{1, customer(), "01", "客户"}, {2, A, "A", "甲仓"}}, QStringLiteral("3"));
    typeInCell(sale, 1, SellingAmount, QStringLiteral("10000.6"));
    typeInCell(sale, 2, Code, QStringLiteral("0901"));
    typeInCell(sale, 2, Qty, QStringLiteral("1"));
    typeInCell(sale, 2, SellingAmount, QStringLiteral("2345.07"));
    sale.MenuSave_Click();
    ASSERT_TRUE(sale.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    const QString note = pdfText(sale, QStringLiteral("delivery.pdf"));
    const QString customerName = db().scalar(QStringLiteral("SELECT fname FROM tblOrganization WHERE fitemid = ?"), {customer()}).toString();
    for (const QString& shown : {QStringLiteral("兴隆五金店"), QStringLiteral("地址：长街18号"), QStringLiteral("电话：0571-8888"),
                                 QStringLiteral("销售出库单"), customerName, QStringLiteral("客户地址：河西路7号"),
                                 QStringLiteral("客户电话：13900001111"), QStringLiteral("3,333.53"), QStringLiteral("10,000.60"),
                                 QStringLiteral("2,345.07"), QStringLiteral("合计金额：12,345.67"),
                                 QStringLiteral("人民币大写：壹万贰仟叁佰肆拾伍元陆角柒分"), QStringLiteral("送货人（签字）："),
                                 QStringLiteral("收货人（签字）：")})
        EXPECT_TRUE(note.contains(shown)) << shown.toStdString() << " not in:\n" << note.toStdString();
    // The cost of 2 a unit (8 for the two lines) is nowhere on the note.
    EXPECT_FALSE(note.contains(QStringLiteral("8.00"))) << note.toStdString();

    frmMainBill transfer(kindsmodule::state(9));
    typed(transfer, {{1, A, "A", "甲仓"}, {2, B, "B", "乙仓"}}, QStringLiteral("1"));
    transfer.MenuSave_Click();
    ASSERT_TRUE(transfer.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    const QString moved = pdfText(transfer, QStringLiteral("transfer.pdf"));
    EXPECT_TRUE(moved.startsWith(QStringLiteral("兴隆五金店 仓库调拨单"))) << moved.toStdString();
    EXPECT_FALSE(moved.contains(QStringLiteral("人民币大写"))) << moved.toStdString();
}

// X sells at 5 (its 销售单价) and costs 2. A first sale to customer 48 takes 5: 2 come to 10.
// Sold to 48 at 6.50 (2 for 13.00), the next sale to 48 takes 6.50: 3 come to 19.50, while 49,
// who bought nothing, still gets 5. Once 48's price list says 4.20, that comes first: 2 for
// 8.40. A typed 销售金额 gives the price back: 4 for 10.00 is 2.50; a typed price of 1.50 is under
// the cost and shows in red, 3 for 4.50.
TEST_F(clsKindsTest, ASalesPriceComesFromThePriceListElseTheLastSaleElseTheGoods)
{
    db().execute(QStringLiteral("UPDATE icitem SET fOutPrice = 5 WHERE fitemid = ?"), {X});
    const auto sale = [&](frmMainBill& editor, qint64 customerId, const char* qty) {
        typed(editor, {{1, customerId, customerId == 48 ? "01" : "02", "客户"}, {2, A, "A", "甲仓"}}, QString::fromLatin1(qty));
        return QStringList{editor.fps1->text(1, SellingPrice), editor.fps1->text(1, SellingAmount)};
    };
    const auto save = [&](frmMainBill& editor) {
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    };
    {
        frmMainBill first(kindsmodule::state(4));
        EXPECT_EQ(sale(first, 48, "2"), (QStringList{QStringLiteral("5.00"), QStringLiteral("10.00")}));
        typeInCell(first, 1, SellingPrice, QStringLiteral("6.5"));
        EXPECT_EQ(first.fps1->text(1, SellingAmount), QStringLiteral("13.00"));
        save(first);
        EXPECT_DOUBLE_EQ(storedLine(first.billId()).value(4).toDouble(), 13);
    }
    {
        frmMainBill again(kindsmodule::state(4));
        EXPECT_EQ(sale(again, 48, "3"), (QStringList{QStringLiteral("6.50"), QStringLiteral("19.50")}));
    }
    {
        frmMainBill other(kindsmodule::state(4));
        EXPECT_EQ(sale(other, 49, "3"), (QStringList{QStringLiteral("5.00"), QStringLiteral("15.00")}));
    }
    basedata::CustomerPriceList::save(db(), 48, {{X, QStringLiteral("0901"), QStringLiteral("扳手"), 4.2}});
    frmMainBill listed(kindsmodule::state(4));
    EXPECT_EQ(sale(listed, 48, "2"), (QStringList{QStringLiteral("4.20"), QStringLiteral("8.40")}));
    EXPECT_FALSE(listed.fps1->isColumnHidden(Price)) << "the administrator sees the cost";
    EXPECT_NE(listed.fps1->cellTextColor(1, SellingPrice), QColor(Qt::red));
    typeInCell(listed, 1, Qty, QStringLiteral("4"));
    typeInCell(listed, 1, SellingAmount, QStringLiteral("10"));
    EXPECT_EQ(listed.fps1->text(1, SellingPrice), QStringLiteral("2.50"));
    typeInCell(listed, 1, Qty, QStringLiteral("3"));
    typeInCell(listed, 1, SellingPrice, QStringLiteral("1.5"));
    EXPECT_EQ(listed.fps1->text(1, SellingAmount), QStringLiteral("4.50"));
    EXPECT_EQ(listed.fps1->cellTextColor(1, SellingPrice), QColor(Qt::red));
    save(listed);

    // Opened again, the line shows its price from its amount, still red.
    frmMainBill reopened(kindsmodule::state(4), EditorOpening{.mode = EditorOpening::Modify, .billId = listed.billId()});
    showEditor(reopened);
    EXPECT_EQ(reopened.fps1->text(1, SellingPrice), QStringLiteral("1.50"));
    EXPECT_EQ(reopened.fps1->cellTextColor(1, SellingPrice), QColor(Qt::red));
    EXPECT_FALSE(reopened.isChanged());
}

// A clerk without 销售出库单查看成本 (E04) sees no cost on a sale and no price in red; given it, he does.
TEST_F(clsKindsTest, OnlyAClerkAllowedToSeeCostsSeesTheCostOnASale)
{
    for (const bool allowed : {false, true}) {
        clerk(QStringLiteral(",E01,E20,"), allowed);
        frmMainBill editor(kindsmodule::state(4));
        typed(editor, {{1, customer(), "01", "客户"}, {2, A, "A", "甲仓"}}, QStringLiteral("1"));
        typeInCell(editor, 1, SellingPrice, QStringLiteral("1"));
        EXPECT_EQ(editor.fps1->isColumnHidden(Price), !allowed);
        EXPECT_EQ(editor.fps1->isColumnHidden(Amount), !allowed);
        EXPECT_EQ(editor.fps2->isColumnHidden(Amount), !allowed) << "nor their total";
        EXPECT_EQ(editor.fps1->cellTextColor(1, SellingPrice) == QColor(Qt::red), allowed);
        prompts.answer(ui::Answer::No);
        editor.close();
        // The cost the program works out on an issue or a transfer is hidden alike; a receipt's
        // price is typed from the invoice and stays.
        for (const int kind : {2, 7, 8, 9}) {
            frmMainBill other(kindsmodule::state(kind));
            const bool hidden = !allowed && (kind == 8 || kind == 9);
            for (ui::SpreadGrid* grid : {other.fps1, other.fps2})
                for (const int col : {Price, Amount})
                    EXPECT_EQ(grid->isColumnHidden(col), hidden) << "kind " << kind << " column " << col << ", allowed " << allowed;
            other.close();
        }
    }
}

// A transfer's print carries the cost it moves (3 at 2.00, 6.00) to whoever may see costs; to
// whoever may not, the columns print with their titles and blank cells, the template's layout
// kept.
TEST_F(clsKindsTest, ATransferPrintsItsCostOnlyForAClerkAllowedToSeeIt)
{
    for (const bool allowed : {true, false}) {
        clerk(QStringLiteral(",H01,H03,"), allowed);
        frmMainBill editor(kindsmodule::state(9));
        typed(editor, {{1, A, "A", "甲仓"}, {2, B, "B", "乙仓"}}, QStringLiteral("3"));
        const QStringList texts = savedAndPrinted(editor);
        EXPECT_TRUE(texts.contains(QStringLiteral("3.00"))) << texts.join(u'|').toStdString();
        for (const QString& title : {QStringLiteral("单价"), QStringLiteral("金额")})
            EXPECT_TRUE(texts.contains(title)) << title.toStdString() << " in " << texts.join(u'|').toStdString();
        for (const QString& cost : {QStringLiteral("2.00"), QStringLiteral("6.00")})
            EXPECT_EQ(texts.contains(cost), allowed) << cost.toStdString() << " in " << texts.join(u'|').toStdString();
    }
}

// A transfer of 3 from A to B moves 3, keeps the company's 10 / 20; from B to B it is refused
// with the warehouses named; 4 more from B lists X in 乙仓 and saves nothing.
TEST_F(clsKindsTest, ATransferIsTypedRefusedToItselfAndListedByWarehouse)
{
    {
        frmMainBill editor(kindsmodule::state(9));
        typed(editor, {{1, A, "A", "甲仓"}, {2, B, "B", "乙仓"}}, QStringLiteral("3"));
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    }
    EXPECT_EQ(StockPosting::current(db()).value(X), (StockPosting::Level{10, 20}));
    EXPECT_EQ(placesOfX(), (WarehouseStock::Quantities{{{X, A}, 7}, {{X, B}, 3}}));
    const qint64 bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();

    frmMainBill same(kindsmodule::state(9));
    typed(same, {{1, B, "B", "乙仓"}, {2, B, "B", "乙仓"}}, QStringLiteral("1"));
    same.MenuSave_Click();
    EXPECT_FALSE(same.saveSucceeded());
    EXPECT_TRUE(prompts.messages().contains(QStringLiteral("调出仓库与调入仓库不能是同一个仓库，请另选调入仓库。")))
        << prompts.messages().join(u'|').toStdString();
    prompts.answer(ui::Answer::No);
    same.close();

    frmMainBill short4(kindsmodule::state(9));
    typed(short4, {{1, B, "B", "乙仓"}, {2, A, "A", "甲仓"}}, QStringLiteral("4"));
    QStringList row;
    bool offered = true;
    prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog& d) {
        auto& tip = static_cast<frmTip&>(d);
        offered = tip.cmdContinue->isVisibleTo(&tip);
        EXPECT_EQ(tip.fps1->text(0, 8), QStringLiteral("仓库"));
        EXPECT_FALSE(tip.fps1->isColumnHidden(8));
        for (int col = 1; col <= 8; ++col)
            row << tip.fps1->text(1, col);
        return int(QDialog::Rejected);
    });
    short4.MenuSave_Click();
    EXPECT_FALSE(short4.saveSucceeded());
    EXPECT_FALSE(offered);
    EXPECT_EQ(row, (QStringList{QStringLiteral("0901"), QStringLiteral("扳手"), QString(), QStringLiteral("把"), QStringLiteral("4.00"),
                                QStringLiteral("-1.00"), QStringLiteral("3.00"), QStringLiteral("乙仓")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), bills);
    EXPECT_EQ(placesOfX(), (WarehouseStock::Quantities{{{X, A}, 7}, {{X, B}, 3}}));
    prompts.answer(ui::Answer::No);
    short4.close();
}

// A barcode scanned into a sale enters X at 1 for its 销售单价 5 (the goods' own: the customer has
// no price list and no sale yet): 5.00. Scanned again, the line counts 2: 10.00. The quantity
// retyped as 3 gives 15.00, and the amount saved is 15.
TEST_F(clsKindsTest, AScannedSaleLineTakesItsAmountFromTheQuantityAndThePrice)
{
    db().execute(QStringLiteral("UPDATE icitem SET fOutPrice = 5, fbarcode = '6901234567892' WHERE fitemid = ?"), {X});
    frmMainBill editor(kindsmodule::state(4));
    showEditor(editor);
    editor.headLookup(1)->setEntry(QString::number(customer()), QStringLiteral("01"), QStringLiteral("客户"));
    editor.headLookup(2)->setEntry(QString::number(A), QStringLiteral("A"), QStringLiteral("甲仓"));
    const auto scan = [&] {
        ASSERT_TRUE(editor.fps1->setActiveCell(editor.fps1->activeRow(), Code));
        QTest::keyClicks(editor.fps1->view(), QStringLiteral("6901234567892"));
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    };
    const auto sold = [&] {
        return QStringList{editor.fps1->text(1, Qty), editor.fps1->text(1, SellingPrice), editor.fps1->text(1, SellingAmount)};
    };
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    scan();
    EXPECT_EQ(sold(), (QStringList{QStringLiteral("1.00"), QStringLiteral("5.00"), QStringLiteral("5.00")}));
    scan();
    EXPECT_EQ(editor.fps1->activeRow(), 2);
    EXPECT_EQ(sold(), (QStringList{QStringLiteral("2.00"), QStringLiteral("5.00"), QStringLiteral("10.00")}));
    typeInCell(editor, 1, Qty, QStringLiteral("3"));
    EXPECT_EQ(sold(), (QStringList{QStringLiteral("3.00"), QStringLiteral("5.00"), QStringLiteral("15.00")}));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(storedLine(editor.billId()), (QVariantList{X, 3.0, 2.0, 6.0, 15.0}));
}

// In the editor of every kind a goods code typed and left by Enter goes on to the quantity,
// past the batch.
TEST_F(clsKindsTest, EnterAfterAGoodsCodeGoesToTheQuantity)
{
    for (int kind : kindsmodule::kinds()) {
        frmMainBill editor(kindsmodule::state(kind));
        showEditor(editor);
        typeInCell(editor, 1, Code, QStringLiteral("0901"));
        EXPECT_EQ(editor.fps1->text(1, Code + 1), QStringLiteral("扳手")) << "kind " << kind;
        EXPECT_EQ(std::pair(editor.fps1->activeRow(), editor.fps1->activeCol()), std::pair(1, Qty)) << "kind " << kind;
        QTest::keyClicks(editor.fps1->view(), QStringLiteral("2"));
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
        EXPECT_EQ(editor.fps1->number(1, Qty), 2) << "kind " << kind;
        prompts.answer(ui::Answer::No);
        editor.close();
    }
}

// Goods 0901, then Enter: the quantity; 3 and Enter: the 销售单价, offered at 5; 6.5 and Enter: the
// 销售金额, worked out as 19.50; Enter: the 备注, past the cost cells; Enter: the next line. The
// cost cells take no typing. Saved, the line keeps 19.50, and opened again it shows 6.50.
TEST_F(clsKindsTest, ALineIsTypedAsQuantityPriceAndAmount)
{
    barcodedGoods();
    frmMainBill editor(kindsmodule::state(4));
    ASSERT_NO_FATAL_FAILURE(startSale(editor));
    const struct { QString typed; std::pair<int, int> next; QString sellingAmount; } steps[] = {
        {QStringLiteral("0901"), {1, Qty}, QString()},
        {QStringLiteral("3"), {1, SellingPrice}, QStringLiteral("15.00")},
        {QStringLiteral("6.5"), {1, SellingAmount}, QStringLiteral("19.50")},
        {QString(), {1, Memo}, QStringLiteral("19.50")},
        {QString(), {2, Code}, QStringLiteral("19.50")},
    };
    for (const auto& s : steps) {
        QTest::keyClicks(editor.fps1->view(), s.typed);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
        EXPECT_EQ(at(editor), s.next) << "after " << s.typed.toStdString();
        if (!s.sellingAmount.isEmpty())
            EXPECT_EQ(editor.fps1->text(1, SellingAmount), s.sellingAmount) << "after " << s.typed.toStdString();
    }
    for (const int cost : {Price, Amount})
        EXPECT_TRUE(editor.fps1->isLocked(1, cost)) << "column " << cost;
    QTest::keyClick(editor.fps1->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(soldLines(editor.billId()), (QList<QVariantList>{{X, 3.0, 19.5}}));

    frmMainBill reopened(kindsmodule::state(4), EditorOpening{.mode = EditorOpening::Modify, .billId = editor.billId()});
    showEditor(reopened);
    EXPECT_EQ(reopened.fps1->text(1, SellingPrice), QStringLiteral("6.50"));
    EXPECT_EQ(reopened.windowTitle(), QStringLiteral("修改销售出库单"));
    reopened.close();

    // Checked, the bill cannot be changed in the editor: it opens to be looked at.
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1 WHERE finterid = ?"), {editor.billId()});
    frmMainBill checked(kindsmodule::state(4), EditorOpening{.mode = EditorOpening::Modify, .billId = editor.billId()});
    showEditor(checked);
    EXPECT_EQ(checked.windowTitle(), QStringLiteral("查看销售出库单"));
}

// A code the set does not know stays above the lines, in sight, while good scans go on; Esc
// acknowledges it and leaves the bill open, and only then does Esc close the bill.
TEST_F(clsKindsTest, AMissedScanStaysInSightUntilAcknowledged)
{
    barcodedGoods();
    frmMainBill editor(kindsmodule::state(4));
    ASSERT_NO_FATAL_FAILURE(startSale(editor));
    auto* notice = editor.findChild<ScanNotice*>(QStringLiteral("ScanNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    for (const QString& barcode : {QStringLiteral("6999999999999"), QStringLiteral("SHOP-14")}) {
        QTest::keyClicks(editor.fps1->view(), barcode);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    }
    EXPECT_EQ(editor.fps1->text(1, 2), QStringLiteral("贴片电容")) << "the good scan went on";
    EXPECT_TRUE(notice->isVisible()) << "the next good scan does not hide the miss";
    EXPECT_EQ(notice->texts(), QStringList{QStringLiteral("没有条码或代码为“6999999999999”的货品，这一行没有改动。")});
    QTest::keyClick(editor.fps1->view(), Qt::Key_Escape);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(editor.isVisible()) << "Esc acknowledged the miss, it did not close the bill";
    prompts.answer(ui::Answer::No);
    QTest::keyClick(editor.fps1->view(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
}

// A barcode scanned while the cursor stood in a quantity is no quantity of 9999999999994: the
// quantity stays 1, the cursor in it, and the notice says why. A long figure is a scan only in
// a scanner's time; a short one typed as fast is a quantity.
TEST_F(clsKindsTest, ACodeScannedIntoAQuantityIsRefused)
{
    barcodedGoods();
    frmMainBill editor(kindsmodule::state(4));
    ASSERT_NO_FATAL_FAILURE(startSale(editor));
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("SHOP-14"));
    QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Qty));
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("9999999999994"));
    QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Qty), 1);
    EXPECT_EQ(at(editor), std::pair(1, Qty));
    EXPECT_EQ(editor.fps1->text(1, SellingAmount), QStringLiteral("2.00"));
    auto* notice = editor.findChild<ScanNotice*>(QStringLiteral("ScanNotice"));
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->texts(), QStringList{QStringLiteral("“9999999999994”是扫描进数量格的条码，不能作为数量，这一行的数量没有改动。")});
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("12"));
    QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Qty), 12);
    EXPECT_EQ(editor.fps1->text(1, SellingAmount), QStringLiteral("24.00"));
}

// A clerk types quantity and 销售单价 by keys and the line keeps both, the amount to the cent,
// half away from zero. Worked by hand: at 3 places 7 × 1.428 = 9.996, 10.00, and the bill opened
// again shows 1.428 as typed (not 10 / 7 = 1.429); at 2 places 1.005 is typed as 1.01, and 1 of
// it comes to 1.01. A red return of 2 at 3.5 keeps its price above zero, its quantity and
// amount below: -2, -7.
TEST_F(clsKindsTest, SalePricesKeptAsTyped)
{
    const struct { int places; bool red; const char* qty; const char* price; const char* shown; const char* amount;
                   double keptQty; double keptPrice; double keptAmount; } cases[] = {
        {3, false, "7", "1.428", "1.428", "10.00", 7, 1.428, 10},
        {2, false, "1", "1.005", "1.01", "1.01", 1, 1.01, 1.01},
        {2, true, "2", "3.5", "3.50", "7.00", -2, 3.5, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        StockParams params = StockParams::load(db());
        params.priceDecimals = c.places;
        params.save(db(), params.goodsWord);
        frmMainBill editor(kindsmodule::state(4));
        ASSERT_NO_FATAL_FAILURE(startSale(editor));
        if (c.red)
            editor.MenuRed_Click();
        ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
        for (const QString& typed : {QStringLiteral("0901"), QString::fromLatin1(c.qty), QString::fromLatin1(c.price)}) {
            QTest::keyClicks(editor.fps1->view(), typed);
            QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
        }
        EXPECT_EQ(at(editor), std::pair(1, SellingAmount));
        EXPECT_EQ(editor.fps1->text(1, SellingPrice), QLatin1String(c.shown));
        EXPECT_EQ(editor.fps1->text(1, SellingAmount), QLatin1String(c.amount));
        QTest::keyClick(editor.fps1->view(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(db().query(QStringLiteral("SELECT fqty, fSalePrice, famountTax FROM icstockbillentry WHERE finterid = ?"),
                             {editor.billId()}).rows(),
                  (QList<QVariantList>{{c.keptQty, c.keptPrice, c.keptAmount}}));

        frmMainBill reopened(kindsmodule::state(4), EditorOpening{.mode = EditorOpening::Modify, .billId = editor.billId()});
        showEditor(reopened);
        EXPECT_EQ(reopened.fps1->text(1, SellingPrice), QLatin1String(c.shown));
        EXPECT_EQ(reopened.fps1->text(1, SellingAmount), QLatin1String(c.amount));
        reopened.close();
    }
}

// A line saved before sales kept their prices has none: it reads as its amount over its
// quantity, 20 / 3 = 6.667 at 3 places, in the editor and on the delivery note's view.
TEST_F(clsKindsTest, SalePricesKeptNotByOlderLinesReadFromTheirAmounts)
{
    StockParams params = StockParams::load(db());
    params.priceDecimals = 3;
    params.save(db(), params.goodsWord);
    frmMainBill editor(kindsmodule::state(4));
    typed(editor, {{1, customer(), "01", "客户"}, {2, A, "A", "甲仓"}}, QStringLiteral("3"));
    typeInCell(editor, 1, SellingAmount, QStringLiteral("20"));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fSalePrice = NULL WHERE finterid = ?"), {editor.billId()});
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT fSalePrice FROM %1 WHERE finterid = ?").arg(billview::viewNameOfKind(4)),
                            {editor.billId()}).toDouble(),
                20.0 / 3, 1e-12);
    frmMainBill reopened(kindsmodule::state(4), EditorOpening{.mode = EditorOpening::Modify, .billId = editor.billId()});
    showEditor(reopened);
    EXPECT_EQ(reopened.fps1->text(1, SellingPrice), QStringLiteral("6.667"));
    EXPECT_EQ(reopened.fps1->text(1, SellingAmount), QStringLiteral("20.00"));
}

} // namespace
