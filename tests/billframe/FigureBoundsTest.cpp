// What a write makes of the figures the set keeps, not only what it is given: each line of a
// bill may stay within 10^15 and the stock or the bill's totals still pass it, where a double
// no longer holds every unit. Such a write is refused, and so is a figure finer than the
// places the program keeps; on a file set and through a server set's functions (as 仓管员, an
// operator of the least rights, on the clerks' role) with the same words, nothing written.
#include "basedata/CustomerPriceList.h"
#include "billframe/store/BillSaver.h"
#include "common/stockbooks/InitialStock.h"
#include "platform/db/DbError.h"
#include "platform/db/TextBounds.h"
#include "platform/db/file/FigureBounds.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/ClerkOperator.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kReceipt = 1;
constexpr qint64 kSupplier = 43;
constexpr qint64 kBolt = 13;
constexpr qint64 kNut = 14;

constexpr int kSale = 4;

struct Moved {
    qint64 item;
    double qty;
    double amount;
    double selling = 0;   // 销售金额, on a sale
};

class FigureBoundsTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (onServer()) {
            storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
            storeman->logInWith({11, 181, 53, 61});   // A01, E01, W03, Y20
            clerks = storeman->connection();
        }
    }

    db::Connection& work() { return clerks ? *clerks : db(); }

    // The refusal as the operator reads it: a server's begins with its own words.
    QString told(const QString& words) const
    {
        return onServer() ? QStringLiteral("服务器拒绝了这项操作：") + words : words;
    }

    // A receipt from supplier 43, or a sale to the first customer, of 14 May 2024 with `lines`,
    // as the editor hands it to the save; `note` in its 备注, `lineNote` in each line's.
    BillData receipt(const QList<Moved>& lines, int kind = kReceipt, const QString& note = QStringLiteral("备注"),
                     const QString& lineNote = {})
    {
        const BillLayout layout = BillLayout::read(work(), kind);
        const QString partner = kind == kSale ? QStringLiteral("fcustomerid") : QStringLiteral("fsupplyid");
        const QString partnerId = kind == kSale ? QString::number(firstCustomer()) : QString::number(kSupplier);
        BillData b;
        for (const HeaderField& field : layout.lookupFields) {
            const bool chosen = field.fieldName.compare(partner, Qt::CaseInsensitive) == 0;
            b.lookupTexts << (chosen ? field.shortCaption() : QString());
            b.lookupIds << (chosen ? partnerId : QString());
        }
        for (const HeaderField& field : layout.textFields)
            b.fieldTexts << (field.fieldName.compare(QLatin1String("fnote"), Qt::CaseInsensitive) == 0 ? note : QStringLiteral("备注"));
        b.date = QDate(2024, 5, 14);
        for (const Moved& l : lines) {
            BillLine line;
            line.gridRow = int(b.lines.size()) + 1;
            line.cells.insert(layout.columnOf(QStringLiteral("fitemid")), LineCell{QStringLiteral("code"), QString::number(l.item), 0});
            line.cells.insert(layout.columnOf(QStringLiteral("fqty")), LineCell{QString::number(l.qty, 'g', 17), QString(), l.qty});
            const double price = l.qty == 0 ? 0 : l.amount / l.qty;
            line.cells.insert(layout.columnOf(QStringLiteral("fprice")), LineCell{QString::number(price, 'g', 17), QString(), price});
            line.cells.insert(layout.columnOf(QStringLiteral("famount")), LineCell{QString::number(l.amount, 'g', 17), QString(), l.amount});
            if (const int selling = layout.columnOf(QStringLiteral("famountTax")); selling > 0)
                line.cells.insert(selling, LineCell{QString::number(l.selling, 'g', 17), QString(), l.selling});
            if (!lineNote.isEmpty())
                line.cells.insert(layout.columnOf(QStringLiteral("fMemory")), LineCell{lineNote, QString(), 0});
            b.lines << line;
        }
        return b;
    }

    SaveResult save(const QList<Moved>& lines, qint64 billId = 0, int kind = kReceipt, const QString& note = QStringLiteral("备注"),
                    const QString& lineNote = {})
    {
        SaveContext c;
        c.kind = kind;
        c.userId = 1;
        c.year = 2024;
        c.period = 5;
        c.stockSign = kind == kSale ? -1 : 1;
        BillSaver saver(work(), BillLayout::read(work(), kind));
        const BillData bill = receipt(lines, kind, note, lineNote);
        return billId == 0 ? saver.insertBill(bill, c) : saver.updateBill(billId, bill, c);
    }

    qint64 firstCustomer()
    {
        return db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblItem WHERE fitemclassid = 1 AND fisdetail = 1")).toLongLong();
    }

    static QString refusalOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    }

    // What the writes here may change: the bills, the stock, the initial rows, the prices.
    QList<QList<QVariantList>> books()
    {
        QList<QList<QVariantList>> tables;
        for (const char* sql : {"SELECT count(*), max(finterid), max(length(fnote)) FROM icstockbill",
                                "SELECT finterid, fentryid, fitemid, fqty, fprice, famount, fMemory FROM icstockbillentry ORDER BY 1, 2",
                                "SELECT fitemid, fqty, famount FROM tblTimeStock ORDER BY fitemid",
                                "SELECT fitemid, fqty, fprice, famount, fmemory FROM tblStockBal ORDER BY fitemid, fqty",
                                "SELECT fcustomerid, fitemid, fprice FROM tblCustomerPrice ORDER BY 1, 2"})
            tables << db().query(QString::fromLatin1(sql)).rows();
        return tables;
    }

    double stockOf(qint64 item)
    {
        return db().scalar(QStringLiteral("SELECT coalesce(sum(fqty), 0) FROM tblTimeStock WHERE fitemid = ?"), {item}).toDouble();
    }

    InitialStock::Row initialRow(qint64 item, double qty, double price)
    {
        InitialStock::Row row;
        row.itemId = item;
        row.qty = qty;
        row.price = price;
        row.amount = qty * price;
        return row;
    }

    std::unique_ptr<testing_support::ClerkOperator> storeman;
    db::ConnectionPtr clerks;
};

TEST_F(FigureBoundsTest, AWriteThatTakesTheStockOrABillsTotalsPastTheBoundIsRefused)
{
    const double bolts = stockOf(kBolt);
    ASSERT_LT(std::abs(bolts), 1e6);
    const QString beyond = told(db::FigureBounds::beyond());
    const auto before = books();
    const struct {
        const char* what;
        QList<Moved> lines;
    } bills[] = {
        // Each line within the bound; one item's two lines make 1.8e15.
        {"two lines of one item", {{kBolt, 9e14, 0}, {kBolt, 9e14, 0}}},
        // Each item's stock within the bound; the bill's quantities make 1.2e15.
        {"two items", {{kBolt, 6e14, 0}, {kNut, 6e14, 0}}},
        {"amounts of two items", {{kBolt, 1, 6e14}, {kNut, 1, 6e14}}},
    };
    for (const auto& b : bills) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(refusalOf([&] { save(b.lines); }), beyond);
        EXPECT_EQ(books(), before);
    }

    // One bill of 9e14 bolts is kept; a second takes their stock to 1.8e15 and is not.
    const SaveResult first = save({{kBolt, 9e14, 0}});
    ASSERT_TRUE(first.saved());
    EXPECT_NEAR(stockOf(kBolt), bolts + 9e14, 0.25);
    const auto kept = books();
    EXPECT_EQ(refusalOf([&] { save({{kBolt, 9e14, 0}}); }), beyond);
    // Nor is a change of the first to two items of 6e14 each; a receipt of one more bolt counts.
    EXPECT_EQ(refusalOf([&] { save({{kBolt, 6e14, 0}, {kNut, 6e14, 0}}, first.billId); }), beyond);
    EXPECT_EQ(books(), kept);
    ASSERT_TRUE(save({{kBolt, 1, 0}}).saved());
    EXPECT_NEAR(stockOf(kBolt), bolts + 9e14 + 1, 0.25);

    // An initial stock of 2e14 bolts, beside the bills' 9e14, passes the bound.
    const auto received = books();
    EXPECT_EQ(refusalOf([&] { InitialStock::save(work(), {initialRow(kBolt, 2e14, 1)}, 0); }), beyond);
    EXPECT_EQ(books(), received);

    // A sale's selling amounts (销售金额) are held as its amounts are: each line within the
    // bound, the two 1.2e15; one line of 9e14 is kept.
    EXPECT_EQ(refusalOf([&] { save({{kBolt, 1, 0, 6e14}, {kNut, 1, 0, 6e14}}, 0, kSale); }), beyond);
    EXPECT_EQ(books(), received);
    const SaveResult sold = save({{kBolt, 1, 0, 9e14}}, 0, kSale);
    ASSERT_TRUE(sold.saved()) << (sold.refusal ? sold.refusal->text.toStdString() : std::string());
    EXPECT_EQ(refusalOf([&] { save({{kBolt, 1, 0, 6e14}, {kNut, 1, 0, 6e14}}, sold.billId, kSale); }), beyond);
}

TEST_F(FigureBoundsTest, AFigureFinerThanThePlacesKeptIsRefused)
{
    const QString finer = told(db::FigureBounds::finerThanKept());
    const auto before = books();
    const qint64 customer = db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblItem WHERE fitemclassid = 1 AND fisdetail = 1")).toLongLong();
    ASSERT_GT(customer, 0);
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"a line's quantity", [&] { save({{kBolt, 1e-20, 0}}); }},
        {"a line's amount", [&] { save({{kBolt, 1, 1e-20}}); }},
        {"an initial stock's price", [&] { InitialStock::save(work(), {initialRow(kNut, 5, 1e-20)}, 0); }},
        {"a customer's price", [&] { basedata::CustomerPriceList::save(work(), customer, {{kBolt, {}, {}, 1e-20}}); }},
        // Half the bound: refused alike by the file's check and the server's.
        {"a line's quantity near the bound", [&] { save({{kBolt, 5e-10, 0}}); }},
        {"a customer's price near the bound", [&] { basedata::CustomerPriceList::save(work(), customer, {{kBolt, {}, {}, 5e-10}}); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(refusalOf(w.write), finer);
        EXPECT_EQ(books(), before);
    }
    // A figure within the places, however small, is kept.
    ASSERT_TRUE(save({{kBolt, 0.000001, 0}}).saved());
}

// A text of the bound's length is kept, one character more is refused, with the same words on
// both engines naming the field, and nothing is written: the bill's 备注, a line's, an initial
// row's. The characters are Chinese, three bytes each, so that a bound counted in bytes fails.
TEST_F(FigureBoundsTest, ATextPastItsBoundIsRefusedAlikeOnBothEngines)
{
    // Of characters of three bytes each, and of one: a row is looked at by its length in bytes.
    QString atBound;
    QString past;
    const struct {
        const char* what;
        const char* table;
        const char* column;
        std::function<void(const QString&)> write;
    } writes[] = {
        {"the bill's 备注", "icstockbill", "fnote", [&](const QString& text) { ASSERT_TRUE(save({{kBolt, 1, 1}}, 0, kReceipt, text).saved()); }},
        {"a line's 备注", "icstockbillentry", "fmemory",
         [&](const QString& text) { ASSERT_TRUE(save({{kBolt, 1, 1}}, 0, kReceipt, QStringLiteral("备注"), text).saved()); }},
        {"an initial row's 备注", "tblstockbal", "fmemory",
         [&](const QString& text) {
             InitialStock::Row row = initialRow(kNut, 5, 2);
             row.memo = text;
             InitialStock::save(work(), {row}, 0);
         }},
    };
    // The server bounds the columns the program does, each to as many characters.
    if (onServer()) {
        QStringList server = db().texts(QStringLiteral("SELECT ftable || '.' || fcolumn || ' ' || fchars FROM api.bounded_texts()"));
        QStringList program;
        for (const db::TextBounds::Field& f : db::TextBounds::fields())
            program << QStringLiteral("%1.%2 %3").arg(f.table, f.column).arg(f.chars);
        server.sort();
        program.sort();
        EXPECT_EQ(server, program);
    }
    for (const QChar fill : {QChar(0x8d26), QChar(u'x')}) {
        atBound = QString(db::TextBounds::kChars, fill);
        past = atBound + fill;
        for (const auto& w : writes) {
            SCOPED_TRACE(w.what);
            SCOPED_TRACE(QString(fill).toStdString());
            const auto before = books();
            EXPECT_EQ(refusalOf([&] { w.write(past); }),
                      told(db::TextBounds::tooLong({QString::fromLatin1(w.table), QString::fromLatin1(w.column)})));
            EXPECT_EQ(books(), before);
            EXPECT_EQ(refusalOf([&] { w.write(atBound); }), QString());
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT max(length(%1)) FROM %2").arg(QLatin1String(w.column), QLatin1String(w.table))).toInt(),
                      db::TextBounds::kChars);
        }
    }
}

} // namespace
