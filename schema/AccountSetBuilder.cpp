#include "schema/AccountSetBuilder.h"

#include "common/BillKindView.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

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

// Print templates ship as files named bill-<kind>.json and report-<id>.json; their bytes go
// into the template rows that the start data created.
void loadTemplates(db::Connection& c)
{
    static const QRegularExpression name(QStringLiteral("^(bill|report)-(\\d+)\\.json$"));
    for (const QString& path : resourceFiles(QStringLiteral(":/schema/templates"), QStringLiteral("*.json"))) {
        const auto m = name.match(QFileInfo(path).fileName());
        if (!m.hasMatch())
            continue;
        const QByteArray bytes = readResource(path);
        const int id = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("bill"))
            c.execute(QStringLiteral("UPDATE tblBillPrint SET fcontent = ? WHERE ftypeid = ?"), {bytes, id});
        else
            c.execute(QStringLiteral("UPDATE tblReportPrint SET fcontent = ? WHERE finterid = ?"), {bytes, id});
    }
}

} // namespace

bool buildAccountSet(const QString& path, QString* error)
{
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
                db::Transaction tx(*c);
                for (const QString& file : resourceFiles(QStringLiteral(":/schema/sql"), QStringLiteral("*.sql")))
                    c->executeScript(QString::fromUtf8(readResource(file)));
                for (int kind = 0; kind <= 9; ++kind)
                    billview::recreateBillKindView(*c, kind);
                loadTemplates(*c);
                tx.commit();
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
