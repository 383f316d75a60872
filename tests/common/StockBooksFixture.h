/*
 * Prepares empty stock books for a test and gives it helpers to write history and read the result.
 * Each writer has a static form taking a connection and a short form that passes db(), so code
 * outside a running fixture can write the same rows. Control runs from SetUp() through clear() to
 * the writers. The readers look only at tblTimeStock, so a test must run a rebuild between writing
 * bills and asking for stock.
 */
#pragma once

#include "platform/db/Connection.h"
#include "tests/support/AccountSetFixture.h"

#include <QDate>

// An account set emptied of bills, balances and stock, in period 2024/1, where a test writes
// exactly the history it needs: initial rows and bills stored as the bill saver stores them.
class StockBooksFixture : public testing_support::AccountSetFixture {
protected:
    struct Line {
        qint64 item;
        double qty;
        QVariant amount;   // an invalid value stores NULL
    };
    struct Bill {
        int kind = 1;
        QDate date;
        QList<Line> lines;
        int status = 1;
        int cancelled = 0;
        int red = 0;
        int warehouse = 0;
        int toWarehouse = 0;
    };

    void SetUp() override
    {
        AccountSetFixture::SetUp();
        clear();
    }

    // Back to the empty books of 2024/1, for the next case of a table.
    void clear() { clear(db()); }
    static void clear(db::Connection& c)
    {
        // tblWarehouseStock is not in this list, so a test that fills it and then calls clear()
        // has to empty it itself.
        for (const char* table : {"icstockbillentry", "icstockbill", "tblStockBal", "tblTimeStock", "tblFifoLayer", "tblFifoRestart"})
            c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        setStoredPeriod(c, 2024, 1);
    }

    void setStoredPeriod(int year, int month) { setStoredPeriod(db(), year, month); }
    static void setStoredPeriod(db::Connection& c, int year, int month)
    {
        // The period is two rows of text settings, year under type 4 and month under type 5, and
        // both must change together.
        c.execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 4"), {QString::number(year)});
        c.execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 5"), {QString::number(month)});
    }

    void addInitial(qint64 item, double qty, double amount) { addInitial(db(), item, qty, amount); }
    static void addInitial(db::Connection& c, qint64 item, double qty, double amount)
    {
        // The year, period and row type are left to the column defaults. 5 pieces for 50 get price
        // 10; a zero quantity gets price 0 instead of a division by zero.
        c.execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory) VALUES (?, ?, ?, ?, '')"),
                  {item, qty, qty != 0 ? amount / qty : 0.0, amount});
    }

    qint64 addBill(const Bill& bill) { return addBill(db(), bill); }
    static qint64 addBill(db::Connection& c, const Bill& bill)
    {
        // Ids follow the highest one present, so the first bill after clear() is 1 with the number
        // T1.
        const qint64 id = c.scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) + 1 FROM icstockbill")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, "
                                 "fcancellation, frob, fOperator, fstockid1, fstockid2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                  {id, QStringLiteral("T%1").arg(id), bill.date.toString(Qt::ISODate), bill.date.year(), bill.date.month(),
                   bill.kind, bill.status, bill.cancelled, bill.red, bill.warehouse, bill.toWarehouse});
        int entry = 0;
        for (const Line& l : bill.lines) {
            ++entry;
            // The price is NULL when the amount is NULL or the quantity is 0. A loss of -3 for -30
            // still gets the positive price 10.
            const QVariant price = l.amount.isValid() && l.qty != 0 ? QVariant(l.amount.toDouble() / l.qty) : QVariant();
            c.execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, 3)"),
                      {id, entry, entry, l.item, l.qty, price, l.amount});
        }
        return id;
    }

    double number(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toDouble();
    }
    double stockQty(qint64 item)
    {
        return number(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = ?"), {item});
    }
    double stockAmount(qint64 item)
    {
        return number(QStringLiteral("SELECT famount FROM tblTimeStock WHERE fitemid = ?"), {item});
    }
};
