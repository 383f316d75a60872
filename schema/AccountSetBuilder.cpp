#include "schema/AccountSetBuilder.h"

#include "schema/ApiSchema.h"

#include "common/BillKindView.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/file/FigureBounds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace schema {

namespace {

QStringList resourceFiles(const QString& folder, const QString& pattern)
{
    QStringList files = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    for (QString& f : files)
        f = folder + QLatin1Char('/') + f;
    return files;
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("无法读取 %1").arg(path));
    return file.readAll();
}

enum class Templates { All, MissingBills };

// Print templates ship as files named bill-<kind>.json and report-<id>.json; their bytes go
// into the template rows that the start data created. A set that had rows added later takes
// only the bill templates it has none of, and keeps those its administrator chose.
void loadTemplates(db::Connection& c, Templates which = Templates::All)
{
    static const QRegularExpression name(QStringLiteral("^(bill|report)-(\\d+)\\.json$"));
    const QString onlyMissing = which == Templates::MissingBills ? QStringLiteral(" AND fcontent IS NULL") : QString();
    for (const QString& path : resourceFiles(QStringLiteral(":/schema/templates"), QStringLiteral("*.json"))) {
        const auto m = name.match(QFileInfo(path).fileName());
        if (!m.hasMatch())
            continue;
        const bool bill = m.captured(1) == QLatin1String("bill");
        if (!bill && which == Templates::MissingBills)
            continue;
        const QByteArray bytes = readResource(path);
        const int id = m.captured(2).toInt();
        if (bill)
            c.execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = ?") + onlyMissing, {bytes, id});
        else
            c.execute(QStringLiteral("UPDATE tblReportPrint SET fcontent = ? WHERE finterid = ?"), {bytes, id});
    }
}

} // namespace

void fillAccountSet(db::Connection& c)
{
    // A server set takes what the engine needs before the tables, and after them what its
    // tables keep that a file's tables have built in.
    const auto runScripts = [&c](const QString& folder, const QString& pattern) {
        for (const QString& file : resourceFiles(folder, pattern))
            c.executeScript(QString::fromUtf8(readResource(file)));
    };
    db::Transaction tx(c);
    if (c.isServer())
        runScripts(QStringLiteral(":/schema/server"), QStringLiteral("before-*.sql"));
    runScripts(QStringLiteral(":/schema/sql"), QStringLiteral("*.sql"));
    if (c.isServer()) {
        runScripts(QStringLiteral(":/schema/server"), QStringLiteral("after-*.sql"));
        ApiSchema::install(c);
    }
    billview::recreateBillKindViews(c);
    loadTemplates(c);
    tx.commit();
}

namespace {

constexpr int SaleKind = 4;

// The 销售出库单 templates earlier builds put into sets: the first printed the cost to the
// customer, the next neither the shop nor the total in capitals, the last cut the capitals of
// the largest totals short. A set that still holds one as shipped takes today's; one its
// administrator changed or chose is kept.
void renewShippedSaleTemplate(db::Connection& c)
{
    static const QList<QByteArray> shipped{"c3d6fe8bc00520229003863a32da213478f647996188de0bd2d2cdc41a48f4fc",
                                           "2f070bddce32539f32d9a8e20826cef1dcd692e6719f8e80a2274d5c50da946e",
                                           "2bd1f2a5979357a1ba0f1515ad616101da64274668551b884c371a986ecf1e5f"};
    const QByteArray stored = c.scalar(QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = ?"), {SaleKind}).toByteArray();
    if (!shipped.contains(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex()))
        return;
    c.execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = ?"),
              {readResource(QStringLiteral(":/schema/templates/bill-%1.json").arg(SaleKind)), SaleKind});
}

// A view made by an earlier build lacks the selling price the delivery note prints.
void addSellingPriceToSaleView(db::Connection& c)
{
    if (!c.columnsOf(billview::viewNameOfKind(SaleKind)).contains(QStringLiteral("fSalePrice"), Qt::CaseInsensitive))
        billview::recreateBillKindView(c, SaleKind);
}

} // namespace

void addAllKindsRows(db::Connection& c)
{
    c.executeScript(QString::fromUtf8(readResource(QStringLiteral(":/schema/sql/04_all_kinds.sql"))));
    addOwedTables(c);
    loadTemplates(c, Templates::MissingBills);
    renewShippedSaleTemplate(c);
    addSellingPriceToSaleView(c);
}

void addSalePriceColumn(db::Connection& c)
{
    db::Transaction tx(c);
    c.execute(QStringLiteral("ALTER TABLE icstockbillentry ADD COLUMN fSalePrice REAL"));
    c.execute(QStringLiteral("UPDATE tblBillInfoEntry SET fIsInsert = 1, fIsRed = 0, "
                             "fNumberDec = coalesce((SELECT CAST(fvalue AS INTEGER) FROM tblSystemInfo WHERE ftypeid = 30), 2) "
                             "WHERE ftypeid = ? AND fFieldName = 'fSalePrice'"),
              {SaleKind});
    billview::recreateBillKindView(c, SaleKind);
    // A file's connection holds its bounds by triggers of its own, made before the column was.
    if (!c.isServer())
        c.executeScript(db::FigureBounds::fileTriggers(c));
    tx.commit();
}

void addOwedTables(db::Connection& c)
{
    c.executeScript(QString::fromUtf8(readResource(QStringLiteral(":/schema/sql/05_owed.sql"))));
}

void emptyServerSet(db::Connection& c)
{
    c.executeScript(QString::fromUtf8(readResource(QStringLiteral(":/schema/server/empty-set.sql"))));
}

namespace {

bool buildOnServer(const QString& uri, QString* error)
{
    QString openError;
    const db::ConnectionPtr c = db::Connection::open(uri, &openError, db::Connection::OpenMode::CreateIfMissing);
    if (!c) {
        if (error)
            *error = openError;
        return false;
    }
    try {
        if (c->holdsTables()) {
            if (error)
                *error = QStringLiteral("服务器上的数据库“%1”中已经有数据表，没有在其中建立账套，其中的内容没有改动。"
                                        "请为新账套另建一个空的数据库（createdb），或选择另一个数据库。")
                             .arg(db::SetName::databaseOf(uri));
            return false;
        }
        fillAccountSet(*c);
        return true;
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace

bool buildAccountSet(const QString& setName, QString* error)
{
    if (db::SetName::isServer(setName))
        return buildOnServer(setName, error);
    const QString& path = setName;
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("文件已经存在: %1").arg(path);
        return false;
    }
    bool ok = false;
    {
        QString openError;
        db::ConnectionPtr c = db::Connection::open(path, &openError, db::Connection::OpenMode::CreateIfMissing);
        if (!c) {
            if (error)
                *error = openError;
        } else {
            try {
                fillAccountSet(*c);
                c->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                ok = true;
            } catch (const db::DbError& e) {
                if (error)
                    *error = e.message();
            }
        }
    }
    if (!ok) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    return ok;
}

} // namespace schema
