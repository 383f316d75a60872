/*
 * Turns the option for several warehouses and further bill kinds on or off in an account set. The
 * stored row is read first, because both the refusal to turn off and the need for a rebuild depend
 * on the earlier value. No transaction is opened here, so the caller's must cover the row, the
 * added rows and the rebuild together.
 */
#include "app/admin/AllKindsSwitch.h"

#include "common/BillKinds.h"
#include "common/owed/OwedKinds.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/AccountSetBuilder.h"

#include <QStringList>

namespace AllKindsSwitch {

namespace {

// How many bills the refusal names; those beyond it are still counted.
constexpr int NamedBills = 10;

// A value that is empty or not a number reads as 0, the same as off.
qint64 stored(db::Connection& connection)
{
    return connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {Row}).toString().trimmed().toLongLong();
}

} // namespace

void turn(db::Connection& connection, qint64 defaultStock)
{
    const qint64 was = stored(connection);
    if (defaultStock == 0 && was != 0) {
        if (const QString refusal = offRefusal(connection); !refusal.isEmpty())
            throw db::DbError(refusal);
    }
    // The row is replaced rather than updated, so a set that had none and a set with an older
    // value take the same path.
    connection.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {Row});
    if (defaultStock == 0)
        return;
    connection.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (?, ?, ?, ?)"),
                       {Row, QStringLiteral("启用多仓库与全部单据"), QString::number(defaultStock),
                        QStringLiteral("启用多仓库与全部单据:默认仓库")});
    schema::addAllKindsRows(connection);
    // Saving the same warehouse again skips the rebuild. Going from 0 to 3, or from 3 to 5, runs
    // it with the new default.
    if (was != defaultStock)
        StockRebuild::rebuild(connection, {}, defaultStock);
}

QString offRefusal(db::Connection& connection)
{
    QStringList named;
    int count = 0;
    // Shared by both queries, so the count runs on from stock bills to payments. With 12 bills,
    // ten are named, the count says 12 and the text ends in “等”.
    const auto name = [&](const db::RowView& row) {
        if (++count > NamedBills)
            return;
        const int kind = int(row.integer(1));
        QString kindName = row.text(2).trimmed();
        // A kind without a name in the numbering table falls back to its built-in bill name, and
        // one unknown there is named as a payment kind.
        if (kindName.isEmpty())
            kindName = billkinds::find(kind) ? billkinds::of(kind).name : owed::paymentName(owed::sideOfPaymentKind(kind));
        named << QStringLiteral("%1（%2）").arg(row.text(0), kindName);
    };
    connection.forEachRow(
        QStringLiteral("SELECT h.fbillno, h.ftrantype, b.fNewBillName FROM icstockbill AS h "
                       "LEFT JOIN tblMaxBillNo AS b ON b.fTypeId = h.ftrantype "
                       "WHERE h.fcancellation = 0 AND h.ftrantype IN (%1) ORDER BY h.ftrantype, h.fdate, h.finterid")
            .arg(OpeningRule::kindList(billkinds::optionKinds())),
        {}, name);
    // Money owed is kept only with all kinds: its receipts and payments keep the option on too.
    if (connection.tableExists(QStringLiteral("tblPayment")))
        connection.forEachRow(QStringLiteral("SELECT p.fbillno, p.ftrantype, b.fNewBillName FROM tblPayment AS p "
                                             "LEFT JOIN tblMaxBillNo AS b ON b.fTypeId = p.ftrantype ORDER BY p.ftrantype, p.fdate, p.finterid"),
                              {}, name);
    if (count == 0)
        return {};
    return QStringLiteral("账套中还有%1张未作废的%2：\n%3%4\n不能关闭“启用多仓库与全部单据”。请先作废或删除这些单据后再关闭。")
        .arg(count)
        .arg(QStringLiteral("完工入库、销售出库、其它出入库、调拨单据或收款单、付款单"))
        .arg(named.join(QStringLiteral("、")))
        .arg(count > NamedBills ? QStringLiteral(" 等") : QString());
}

} // namespace AllKindsSwitch
