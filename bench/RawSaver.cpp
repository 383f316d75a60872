/*
 * Saves each bill in one transaction, sent as two batches. The first opens the transaction and
 * brings back the bill's id and number, which the second needs as parameters for its inserts, the
 * stock posting and the commit. On a file, the constructor's checkpoint setting and the end of
 * save together decide when commits leave the log.
 */
#include "RawSaver.h"

#include <stdexcept>

RawSaver::RawSaver(const QString& setName, Commits commits) : m_db(setName), m_commits(commits)
{
    if (m_db.isServer())
        return;
    // SQLite's own: into the file once the log holds a thousand pages; or every commit at once,
    // waiting for readers of older pages, with the flushes SQLite makes for it and no more.
    m_db.exec(m_commits == Commits::InTheLog ? "PRAGMA wal_autocheckpoint = 1000" : "PRAGMA wal_autocheckpoint = 0");
}

void RawSaver::save(const InboundBills::Bill& lines)
{
    qint64 id = 0;
    qint64 counter = 0;
    int width = 0;
    // On a file, IMMEDIATE takes the write lock at once, so the transaction cannot fail later in
    // turning from reader to writer.
    m_db.together({{m_db.isServer() ? "BEGIN" : "BEGIN IMMEDIATE", {}},
                   {"UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE ftablename = 'ICStockBill' RETURNING fmaxnum", {}},
                   {"UPDATE tblMaxBillNo SET fbillno = fbillno + 1 WHERE fTypeId = 1 RETURNING fbillno, flength", {}}},
                  [&](int statement, const BareRow& row) {
                      // Rows are told apart by their statement's place in the batch: BEGIN, at 0,
                      // gives none, so the other branch is the bill number's.
                      if (statement == 1)
                          id = qint64(row.number(0));
                      else {
                          counter = qint64(row.number(0));
                          width = int(row.number(1));
                      }
                  });
    // A counter of 42 with a width of 6 gives the serial 000042 and the number RK240603000042; a
    // counter longer than the width is not cut.
    const QString serial = QString::number(counter).rightJustified(width, QLatin1Char('0'));
    const QString billNo = QStringLiteral("RK240603") + serial;
    // The SELECT has to stay second, as the row callback below knows it by index 1.
    QList<BareStatement> writes{
        {"DELETE FROM tblBillNoAdd WHERE ftypeid = 1 AND finterid = ?", {counter}},
        // The plus keeps the kind's index out, so the lookup goes through the number's.
        {"SELECT 1 FROM icstockbill WHERE fbillno = ? COLLATE NOCASE AND +ftrantype = 1 LIMIT 1", {billNo}},
        {"INSERT INTO icstockbill (finterid, fstatus, fcancellation, fsupplyid, fstockid1, fnote, fdate, fOperator, "
         "ftrantype, fyear, fperiod, frob, fBillNumber, fbillno) "
         "VALUES (?, 0, 0, 43, 0, '', '2024-06-03', 1, 1, 2024, 6, 0, ?, ?)",
         {id, serial, billNo}}};
    int n = 0;
    for (const InboundBills::Line& l : lines) {
        ++n;
        // The amount is rounded to two decimals before it is stored: 3 at 1.234 is 3.702 and goes
        // in as 3.70.
        writes.append({"INSERT INTO icstockbillentry (finterid, forderid, fentryid, fitemid, fbatchno, fqty, fPrice, fAmount, "
                       "fMemory) VALUES (?, ?, ?, ?, '', ?, ?, ?, '')",
                       {id, n, n, l.item, l.qty, l.price, QString::number(l.qty * l.price, 'f', 2).toDouble()}});
    }
    // Grouping gives one row per item even when the bill has it on several lines, so each stock
    // row is touched once.
    writes.append({"INSERT INTO tblTimeStock (fitemid, fqty, famount) SELECT fitemid, sum(fqty), sum(famount) "
                   "FROM icstockbillentry WHERE finterid = ? GROUP BY fitemid ON CONFLICT (fitemid) DO UPDATE SET "
                   "fqty = tblTimeStock.fqty + excluded.fqty, famount = tblTimeStock.famount + excluded.famount",
                   {id}});
    // Runs after the posting, as only then are the new totals known.
    writes.append({"DELETE FROM tblTimeStock WHERE fitemid IN (SELECT fitemid FROM icstockbillentry WHERE finterid = ?) "
                   "AND fqty = 0 AND famount = 0",
                   {id}});
    writes.append(BareStatement{"COMMIT", {}});
    bool taken = false;
    m_db.together(writes, [&taken](int statement, const BareRow&) { taken = taken || statement == 1; });
    if (taken)
        throw std::runtime_error("bill number in use");
    // With the automatic checkpoint off, this is what moves the commit into the file; it has to
    // follow COMMIT.
    if (m_commits == Commits::InTheFile && !m_db.isServer())
        m_db.exec("PRAGMA wal_checkpoint(FULL)");
}
