// save: ten-line inbound bills through the bill save into a 10 k goods / 100 k bill set; the
// reference makes the same inserts and updates in bare SQL, one transaction per bill, on a
// second copy of the same set. The ratio is our bills per second over the reference's.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"
#include "InboundBills.h"

#include "bench/gen/AccountSetGenerator.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kBills = 2000;
constexpr int kBatch = 50;

double secondsOf(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same writes as the bill save, each as bare SQL does it best: counters taken by the update
// that moves them, the number looked up through its index, the stock posted and its emptied
// rows removed by one statement each over the bill's own items.
class RawSaver {
public:
    explicit RawSaver(const QString& setName) : m_db(setName) {}

    void save(const InboundBills::Bill& lines)
    {
        m_db.begin();
        const qint64 id =
            m_db.value("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE ftablename = 'ICStockBill' RETURNING fmaxnum").toLongLong();
        qint64 counter = 0;
        int width = 0;
        m_db.rows("UPDATE tblMaxBillNo SET fbillno = fbillno + 1 WHERE fTypeId = 1 RETURNING fbillno, flength", {},
                  [&](const BareRow& row) {
                      counter = qint64(row.number(0));
                      width = int(row.number(1));
                  });
        const QString serial = QString::number(counter).rightJustified(width, QLatin1Char('0'));
        m_db.run("DELETE FROM tblBillNoAdd WHERE ftypeid = 1 AND finterid = ?", {counter});
        const QString billNo = QStringLiteral("RK240603") + serial;
        // The plus keeps the kind's index out, so the lookup goes through the number's.
        if (!m_db.value("SELECT 1 FROM icstockbill WHERE fbillno = ? COLLATE NOCASE AND +ftrantype = 1 LIMIT 1", {billNo})
                 .isEmpty())
            throw std::runtime_error("bill number in use");
        m_db.run("INSERT INTO icstockbill (finterid, fstatus, fcancellation, fsupplyid, fstockid1, fnote, fdate, fOperator, "
                 "ftrantype, fyear, fperiod, frob, fBillNumber, fbillno) "
                 "VALUES (?, 0, 0, 43, 0, '', '2024-06-03', 1, 1, 2024, 6, 0, ?, ?)",
                 {id, serial, billNo});
        int n = 0;
        for (const InboundBills::Line& l : lines) {
            ++n;
            m_db.run("INSERT INTO icstockbillentry (finterid, forderid, fentryid, fitemid, fbatchno, fqty, fPrice, fAmount, "
                     "fMemory) VALUES (?, ?, ?, ?, '', ?, ?, ?, '')",
                     {id, n, n, l.item, l.qty, l.price, QString::number(l.qty * l.price, 'f', 2).toDouble()});
        }
        m_db.run("INSERT INTO tblTimeStock (fitemid, fqty, famount) SELECT fitemid, sum(fqty), sum(famount) "
                 "FROM icstockbillentry WHERE finterid = ? GROUP BY fitemid ON CONFLICT (fitemid) DO UPDATE SET "
                 "fqty = tblTimeStock.fqty + excluded.fqty, famount = tblTimeStock.famount + excluded.famount",
                 {id});
        m_db.run("DELETE FROM tblTimeStock WHERE fitemid IN (SELECT fitemid FROM icstockbillentry WHERE finterid = ?) "
                 "AND fqty = 0 AND famount = 0",
                 {id});
        m_db.commit();
    }

private:
    BareDb m_db;
};

int runSave()
{
    const BenchSet ours(QStringLiteral("save_ours"), GenerateOptions{10000, 100000, 10, 1});
    const BenchSet raw(QStringLiteral("save_raw"), ours);
    if (ours.name().isEmpty() || raw.name().isEmpty())
        return 1;
    try {
        const QList<InboundBills::Bill> bills = InboundBills::random(InboundBills::goodsOf(ours.name()), kBills, 42);
        ::sync();

        // Turns in small batches, so both see the same disk and cache conditions.
        InboundBills oursSaver(ours.name());
        RawSaver rawSaver(raw.name());
        double oursSeconds = 0;
        double rawSeconds = 0;
        for (int first = 0; first < kBills; first += kBatch) {
            const QList<InboundBills::Bill> batch = bills.mid(first, kBatch);
            oursSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) oursSaver.save(lines); });
            rawSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) rawSaver.save(lines); });
        }
        std::printf("save ours %d bills in %.0f ms (%.0f bills/s)\n", kBills, oursSeconds * 1000, kBills / oursSeconds);
        std::printf("save raw  %d bills in %.0f ms (%.0f bills/s)\n", kBills, rawSeconds * 1000, kBills / rawSeconds);
        std::printf("ratio %.3f\n", rawSeconds / oursSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("save", runSave);

} // namespace
