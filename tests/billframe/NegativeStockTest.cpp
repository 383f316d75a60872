// Forbidden negative stock: every save that lowers an item's stock below zero is refused with
// the items, whatever the bill kind and direction, new or changed; a save that does not lower
// an item passes even where its stock is already below zero.
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/editor/frmTip.h"
#include "billframe/store/BillSaver.h"
#include "common/stockbooks/FifoCosting.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "tests/billframe/BillFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>

namespace {

constexpr qint64 Item = 70, Other = 71;

class NegativeStockTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        for (const auto& [id, code] : {std::pair{Item, "0901"}, std::pair{Other, "0902"}}) {
            db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (?, ?, '新货品', 3, 1)"),
                         {id, QLatin1String(code)});
            db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (?, ?, '新货品')"), {id, QLatin1String(code)});
        }
    }
    void setStock(qint64 item, double qty)
    {
        db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = ?"), {item});
        if (qty != 0)
            db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?)"), {item, qty, 2 * qty});
    }
    double stockOf(qint64 item) { return StockPosting::current(db()).value(item).qty; }

    // Lines of the one item, every kind's grid alike, at price 2.
    static QList<Line> linesOf(const QList<double>& quantities)
    {
        QList<Line> lines;
        for (double q : quantities)
            lines << Line{Item, q, 2};
        return lines;
    }
    SaveContext contextOf(int kind, bool forbidden) const
    {
        SaveContext c = context();
        c.kind = kind;
        c.stockSign = billkinds::of(kind).stockSign;
        c.forbidsNegativeStock = forbidden;
        return c;
    }
    QList<double> storedQuantities(qint64 bill)
    {
        QList<double> q;
        const db::Recordset rs =
            db().query(QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ? ORDER BY forderid"), {bill});
        for (const QVariantList& row : rs.rows())
            q << row.at(0).toDouble();
        return q;
    }
};

// `old` empty: a new bill; otherwise the bill is saved with `old` first (negative stock
// allowed), then the stock set to `before` and the bill changed to `now`.
struct Case {
    const char* name;
    int kind;
    bool red;
    QList<double> old;
    QList<double> now;
    double before;
    bool refused;
    double after;
    bool forbidden = true;
};

TEST_F(NegativeStockTest, EverySaveThatLowersAnItemBelowZeroIsRefused)
{
    const Case cases[] = {
        {"inbound blue new at negative stock", 1, false, {}, {2}, -3, false, -1},
        {"inbound return of 8 from 5", 1, true, {}, {8}, 5, true, 5},
        {"inbound return of all the stock", 1, true, {}, {8}, 8, false, 0},
        {"inbound changed 10 to 2 with 5", 1, false, {10}, {2}, 5, true, 5},
        {"inbound changed 10 to 12 at -3", 1, false, {10}, {12}, -3, false, -1},
        {"inbound changed 10 to 9 at -3", 1, false, {10}, {9}, -3, true, -3},
        {"inbound changed, quantity kept, at -3", 1, false, {10}, {10}, -3, false, -3},
        {"inbound changed 0.1 + 0.2 to 0.3 at -1", 1, false, {0.1, 0.2}, {0.3}, -1, false, -1},
        {"inbound return changed 3 to 5 with 1", 1, true, {3}, {5}, 1, true, 1},
        {"outbound 8 from 5", 3, false, {}, {8}, 5, true, 5},
        {"outbound all of 5", 3, false, {}, {5}, 5, false, 0},
        {"outbound 0.1 + 0.2 of 0.3", 3, false, {}, {0.1, 0.2}, 0.3, false, 0},
        {"outbound return of 3 at -11", 3, true, {}, {3}, -11, false, -8},
        {"outbound changed 5 to 8 with 4", 3, false, {5}, {8}, 4, false, 1},
        {"outbound changed 5 to 12 with 4", 3, false, {5}, {12}, 4, true, 4},
        {"outbound changed 5 to 4 at -2", 3, false, {5}, {4}, -2, false, -1},
        {"outbound return changed 3 to 1 at -2", 3, true, {3}, {1}, -2, true, -2},
        {"count loss of 8 from 5", 5, false, {}, {-8}, 5, true, 5},
        {"count gain at -3", 5, false, {}, {2}, -3, false, -1},
        {"red count of 3 from 2", 5, true, {}, {3}, 2, true, 2},
        {"count changed gain 5 to 1 with 2", 5, false, {5}, {1}, 2, true, 2},
        {"count changed loss 2 to 1 at -3", 5, false, {-2}, {-1}, -3, false, -2},
        {"allowed: inbound return of 8 from 5", 1, true, {}, {8}, 5, false, -3, false},
        {"allowed: count loss of 8 from 5", 5, false, {}, {-8}, 5, false, -3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const BillLayout layout = BillLayout::read(db(), k.kind);
        BillSaver saver(db(), layout);
        qint64 changed = 0;
        if (!k.old.isEmpty()) {
            changed = saver.insertBill(bill(linesOf(k.old), k.red), contextOf(k.kind, false)).billId;
            ASSERT_GT(changed, 0);
        }
        const QList<double> stored = storedQuantities(changed);
        const qint64 bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();
        setStock(Item, k.before);

        const BillData now = bill(linesOf(k.now), k.red);
        const SaveContext context = contextOf(k.kind, k.forbidden);
        const SaveResult r = changed ? saver.updateBill(changed, now, context) : saver.insertBill(now, context);

        EXPECT_EQ(!r.saved(), k.refused);
        EXPECT_EQ(r.shortages.size(), k.refused ? 1 : 0);
        EXPECT_DOUBLE_EQ(stockOf(Item), k.after);
        if (k.refused) {
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), bills);
            EXPECT_EQ(storedQuantities(changed), stored);
        }
    }
}

// The list shows what the save did: a changed bill that moves a line to another item lowers
// the first by the whole line; the other item, already below zero and raised, is not its doing.
TEST_F(NegativeStockTest, TheListShowsTheItemsTheSaveLoweredWithItsNetEffect)
{
    const BillLayout layout = BillLayout::read(db(), 1);
    BillSaver saver(db(), layout);
    const qint64 changed = saver.insertBill(bill({{Item, 5, 2}}), contextOf(1, false)).billId;
    setStock(Item, 3);
    setStock(Other, -4);
    const SaveResult r = saver.updateBill(changed, bill({{Other, 5, 2}}), contextOf(1, true));
    ASSERT_FALSE(r.saved());
    ASSERT_EQ(r.shortages.size(), 1);
    const StockPosting::Shortage& item = r.shortages.first();
    EXPECT_EQ(item.itemId, Item);
    EXPECT_EQ(item.number, QStringLiteral("0901"));
    EXPECT_DOUBLE_EQ(item.billQty, 5);
    EXPECT_DOUBLE_EQ(item.stockAfter, -2);
    EXPECT_DOUBLE_EQ(item.stockBefore(), 3);
    EXPECT_DOUBLE_EQ(stockOf(Item), 3);
    EXPECT_DOUBLE_EQ(stockOf(Other), -4);

    // Once the item's stock is below zero, an outbound bill of it is refused however small.
    setStock(Item, -3);
    const BillLayout outLayout = BillLayout::read(db(), 3);
    const SaveResult out = BillSaver(db(), outLayout).insertBill(bill({{Item, 0.5, 2}}), contextOf(3, true));
    ASSERT_EQ(out.shortages.size(), 1);
    EXPECT_DOUBLE_EQ(out.shortages.first().stockAfter, -3.5);
}

// Every column of the list shows whole, the warehouse's too, with no sideways scrolling.
TEST_F(NegativeStockTest, TheListShowsEveryColumnWithoutScrollingSideways)
{
    for (const QString& warehouse : {QString(), QStringLiteral("辅料仓")}) {
        const StockPosting::Shortage item{Item, QStringLiteral("0101"), QStringLiteral("贴片电阻"), QStringLiteral("1KΩ 0805"),
                                          QStringLiteral("个"), 10, -10, warehouse};
        frmTip tip({item}, QStringLiteral("单据未保存：保存后下列货品的库存将小于零，本账套不允许负库存。"), 2);
        tip.show();
        QCoreApplication::processEvents();
        const QTableView& list = *tip.fps1->view();
        EXPECT_LE(list.horizontalHeader()->length(), list.viewport()->width()) << warehouse.toStdString();
    }
}

// Through the editor: the refusal window says why in a sentence, offers no way on, and Esc
// or Enter closes it whether the button or the list has the focus.
TEST_F(NegativeStockTest, TheEditorShowsTheRefusalAndEnterOrEscClosesIt)
{
    setSession([](Session& s) { s.gYXFKC = 1; });
    setStock(13, 5);
    const qint64 bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();
    frmMainBill editor(state);
    showEditor(editor);
    editor.MenuRed_Click();
    editor.headLookup(1)->setEntry(QStringLiteral("43"), QStringLiteral("01"), QStringLiteral("供应商"));
    typeInCell(editor, 1, 1, QStringLiteral("0101"));
    typeInCell(editor, 1, 6, QStringLiteral("8"));

    const struct {
        Qt::Key key;
        bool onList;
    } closings[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, false}, {Qt::Key_Escape, true}, {Qt::Key_Enter, true}};
    for (const auto& closing : closings) {
        QString reason, row;
        bool offered = true;
        prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog& d) {
            auto& tip = static_cast<frmTip&>(d);
            reason = tip.lblNote->text();
            offered = tip.cmdContinue->isVisibleTo(&tip);
            row = QStringList{tip.fps1->text(1, 1), tip.fps1->text(1, 5), tip.fps1->text(1, 6), tip.fps1->text(1, 7)}.join(u' ');
            tip.open();
            QWidget* target = closing.onList ? static_cast<QWidget*>(tip.fps1->view()) : tip.focusWidget();
            EXPECT_TRUE(target);
            if (target)
                QTest::keyClick(target, closing.key);
            EXPECT_FALSE(tip.isVisible());
            return tip.result();
        });
        editor.MenuSave_Click();
        EXPECT_FALSE(editor.saveSucceeded());
        EXPECT_TRUE(reason.startsWith(QStringLiteral("单据未保存："))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("不允许负库存")));
        EXPECT_FALSE(offered);
        EXPECT_EQ(row, QStringLiteral("0101 8.00 -3.00 5.00"));
        EXPECT_TRUE(prompts.unexpected().isEmpty());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), bills);
    EXPECT_DOUBLE_EQ(stockOf(13), 5);
    prompts.answer(ui::Answer::No);
    editor.close();
}

} // namespace

// A sale entered before the purchase that covers it is everyday work where negative stock is
// allowed; where it is forbidden, the same history comes from a sale dated back before that
// purchase. Either way May ends with 3 units owed: May alone is refused, and May and June
// together price the sales by what their units cost when they came in, 5 @ 2 and 3 @ 3 (19),
// then 7 @ 3 (21).
TEST_F(NegativeStockTest, SalesBeforeTheirPurchaseCostWhatTheirUnitsCostWhenTheyCame)
{
    struct Entry {
        int kind;
        QDate date;
        double qty;
        double price;
    };
    const Entry firstPurchase{1, QDate(2024, 5, 1), 5, 2}, firstSale{3, QDate(2024, 5, 20), 8, 2.5},
        secondPurchase{1, QDate(2024, 6, 5), 10, 3}, secondSale{3, QDate(2024, 6, 10), 7, 2.5};
    for (const bool forbidden : {false, true}) {
        SCOPED_TRACE(forbidden ? "negative stock forbidden" : "negative stock allowed");
        const qint64 item = forbidden ? Other : Item;
        const QList<Entry> entered = forbidden ? QList<Entry>{firstPurchase, secondPurchase, firstSale, secondSale}
                                               : QList<Entry>{firstPurchase, firstSale, secondPurchase, secondSale};
        QMap<QDate, qint64> bills;
        for (const Entry& e : entered) {
            BillData b = bill({{item, e.qty, e.price}});
            b.date = e.date;
            const SaveResult r = BillSaver(db(), BillLayout::read(db(), e.kind)).insertBill(b, contextOf(e.kind, forbidden));
            ASSERT_TRUE(r.saved());
            bills.insert(e.date, r.billId);
        }
        const auto amountOf = [&](const Entry& sale) {
            return db().scalar(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = ?"), {bills.value(sale.date)}).toDouble();
        };
        EXPECT_FALSE(FifoCosting::costItem(db(), item, QDate(2024, 5, 1), QDate(2024, 5, 31)));
        EXPECT_DOUBLE_EQ(amountOf(firstSale), 20) << "as saved";
        ASSERT_TRUE(FifoCosting::costItem(db(), item, QDate(2024, 5, 1), QDate(2024, 6, 30)));
        EXPECT_NEAR(amountOf(firstSale), 19, 1e-9);
        EXPECT_NEAR(amountOf(secondSale), 21, 1e-9);
        EXPECT_NEAR(stockOf(item), 0, 1e-9);
    }
}
