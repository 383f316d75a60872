// A 盘点单 typed as counted, with all kinds kept: X (0901 扳手) has 10 opening in A, and a receipt
// of 4 into B on 05-10. A count of A on 05-20 books 10; counted 8, the line stores -2. Opened
// again it still books 10 (the count leaves itself out). The company then holds 12 (8 in A, 4 in
// B); A held 10 on 05-15 and B nothing on 05-09. A count of B adds X at its book 4, counted 5: +1.
#include "billframe/editor/CountLines.h"
#include "billframe/editor/HeadLookup.h"
#include "modules/pd/CountSheet.h"
#include "modules/pd/PdModule.h"
#include "modules/pd/clsPD.h"
#include "platform/report/Report.h"
#include "platform/ui/input/DatePicker.h"
#include "tests/billframe/BillFixture.h"
#include "tests/billframe/TwoWarehouses.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int Code = 1, Qty = 6, Price = 7, Book = 10, Counted = 11;
constexpr qint64 X = 70, A = 4001, B = 4002;

class CountByShelfTest : public BillFixture {
protected:
    void adjustSession(Session& s) override
    {
        BillFixture::adjustSession(s);
        s.gDefaultStockId = A;
    }
    void SetUp() override
    {
        BillFixture::SetUp();
        openTwoWarehouses(db(), X, A, B);
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fstockid1) "
                                    "VALUES (9001, 'QR001', '2024-05-10', 7, ?)"), {B});
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount) "
                                    "VALUES (9001, 1, 1, ?, 4, 8)"), {X});
        clsPD start;
    }
    frmMainBill& opened(frmMainBill& editor, qint64 warehouse, const char* code, const QDate& date)
    {
        showEditor(editor);
        editor.thdate->setDate(date);
        editor.headLookup(editor.warehouseField())->setEntry(QString::number(warehouse), QLatin1String(code), QString());
        return editor;
    }
    QStringList line(frmMainBill& editor, int row)
    {
        return {editor.fps1->text(row, Book), editor.fps1->text(row, Counted), editor.fps1->text(row, Qty)};
    }
};

TEST_F(CountByShelfTest, ACountTypedAsCountedStoresTheDifferenceAndLeavesItselfOutOfTheBook)
{
    qint64 bill = 0;
    {
        frmMainBill editor(pdmodule::state());
        opened(editor, A, "A", QDate(2024, 5, 20));
        typeInCell(editor, 1, Code, QStringLiteral("0901"));
        EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("10.00"), QStringLiteral("10.00"), QString()}));
        typeInCell(editor, 1, Counted, QStringLiteral("8"));
        EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("10.00"), QStringLiteral("8.00"), QStringLiteral("-2.00")}));
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        bill = editor.billId();
    }
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ?"), {bill}).toDouble(), -2);
    frmMainBill reopened(pdmodule::state(), EditorOpening{.mode = EditorOpening::Modify, .billId = bill});
    showEditor(reopened);
    EXPECT_EQ(line(reopened, 1), (QStringList{QStringLiteral("10.00"), QStringLiteral("8.00"), QStringLiteral("-2.00")}));
    EXPECT_FALSE(reopened.isChanged());

    // X's rows; the demonstration goods, opening with no warehouse, count in A.
    const auto booked = [&](qint64 warehouse, const QDate& date) {
        QStringList out;
        for (const CountSheet::Row& r : CountSheet::rows(db(), warehouse, A, date))
            if (r.itemId == X)
                out << r.number + QLatin1Char('=') + QString::number(r.book);
        return out;
    };
    EXPECT_EQ(booked(0, QDate(2024, 5, 31)), QStringList{QStringLiteral("0901=12")});
    EXPECT_EQ(booked(A, QDate(2024, 5, 15)), QStringList{QStringLiteral("0901=10")});
    EXPECT_EQ(booked(B, QDate(2024, 5, 9)), QStringList{});
    EXPECT_EQ(booked(B, QDate(2024, 5, 10)), QStringList{QStringLiteral("0901=4")});

    // The sheet as printed, read back from its PDF.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    const QString pdf = QDir(folder()).filePath(QStringLiteral("count.pdf"));
    ASSERT_TRUE(CountSheet::report(CountSheet::rows(db(), 0, A, QDate(2024, 5, 31)), QString(), QDate(2024, 5, 31))->exportPdf(pdf));
    QProcess extract;
    extract.start(tool, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput()).simplified();
    for (const char* shown : {"盘点表", "仓库：全部仓库", "账存日期：2024-05-31", "账存数量", "实盘数量", "0901", "扳手", "12", "盘点人："})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " not in: " << text.toStdString();
}

TEST_F(CountByShelfTest, ACountOfAWarehouseTakesInItsGoodsAtTheirBookQuantity)
{
    frmMainBill editor(pdmodule::state());
    opened(editor, B, "B", QDate(2024, 5, 31));
    prompts.answer(ui::Answer::Yes);
    editor.menu(QStringLiteral("MenuCountAll"))->trigger();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("1 种货品"))) << prompts.lastMessage().toStdString();
    EXPECT_EQ(editor.fps1->text(1, Code), QStringLiteral("0901"));
    EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("4.00"), QStringLiteral("4.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(editor.fps1->text(1, Price), QStringLiteral("2.00")) << "X's unit cost, 20 / 10, before any cell is left";
    typeInCell(editor, 1, Counted, QStringLiteral("5"));
    EXPECT_EQ(editor.fps1->text(1, Qty), QStringLiteral("1.00"));
    editor.menu(QStringLiteral("MenuCountAll"))->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("仓库“乙仓”中账存数量不为零的货品都已在本单中。"));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    // The gain is valued at X's unit cost, 20 / 10 = 2, as a loss would be.
    EXPECT_EQ(db().query(QStringLiteral("SELECT fqty, fprice, famount FROM icstockbillentry WHERE finterid = ?"), {editor.billId()})
                  .rows(),
              (QList<QVariantList>{{1.0, 2.0, 2.0}}));
}

// X counted 25 in A on 05-20 (book 10: +15) before the clerk sees the count is of B: the count
// stays 25 against B's book 4, +21; dated 05-09, before B's receipt, against 0, +25, which is
// saved. 0101, not counted yet, shows each book as its count and no difference.
TEST_F(CountByShelfTest, ACountStandsAgainstTheBookOfTheWarehouseAndDateItEndsWith)
{
    frmMainBill editor(pdmodule::state());
    opened(editor, A, "A", QDate(2024, 5, 20));
    typeInCell(editor, 1, Code, QStringLiteral("0901"));
    EXPECT_EQ(editor.fps1->activeCol(), Counted) << "Enter goes on from the goods to the count";
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("25"));
    QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    typeInCell(editor, 2, Code, QStringLiteral("0101"));
    EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("10.00"), QStringLiteral("25.00"), QStringLiteral("15.00")}));

    QLineEdit* warehouse = editor.td[editor.warehouseField()]->lineEdit();
    warehouse->setFocus();
    warehouse->selectAll();
    QTest::keyClicks(warehouse, QStringLiteral("B"));
    QTest::keyClick(warehouse, Qt::Key_Return);
    ASSERT_EQ(editor.headLookup(editor.warehouseField())->entryId(), QString::number(B));
    EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("4.00"), QStringLiteral("25.00"), QStringLiteral("21.00")}));
    EXPECT_EQ(line(editor, 2), (QStringList{QStringLiteral("0.00"), QStringLiteral("0.00"), QString()}));

    editor.thdate->setDate(QDate(2024, 5, 9));
    EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("0.00"), QStringLiteral("25.00"), QStringLiteral("25.00")}));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ? AND fitemid = ?"),
                                 {editor.billId(), X}).toDouble(),
                     25);
}

// A count scanned unit by unit counts the scans: X scanned 3 times in A (book 10) is counted 3,
// -7; 5 times in B (book 4) is counted 5, +1. A scan of other goods between starts a line of
// their own, and a scan of X after it a third line counted 1 (book 10: -9).
TEST_F(CountByShelfTest, ScansCountTheUnitsAndTheDifferenceFollows)
{
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fnumber = '0901'"));
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = 'SHOP-14' WHERE fnumber = '0101'"));
    struct Case { qint64 warehouse; const char* code; int scans; QStringList line; };
    const Case cases[] = {
        {A, "A", 3, {QStringLiteral("10.00"), QStringLiteral("3.00"), QStringLiteral("-7.00")}},
        {B, "B", 5, {QStringLiteral("4.00"), QStringLiteral("5.00"), QStringLiteral("1.00")}},
    };
    const auto scan = [](frmMainBill& editor, const QString& barcode) {
        QTest::keyClicks(editor.fps1->view(), barcode);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        frmMainBill editor(pdmodule::state());
        opened(editor, c.warehouse, c.code, QDate(2024, 5, 20));
        ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
        for (int i = 0; i < c.scans; ++i)
            scan(editor, QStringLiteral("6901234567892"));
        EXPECT_EQ(line(editor, 1), c.line);
        EXPECT_EQ(editor.fps1->activeRow(), 2);
    }
    frmMainBill editor(pdmodule::state());
    opened(editor, A, "A", QDate(2024, 5, 20));
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    for (const char* barcode : {"6901234567892", "6901234567892", "SHOP-14", "6901234567892"})
        scan(editor, QString::fromLatin1(barcode));
    EXPECT_EQ(line(editor, 1), (QStringList{QStringLiteral("10.00"), QStringLiteral("2.00"), QStringLiteral("-8.00")}));
    EXPECT_EQ(editor.fps1->text(2, Code), QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->number(2, Counted), 1);
    EXPECT_EQ(line(editor, 3), (QStringList{QStringLiteral("10.00"), QStringLiteral("1.00"), QStringLiteral("-9.00")}));
    editor.MenuSave_Click();
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(db().query(QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ? AND fitemid = ? ORDER BY fentryid"),
                         {editor.billId(), X})
                  .rows(),
              (QList<QVariantList>{{-8.0}, {-9.0}}));
}

// Without all kinds kept the count is typed as a difference, as it always was.
TEST_F(CountByShelfTest, WithoutAllKindsTheCountIsAsItWas)
{
    setSession([](Session& s) { s.gDefaultStockId = 0; });
    frmMainBill editor(pdmodule::state());
    showEditor(editor);
    EXPECT_TRUE(editor.fps1->isColumnHidden(Book));
    EXPECT_TRUE(editor.fps1->isColumnHidden(Counted));
    EXPECT_EQ(editor.menu(QStringLiteral("MenuCountSheet")), nullptr);
    EXPECT_EQ(editor.menu(QStringLiteral("MenuCountAll")), nullptr);
    typeInCell(editor, 1, Code, QStringLiteral("0901"));
    EXPECT_EQ(editor.fps1->text(1, Book), QString());
}

} // namespace
