/*
 * Builds books from a fixed seed, runs them through stock rebuild, a close and reopen, a
 * weighted-average run and a first-in-first-out run, and compares the results with a text file of
 * kept figures. Each step appends labelled lines to one digest: stock per item, bill lines,
 * closing rows, and the text or counts the step returned. The steps share one database and nothing
 * is reset between them, so their order is part of what the kept file records. The comparison goes
 * line by line at the end, after an optional rewrite of the file.
 */
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WeightedAverage.h"
#include "tests/common/StockBooksFixture.h"

#include <QFile>
#include <QTextStream>
#include <random>

namespace {

const QString kGolden = QStringLiteral(PELVAN_GOLDEN_DIR "/all-kinds-off.txt");
// Drawn bill dates reach from 1 January to 29 June 2024, so this costing range has bills before
// it, inside it and after it.
const QDate kFrom(2024, 2, 1);
const QDate kTo(2024, 5, 31);

// A half-year of books drawn from one seed: initial stock, the bills the program issues
// (receipts, issues, counts; red ones and cancelled ones among them) and bills of the kinds
// it issues only when the set keeps all its kinds (finished goods and other receipts, sales,
// other issues, transfers between two warehouses), written into the set directly. With the
// option off the stock, both costing runs, a close and a reopen must leave every figure as
// the program left them before it could keep all kinds: the digest beside this test was
// written by that program (PELVAN_WRITE_GOLDEN=1 writes it anew).
class AllKindsOffGoldenTest : public StockBooksFixture {
protected:
    void SetUp() override
    {
        StockBooksFixture::SetUp();
        // The warehouses get the fixed ids 801 and 802 because drawBooks computes its warehouse as
        // 800 plus 1 or 2.
        db().execute(QStringLiteral("DELETE FROM tblStock"));
        db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (801, 'A', '甲仓'), (802, 'B', '乙仓')"));
        // The ordering matters: drawBooks picks goods by their place in this list, so another
        // order would put the same draws on other items.
        db().forEachRow(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fitemid LIMIT 6"),
                        {}, [this](const db::RowView& row) { m_goods << row.integer(0); });
        // A failed assertion leaves SetUp here, before drawBooks would pick from a list that is
        // too short.
        ASSERT_GE(m_goods.size(), 3);
        drawBooks();
    }

    void drawBooks()
    {
        // Each draw advances this one generator. Adding, dropping or moving a draw changes what is
        // drawn after it, and with it the digest.
        std::mt19937 rng(20240101);
        const auto draw = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
        for (qint64 item : m_goods)
            addInitial(item, draw(0, 40), draw(0, 40) * 2.5);
        // Kinds 1 and 3 stand twice, so each comes up two times in ten and the others once.
        const int kinds[] = {1, 1, 3, 3, 5, 2, 4, 7, 8, 9};
        for (int n = 0; n < 140; ++n) {
            Bill bill;
            bill.kind = kinds[draw(0, 9)];
            bill.date = QDate(2024, 1, 1).addDays(draw(0, 180));
            // Kinds 5 and 9 are never red, and for them the short circuit also skips the draw.
            // Other kinds turn red one time in ten.
            bill.red = bill.kind != 5 && bill.kind != 9 && draw(0, 9) == 0 ? 1 : 0;
            bill.cancelled = draw(0, 14) == 0 ? 1 : 0;
            // One bill in three has warehouse 0; the rest are split between 801 and 802.
            bill.warehouse = draw(0, 2) == 0 ? 0 : 800 + draw(1, 2);
            // A transfer never goes to its own warehouse: 801 sends to 802, while 802 and 0 send
            // to 801.
            bill.toWarehouse = bill.kind == 9 ? (bill.warehouse == 801 ? 802 : 801) : 0;
            for (int l = draw(1, 3); l > 0; --l) {
                // A count is negative half the time and a red bill always. As a count is never
                // red, the two signs cannot cancel out.
                const double qty = (bill.kind == 5 && draw(0, 1) ? -1 : 1) * (bill.red ? -1 : 1) * draw(1, 25);
                // The amount carries the quantity's sign at a unit price from 1.00 to 9.00: -4
                // units with a draw of 250 give -10.00. One line in eight has no amount.
                const QVariant amount = draw(0, 7) == 0 ? QVariant() : QVariant(qty * draw(100, 900) / 100.0);
                bill.lines << Line{m_goods.at(draw(0, int(m_goods.size()) - 1)), qty, amount};
            }
            addBill(bill);
        }
    }

    void addStock(const QString& step)
    {
        db().forEachRow(QStringLiteral("SELECT fitemid, fqty, famount FROM tblTimeStock ORDER BY fitemid"), {},
                        [&](const db::RowView& row) {
                            m_digest << QStringLiteral("%1 stock %2\t%3 %4").arg(step).arg(row.integer(0)).arg(figure(row.number(1)), figure(row.number(2)));
                        });
    }

    void addLines(const QString& step)
    {
        db().forEachRow(QStringLiteral("SELECT h.fbillno, e.fentryid, e.fqty, e.fPrice, e.famount FROM icstockbill AS h "
                                       "JOIN icstockbillentry AS e ON e.finterid = h.finterid ORDER BY h.finterid, e.fentryid"),
                        {}, [&](const db::RowView& row) {
                            m_digest << QStringLiteral("%1 line %2/%3\t%4 %5 %6").arg(step, row.text(0)).arg(row.integer(1))
                                            .arg(figure(row.number(2)), figure(row.number(3)), figure(row.number(4)));
                        });
    }

    void addClosingRows(PeriodClose::Period p)
    {
        // The unit id is not written to the digest but still sorts, so rows of one warehouse and
        // item keep a settled order.
        db().forEachRow(QStringLiteral("SELECT coalesce(fstockid, 0), fitemid, fqty, famount FROM tblStockBal "
                                       "WHERE fyear = ? AND fperiod = ? AND ftypeid = 2 ORDER BY coalesce(fstockid, 0), fitemid, coalesce(funitid, 0)"),
                        {p.year, p.month}, [&](const db::RowView& row) {
                            m_digest << QStringLiteral("closed %1/%2\t%3 %4").arg(row.integer(0)).arg(row.integer(1))
                                            .arg(figure(row.number(2)), figure(row.number(3)));
                        });
    }

    void add(const QString& key, const QString& value) { m_digest << key + QLatin1Char('\t') + value; }

    // Four fixed decimals: a difference that rounds away at the fourth place does not count as a
    // moved figure.
    static QString figure(double value) { return QString::number(value, 'f', 4); }

    QStringList m_digest;
    QList<qint64> m_goods;
};

QStringList readGolden()
{
    // A file that cannot be opened gives an empty list, which the test turns into a failure of its
    // own. Skipping empty parts drops the piece after the closing newline.
    QFile file(kGolden);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(AllKindsOffGoldenTest, StockCostingAndCloseStayAsTheyWere)
{
    StockRebuild::rebuild(db());
    addStock(QStringLiteral("rebuilt"));

    // Closed before the costing runs, which leave some items unpriced from January on: a close
    // refuses while they are.
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1"));
    // The text that close returns goes into the digest, so a changed answer shows up as a moved
    // figure too.
    add(QStringLiteral("close"), PeriodClose::close(db(), {2024, 1}));
    addClosingRows({2024, 1});
    add(QStringLiteral("reopen"), PeriodClose::reopen(db(), {2024, 2}, {2023, 12}));
    StockRebuild::rebuild(db());
    addStock(QStringLiteral("reopened"));

    const WeightedAverage::Result average = WeightedAverage::run(db(), kFrom, kTo, 2);
    add(QStringLiteral("weighted average"), QStringLiteral("%1 items, %2 lines, %3 unpriced")
                                                .arg(average.pricedItems).arg(average.pricedLines).arg(average.unpriced.size()));
    addLines(QStringLiteral("weighted average"));
    addStock(QStringLiteral("weighted average"));

    QStringList fifo;
    // This run starts from the prices the weighted-average run left behind, so swapping the two
    // would change the digest.
    for (const FifoCosting::Item& item : FifoCosting::issuedItems(db(), kFrom, kTo))
        fifo << QStringLiteral("%1:%2").arg(item.number).arg(FifoCosting::costItem(db(), item.id, kFrom, kTo));
    add(QStringLiteral("fifo"), fifo.join(QLatin1Char(' ')));
    addLines(QStringLiteral("fifo"));
    addStock(QStringLiteral("fifo"));


    // Writing does not end the test. The file closes with this block, before readGolden opens it
    // again for the comparison below.
    if (qEnvironmentVariableIntValue("PELVAN_WRITE_GOLDEN") == 1) {
        QFile file(kGolden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        file.write(m_digest.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    const QStringList kept = readGolden();
    ASSERT_FALSE(kept.isEmpty()) << "no kept figures at " << kGolden.toStdString();
    QStringList moved;
    // Past the end of the shorter list value() gives an empty string, so a line that was added or
    // lost counts as moved.
    for (qsizetype i = 0; i < std::max(kept.size(), m_digest.size()); ++i)
        if (kept.value(i) != m_digest.value(i))
            moved << QStringLiteral("kept \"%1\", now \"%2\"").arg(kept.value(i), m_digest.value(i));
    // The message gives the full count but lists at most the first 30 lines.
    EXPECT_TRUE(moved.isEmpty()) << moved.size() << " figures moved:\n" << moved.mid(0, 30).join(QLatin1Char('\n')).toStdString();
}

} // namespace
