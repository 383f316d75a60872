#include "basedata/BarcodeLabels.h"
#include "basedata/GoodsBarcode.h"
#include "basedata/ItemStore.h"
#include "basedata/Refusal.h"
#include "basedata/frmBarcodeLabels.h"
#include "common/Session.h"
#include "platform/report/LabelTemplates.h"
#include "platform/report/Report.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/PdfBarcodes.h"

#include <QPushButton>
#include <QRadioButton>

using basedata::ItemClass;
using basedata::ItemRecord;
using basedata::ItemStore;
using basedata::Refusal;

namespace {

// Demonstration goods: 0101 贴片电阻 (13), 0102 贴片电容 (14), 0103 发光二极管 (15).
constexpr qint64 Resistor = 13;
constexpr qint64 Capacitor = 14;

// The administrator logged in to a set that keeps all its kinds: on a server, as a clerk's
// program logs in.
class basedataGoodsBarcode : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        allKinds(true);
    }

    void allKinds(bool on)
    {
        Session s = session();
        s.gDefaultStockId = on ? 1 : 0;
        publish(s);
        storeDefaultWarehouse();
    }

    ItemStore goods() { return ItemStore(program(), *ItemClass::load(program(), ItemClass::Goods)); }

    QString barcodeOf(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT fbarcode FROM icitem WHERE fitemid = ?"), {id}).toString();
    }

    // Gives the item `barcode` through the goods window's store; the refusal's words, or "".
    QString give(qint64 id, const QString& barcode)
    {
        ItemStore store = goods();
        ItemRecord r = *store.load(id);
        r.setValue(QStringLiteral("fbarcode"), barcode);
        try {
            store.save(r);
        } catch (const Refusal& refused) {
            EXPECT_EQ(refused.field(), QStringLiteral("fbarcode"));
            return refused.message();
        }
        return {};
    }
};

TEST_F(basedataGoodsBarcode, GoodsCarryTheFieldOnlyWhileTheSetKeepsAllKinds)
{
    const auto hasBarcode = [](const ItemStore& store) {
        for (const basedata::ClassField& f : store.fields())
            if (f.fieldName == QLatin1String("fbarcode"))
                return true;
        return false;
    };
    EXPECT_TRUE(hasBarcode(goods()));
    EXPECT_FALSE(hasBarcode(ItemStore(program(), *ItemClass::load(program(), 2)))) << "suppliers carry none";
    allKinds(false);
    EXPECT_FALSE(hasBarcode(goods()));
}

// A wrong check digit is refused naming the digit it should be; the item keeps what it had.
TEST_F(basedataGoodsBarcode, CheckDigitsAndDuplicatesAreRefused)
{
    EXPECT_EQ(give(Resistor, QStringLiteral("6901234567892")), QString());
    EXPECT_EQ(barcodeOf(Resistor), QStringLiteral("6901234567892"));

    const QString wrong = give(Capacitor, QStringLiteral("6901234567890"));
    EXPECT_TRUE(wrong.contains(QStringLiteral("EAN-13"))) << wrong.toStdString();
    EXPECT_TRUE(wrong.contains(QStringLiteral("应为 2"))) << wrong.toStdString();
    EXPECT_TRUE(give(Capacitor, QStringLiteral("036000291453")).contains(QStringLiteral("应为 2")));
    EXPECT_TRUE(give(Capacitor, QStringLiteral("96385070")).contains(QStringLiteral("应为 4")));
    EXPECT_EQ(barcodeOf(Capacitor), QString());

    const QString taken = give(Capacitor, QStringLiteral("6901234567892"));
    EXPECT_TRUE(taken.contains(QStringLiteral("0101"))) << "names the item that has it: " << taken.toStdString();
    EXPECT_EQ(barcodeOf(Capacitor), QString());

    EXPECT_EQ(give(Capacitor, QStringLiteral(" ABC-123 ")), QString()) << "other text is Code 128";
    EXPECT_EQ(barcodeOf(Capacitor), QStringLiteral("ABC-123"));
    EXPECT_EQ(give(Resistor, QString()), QString());
    EXPECT_EQ(give(15, QString()), QString()) << "any number of goods have none";
    EXPECT_EQ(give(Resistor, QStringLiteral("6901234567892")), QString()) << "the item may keep its own";
}

// A goods box looks for a barcode before a code: a barcode equal to another goods row's code,
// or a code equal to another item's barcode, would hide that goods, and is refused naming it.
TEST_F(basedataGoodsBarcode, ABarcodeAndAnotherGoodsCodeNeverMeet)
{
    const QString asCode = give(Capacitor, QStringLiteral("0101"));
    EXPECT_TRUE(asCode.contains(QStringLiteral("0101 贴片电阻"))) << asCode.toStdString();
    EXPECT_TRUE(give(Capacitor, QStringLiteral("01")).contains(QStringLiteral("01 电子元件"))) << "a category's code too";
    EXPECT_EQ(barcodeOf(Capacitor), QString());
    EXPECT_EQ(give(Capacitor, QStringLiteral("0102")), QString()) << "the item's own code may be its barcode";

    ASSERT_EQ(give(Capacitor, QStringLiteral("SHOP-14")), QString());
    ItemStore store = goods();
    // The code is compared as it is kept, without the spaces at its ends, and without regard to case.
    for (const QString& code : {QStringLiteral("SHOP-14"), QStringLiteral("shop-14"), QStringLiteral(" Shop-14  ")}) {
        ItemRecord resistor = *store.load(Resistor);
        resistor.number = code;
        try {
            store.save(resistor);
            ADD_FAILURE() << "a code equal to another item's barcode was taken: " << code.toStdString();
        } catch (const Refusal& refused) {
            EXPECT_EQ(refused.field(), QStringLiteral("fnumber"));
            EXPECT_EQ(refused.message(), QStringLiteral("代码“%1”已经是货品“0102 贴片电容”的条码，输入它时会找到那个货品，请换一个代码。")
                                             .arg(code.trimmed()));
        }
    }
    EXPECT_EQ(store.load(Resistor)->number, QStringLiteral("0101"));
    ItemRecord category;
    category.number = QStringLiteral("SHOP-14");
    category.name = QStringLiteral("门店货");
    category.detail = false;
    EXPECT_THROW(store.save(category), Refusal) << "nor a category's code";
}

// Searched by code or by name, the list also finds the goods item whose barcode was scanned.
TEST_F(basedataGoodsBarcode, SearchByCodeOrNameFindsTheBarcode)
{
    ASSERT_EQ(give(Capacitor, QStringLiteral("6901234567892")), QString());
    for (const char* seek : {"fNumber", "fName"}) {
        ItemStore::Filter filter;
        filter.seekField = QLatin1String(seek);
        filter.text = QStringLiteral("6901234567892");
        const QList<ItemRecord> found = goods().items(filter);
        ASSERT_EQ(found.size(), 1) << seek;
        EXPECT_EQ(found.first().id, Capacitor);
        EXPECT_EQ(goods().itemIds(filter), QList<qint64>{Capacitor});
    }
    allKinds(false);
    ItemStore::Filter filter;
    filter.text = QStringLiteral("6901234567892");
    EXPECT_TRUE(goods().items(filter).isEmpty()) << "without the option the list searches as before";
}

// A query's or a report's goods box: a scanned barcode reads as its goods item's code or name.
TEST_F(basedataGoodsBarcode, CodeBoxesTakeTheGoodsOfAScannedBarcode)
{
    ASSERT_EQ(give(Capacitor, QStringLiteral("SHOP-14")), QString());
    EXPECT_EQ(basedata::GoodsBarcode::codeForTyped(QStringLiteral("SHOP-14")), QStringLiteral("0102"));
    EXPECT_EQ(basedata::GoodsBarcode::codeForTyped(QStringLiteral("SHOP-14"), true), QStringLiteral("贴片电容"));
    EXPECT_EQ(basedata::GoodsBarcode::codeForTyped(QStringLiteral("0101")), QStringLiteral("0101")) << "a code stays";
    goods().setLocked({Capacitor}, true);
    EXPECT_EQ(basedata::GoodsBarcode::codeForTyped(QStringLiteral("SHOP-14")), QStringLiteral("0102"))
        << "a locked item's barcode is found as its code is";
    goods().setLocked({Capacitor}, false);
    allKinds(false);
    EXPECT_EQ(basedata::GoodsBarcode::codeForTyped(QStringLiteral("SHOP-14")), QStringLiteral("SHOP-14"));
}

// Twenty goods with barcodes of every kind printed on a sheet: the decoder reads back each label.
TEST_F(basedataGoodsBarcode, LabelSheetOfTwentyGoodsReadsBack)
{
    const db::Recordset rs = db().query(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fnumber LIMIT 20"));
    ASSERT_EQ(rs.recordCount(), 20);
    QStringList given;
    int n = 0;
    for (const QVariantList& row : rs.rows()) {
        ++n;
        // Twelve digits of a made-up company prefix, then their check digit; every fifth a Code 128.
        QString barcode = QStringLiteral("69200000%1").arg(n, 4, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += barcode.at(11 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
        barcode += QString::number((10 - sum % 10) % 10);
        if (n % 5 == 0)
            barcode = QStringLiteral("SHOP-%1").arg(n);
        ASSERT_EQ(give(row.at(0).toLongLong(), barcode), QString()) << barcode.toStdString();
        given << barcode;
    }
    QList<basedata::BarcodeLabels::Goods> labels = basedata::BarcodeLabels::goods(db(), QString());
    ASSERT_EQ(labels.size(), 20);
    labels[0].copies = 3;
    rk::Report report;
    report.setTemplate(basedata::BarcodeLabels::labelTemplate(db(), rk::LabelTemplates::SheetId));
    QObject::connect(&report, &rk::Report::fetchRecord, &report, [&] { basedata::BarcodeLabels::appendLabels(report, labels); });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(report.exportPdf(pdf));
    const QList<QStringList> pages = testing_support::barcodesInPdf(pdf, 3, 8);
    ASSERT_EQ(pages.size(), 1) << "22 labels on one sheet of 24";
    const QStringList expected = QStringList{given.at(0), given.at(0), given.at(0)} + given.mid(1) + QStringList{QString(), QString()};
    EXPECT_EQ(pages.first(), expected) << "every label gives back its goods' barcode";
}

// A barcode too long for the widest label to print readably is refused as it is typed; one the
// A4 sheet holds but the 40 × 30 mm roll does not is printed on the sheet and refused, naming
// the goods, on the roll.
TEST_F(basedataGoodsBarcode, ABarcodeNoLabelPrintsReadablyIsRefused)
{
    for (const char* tooLong : {"SHOP-2024-0001-CARTON-0012-PALLETS", "ORDER/2024/00017-LINE-0003-BOX-0017-OF-0020-XX"}) {
        const QString refused = give(Capacitor, QString::fromLatin1(tooLong));
        EXPECT_TRUE(refused.contains(QStringLiteral("太长"))) << tooLong << ": " << refused.toStdString();
    }
    EXPECT_EQ(barcodeOf(Capacitor), QString());
    ASSERT_EQ(give(Capacitor, QStringLiteral("SHOP-ABCDEFG")), QString()) << "twelve characters the sheet holds";

    basedata::frmBarcodeLabels window;
    window.findChild<QRadioButton*>(QStringLiteral("roll"))->setChecked(true);
    window.findChild<QPushButton*>(QStringLiteral("print"))->click();
    ASSERT_EQ(prompts.messages().size(), 1) << "no printer is asked for";
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("0102 贴片电容：SHOP-ABCDEFG"))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('|')).toStdString();
}

} // namespace
