#include "modules/selfreport/ReportKeyStore.h"

#include "common/FunctionCall.h"
#include "platform/db/server/OperatorProof.h"

namespace reportkeys {

namespace {

std::optional<int> code(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(QLatin1String(field));
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

QVariant stored(std::optional<int> value)
{
    return value ? QVariant(*value) : QVariant();
}

ReportKey keyAt(const db::Recordset& rs)
{
    ReportKey k;
    k.noid = rs.integer(QStringLiteral("noid"));
    k.fkey = rs.text(QStringLiteral("fkey"));
    k.fkeyName = rs.text(QStringLiteral("fkeyName"));
    k.ftypeid = code(rs, "ftypeid");
    k.fitemclassid = code(rs, "fitemclassid");
    k.fFieldType = code(rs, "fFieldType");
    k.fNumberName = code(rs, "fNumberName");
    if (rs.hasField(QStringLiteral("fItemName")))
        k.className = rs.text(QStringLiteral("fItemName"));
    return k;
}

QList<ReportKey> keysOf(db::Recordset rs)
{
    QList<ReportKey> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << keyAt(rs);
    return out;
}

bool textTaken(db::Connection& c, const QString& key, qint64 exceptId)
{
    return c.scalar(QStringLiteral("SELECT noid FROM tblReportKey WHERE fkey = ? AND noid <> ?"), {key, exceptId}).isValid();
}

QVariantList values(const ReportKey& k)
{
    return {k.noid, k.fkey.trimmed(), k.fkeyName.trimmed(), stored(k.ftypeid), stored(k.fitemclassid),
            stored(k.fFieldType), stored(k.fNumberName)};
}

// A server set the program logged in to keeps the key through its function: `key` as it is, or
// under the next noid where key.noid is 0. The noid written, none where another key has its text.
std::optional<qint64> saveThroughFunction(db::Connection& c, const ReportKey& key)
{
    const QVariant noid = FunctionCall::run(c, {QStringLiteral("SELECT api.save_report_key(?, ?, ?, ?, ?, ?, ?)"), values(key)})
                              .rows().value(0).value(0);
    return noid.isNull() ? std::nullopt : std::optional<qint64>(noid.toLongLong());
}

} // namespace

QList<ReportKey> readAll(db::Connection& c)
{
    return keysOf(c.query(QStringLiteral("SELECT a.*, b.fItemName AS fItemName FROM tblReportKey AS a "
                                         "LEFT OUTER JOIN tblItemClass AS b ON a.fitemclassid = b.fitemclassid "
                                         "ORDER BY a.noid")));
}

std::optional<ReportKey> read(db::Connection& c, qint64 noid)
{
    const QList<ReportKey> found = keysOf(c.query(QStringLiteral("SELECT * FROM tblReportKey WHERE noid = ?"), {noid}));
    return found.isEmpty() ? std::nullopt : std::optional<ReportKey>(found.first());
}

SaveResult insert(db::Connection& c, ReportKey& key)
{
    if (db::OperatorProof::throughFunctions(c)) {
        ReportKey row = key;
        row.noid = 0;
        const std::optional<qint64> noid = saveThroughFunction(c, row);
        if (!noid)
            return SaveResult::Duplicate;
        key.noid = *noid;
        return SaveResult::Saved;
    }
    db::Transaction tx(c);
    if (textTaken(c, key.fkey.trimmed(), 0))
        return SaveResult::Duplicate;
    ReportKey row = key;
    row.noid = c.scalar(QStringLiteral("SELECT ifnull(max(noid), 0) + 1 FROM tblReportKey")).toLongLong();
    c.execute(QStringLiteral("INSERT INTO tblReportKey (noid, fkey, fkeyName, ftypeid, fitemclassid, fFieldType, "
                             "fNumberName) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              values(row));
    tx.commit();
    key.noid = row.noid;
    return SaveResult::Saved;
}

SaveResult update(db::Connection& c, const ReportKey& key)
{
    if (db::OperatorProof::throughFunctions(c))
        return saveThroughFunction(c, key) ? SaveResult::Saved : SaveResult::Duplicate;
    db::Transaction tx(c);
    if (textTaken(c, key.fkey.trimmed(), key.noid))
        return SaveResult::Duplicate;
    c.execute(QStringLiteral("INSERT INTO tblReportKey (noid, fkey, fkeyName, ftypeid, fitemclassid, fFieldType, "
                             "fNumberName) VALUES (?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (noid) DO UPDATE SET fkey = excluded.fkey, fkeyName = excluded.fkeyName, "
                             "ftypeid = excluded.ftypeid, fitemclassid = excluded.fitemclassid, "
                             "fFieldType = excluded.fFieldType, fNumberName = excluded.fNumberName"),
              values(key));
    tx.commit();
    return SaveResult::Saved;
}

void remove(db::Connection& c, qint64 noid)
{
    if (db::OperatorProof::throughFunctions(c)) {
        FunctionCall::run(c, {QStringLiteral("SELECT api.remove_report_key(?)"), {noid}});
        return;
    }
    c.execute(QStringLiteral("DELETE FROM tblReportKey WHERE noid = ?"), {noid});
}

ClassList readClasses(db::Connection& c, const QString& itemType)
{
    ClassList out;
    db::Recordset rs = c.query(QStringLiteral("SELECT fitemclassid, fitemname FROM tblItemClass WHERE fitemtype = ? "
                                              "ORDER BY fitemclassid"),
                               {itemType});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        out.names << rs.text(QStringLiteral("fitemname"));
        out.ids << rs.text(QStringLiteral("fitemclassid"));
    }
    return out;
}

} // namespace reportkeys
