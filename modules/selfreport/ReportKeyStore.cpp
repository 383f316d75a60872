/*
 * Keeps the report-key catalogue in tblReportKey. Reads turn recordset rows into ReportKey values,
 * with NULL codes kept apart from 0. Each write hands SetWrites two forms of the same change, a
 * lambda of SQL statements and a call of a database function, so a change to one form has to be
 * matched in the other. Insert and update return a duplicate text as a result value, while
 * database errors pass through as exceptions.
 */
#include "modules/selfreport/ReportKeyStore.h"

#include "common/SetWrites.h"

namespace reportkeys {

namespace {

std::optional<int> code(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(QLatin1String(field));
    // 0 is the code Typed, so a plain toInt() would turn an unset source into a typed one.
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

QVariant stored(std::optional<int> value)
{
    // An invalid QVariant is bound as SQL NULL, the counterpart of code().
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
    // The class name is there when the query joined tblItemClass, as readAll() does; read()
    // selects the bare table and leaves it empty.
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
    // A found noid makes the scalar valid. exceptId leaves the key itself out of the search;
    // insert passes 0, which numbering from 1 does not assign.
    return c.scalar(QStringLiteral("SELECT noid FROM tblReportKey WHERE fkey = ? AND noid <> ?"), {key, exceptId}).isValid();
}

QVariantList values(const ReportKey& k)
{
    // The order serves both INSERT column lists and the seven parameters of api.save_report_key,
    // so a change here must be made in all of them.
    return {k.noid, k.fkey.trimmed(), k.fkeyName.trimmed(), stored(k.ftypeid), stored(k.fitemclassid),
            stored(k.fFieldType), stored(k.fNumberName)};
}

// The call of the set's function that keeps the key: `key` as it is, or under the next noid
// where key.noid is 0.
db::Connection::Statement saving(const ReportKey& key)
{
    return {QStringLiteral("SELECT api.save_report_key(?, ?, ?, ?, ?, ?, ?)"), values(key)};
}

// The noid the function wrote the key under, none where another key has its text.
std::optional<qint64> savedAs(const QList<db::Recordset>& answers)
{
    // QList::value yields a default for a missing index, so an empty answer, a missing row and a
    // NULL all end as no noid, which insert and update treat as a duplicate.
    const QVariant noid = answers.value(0).rows().value(0).value(0);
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
    ReportKey row = key;
    // 0 asks the database function for the next noid; a noid the caller left in `key` is ignored.
    row.noid = 0;
    SaveResult result = SaveResult::Saved;
    const auto programSql = [&] {
        if (textTaken(c, key.fkey.trimmed(), 0)) {
            result = SaveResult::Duplicate;
            return;
        }
        // An empty table gives 1; noids 3 and 7 give 8, leaving the gap unfilled.
        row.noid = c.scalar(QStringLiteral("SELECT ifnull(max(noid), 0) + 1 FROM tblReportKey")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO tblReportKey (noid, fkey, fkeyName, ftypeid, fitemclassid, fFieldType, "
                                 "fNumberName) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  values(row));
    };
    SetWrites::of(c).send(c, {programSql, {saving(row)}, [&](const QList<db::Recordset>& answers) {
                                  const std::optional<qint64> noid = savedAs(answers);
                                  if (noid)
                                      row.noid = *noid;
                                  else
                                      result = SaveResult::Duplicate;
                              }});
    // On a duplicate the caller's key keeps its old noid.
    if (result == SaveResult::Saved)
        key.noid = row.noid;
    return result;
}

SaveResult update(db::Connection& c, const ReportKey& key)
{
    SaveResult result = SaveResult::Saved;
    const auto programSql = [&] {
        // Passing the key's own noid lets a save with unchanged text through.
        if (textTaken(c, key.fkey.trimmed(), key.noid)) {
            result = SaveResult::Duplicate;
            return;
        }
        c.execute(QStringLiteral("INSERT INTO tblReportKey (noid, fkey, fkeyName, ftypeid, fitemclassid, fFieldType, "
                                 "fNumberName) VALUES (?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (noid) DO UPDATE SET fkey = excluded.fkey, fkeyName = excluded.fkeyName, "
                                 "ftypeid = excluded.ftypeid, fitemclassid = excluded.fitemclassid, "
                                 "fFieldType = excluded.fFieldType, fNumberName = excluded.fNumberName"),
                  values(key));
    };
    SetWrites::of(c).send(c, {programSql, {saving(key)}, [&result](const QList<db::Recordset>& answers) {
                                  if (!savedAs(answers))
                                      result = SaveResult::Duplicate;
                              }});
    return result;
}

void remove(db::Connection& c, qint64 noid)
{
    SetWrites::of(c).send(c, {[&] { c.execute(QStringLiteral("DELETE FROM tblReportKey WHERE noid = ?"), {noid}); },
                              {{QStringLiteral("SELECT api.remove_report_key(?)"), {noid}}}});
}

ClassList readClasses(db::Connection& c, const QString& itemType)
{
    ClassList out;
    db::Recordset rs = c.query(QStringLiteral("SELECT fitemclassid, fitemname FROM tblItemClass WHERE fitemtype = ? "
                                              "ORDER BY fitemclassid"),
                               {itemType});
    // Each row adds one name and one id, so an index picked in names fits ids.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        out.names << rs.text(QStringLiteral("fitemname"));
        out.ids << rs.text(QStringLiteral("fitemclassid"));
    }
    return out;
}

} // namespace reportkeys
