/*
 * Lists the print templates stored per bill kind and moves one template between the database and a
 * file. Listing hides kinds the current session does not offer. Replacing checks the file
 * completely before the first write, so a rejected file leaves the stored row as it was.
 */
#include "app/admin/BillTemplateFiles.h"

#include "common/BillKinds.h"
#include "common/PrintTemplateStore.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/os/SystemReason.h"
#include "platform/os/WholeFile.h"
#include "platform/report/TemplateIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BillTemplateFiles {

namespace {

constexpr int kLedgerKind = 1000;

} // namespace

QList<Entry> list(db::Connection& c)
{
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT a.ftypeid, ifnull(b.fNewBillName, ''), ifnull(a.fFileName, '') FROM tblBillPrint AS a "
        "LEFT JOIN tblMaxBillNo AS b ON a.ftypeid = b.fTypeId ORDER BY a.ftypeid"));
    QList<Entry> entries;
    for (const QVariantList& row : rs.rows()) {
        Entry e{row.at(0).toInt(), row.at(1).toString(), row.at(2).toString()};
        // The kinds issued only with all kinds kept have their templates set up only then.
        if (!billkinds::offered(e.kind, session().allKinds()))
            continue;
        // The ledger's names are set here, in place of whatever the two tables hold for it.
        if (e.kind == kLedgerKind)
            e.billName = e.fileName = QStringLiteral("库存台账");
        entries << e;
    }
    return entries;
}

QString exportTo(db::Connection& c, int kind, const QString& path)
{
    // A kind with no stored content is written as an empty file and not reported as an error.
    const QByteArray bytes =
        PrintTemplateStore::storedContent(c, PrintTemplateStore::Table::Bill, kind).value_or(QByteArray());
    return os::writeWholeFile(path, bytes);
}

QString replaceFrom(db::Connection& c, int kind, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), os::systemReason(file));
    // One byte more than the limit is read: an oversized file still shows as too long instead of
    // being cut to a size that fits, and a huge one is not loaded whole.
    const QByteArray bytes = file.read(rk::TemplateIo::kMaxBytes + 1);
    QString error;
    // The parsed result is dropped, as parsing serves as the check; the bytes stored below are
    // those read from the file.
    if (!rk::TemplateIo::fromJson(bytes, &error))
        return QStringLiteral("该文件不是有效的打印模板：") + error;
    db::Transaction tx(c);
    const QString name = QFileInfo(path).fileName();
    const int changed = c.execute(
        QStringLiteral("UPDATE tblBillPrint SET fFileName = ?, fcontent = ? WHERE ftypeid = ?"), {name, bytes, kind});
    // No row changed means the kind has none yet, so one is inserted with an empty view name.
    if (changed == 0)
        c.execute(QStringLiteral("INSERT INTO tblBillPrint (ftypeid, fFileName, fViewName, fcontent) VALUES (?, ?, '', ?)"),
                  {kind, name, bytes});
    tx.commit();
    return {};
}

} // namespace BillTemplateFiles
