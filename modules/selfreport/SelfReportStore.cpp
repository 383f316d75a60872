/*
 * Stores the user-defined reports in tblSelfReport. Each write is described twice for SetWrites,
 * as SQL statements and as a call of a database function, so a change to one form has to be
 * matched in the other. Texts are trimmed on the way in and template bytes pass untouched.
 */
#include "modules/selfreport/SelfReportStore.h"

#include "common/SetWrites.h"

namespace selfreports {

namespace {

QVariantList values(const Definition& d)
{
    // Follows the INSERT column order; the fixed "1" goes into freporttype, which the function
    // call in saving() does not pass.
    return {d.noid, d.name.trimmed(), QStringLiteral("1"), d.sql.trimmed(), d.templateBytes};
}

// The call of the set's function that keeps the report: `d` as it is, or under the next noid
// where d.noid is 0; it answers the noid.
db::Connection::Statement saving(const Definition& d)
{
    return {QStringLiteral("SELECT api.save_self_report(?, ?, ?, ?)"), {d.noid, d.name.trimmed(), d.sql.trimmed(), d.templateBytes}};
}

} // namespace

QList<ListEntry> readList(db::Connection& c)
{
    QList<ListEntry> out;
    db::Recordset rs = c.query(QStringLiteral("SELECT noid, freportname FROM tblSelfReport ORDER BY noid"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.append({rs.integer(QStringLiteral("noid")), rs.text(QStringLiteral("freportname"))});
    return out;
}

std::optional<Definition> read(db::Connection& c, qint64 noid)
{
    db::Recordset rs = c.query(QStringLiteral("SELECT noid, freportname, fsql, fModuleName FROM tblSelfReport WHERE noid = ?"),
                               {noid});
    // No row means there is no such report, which is a normal result and not an error.
    if (rs.eof())
        return std::nullopt;
    return Definition{noid, rs.text(QStringLiteral("freportname")), rs.text(QStringLiteral("fsql")),
                      rs.value(QStringLiteral("fModuleName")).toByteArray()};
}

qint64 insert(db::Connection& c, const Definition& d)
{
    Definition row = d;
    // 0 makes saving() ask for the next noid, whatever noid the caller's definition carries.
    row.noid = 0;
    const auto programSql = [&] {
        // An empty table gives 1; after 2 and 5 comes 6.
        row.noid = c.scalar(QStringLiteral("SELECT ifnull(max(noid), 0) + 1 FROM tblSelfReport")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO tblSelfReport (noid, freportname, freporttype, fsql, fModuleName) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  values(row));
    };
    // The function's first value is the noid it chose; both forms leave their noid in `row`, which
    // is what gets returned.
    SetWrites::of(c).send(c, {programSql, {saving(row)}, [&row](const QList<db::Recordset>& answers) {
                                  row.noid = answers.first().rows().value(0).value(0).toLongLong();
                              }});
    return row.noid;
}

void update(db::Connection& c, const Definition& d)
{
    const auto programSql = [&] {
        c.execute(QStringLiteral("INSERT INTO tblSelfReport (noid, freportname, freporttype, fsql, fModuleName) "
                                 "VALUES (?, ?, ?, ?, ?) "
                                 "ON CONFLICT (noid) DO UPDATE SET freportname = excluded.freportname, "
                                 "freporttype = excluded.freporttype, fsql = excluded.fsql, "
                                 "fModuleName = excluded.fModuleName"),
                  values(d));
    };
    // No answer handler is needed because d.noid is known beforehand.
    SetWrites::of(c).send(c, {programSql, {saving(d)}});
}

void remove(db::Connection& c, qint64 noid)
{
    SetWrites::of(c).send(c, {[&] { c.execute(QStringLiteral("DELETE FROM tblSelfReport WHERE noid = ?"), {noid}); },
                              {{QStringLiteral("SELECT api.remove_self_report(?)"), {noid}}}});
}

} // namespace selfreports
