#include "modules/selfreport/SelfReportStore.h"

#include "common/FunctionCall.h"
#include "platform/db/server/OperatorProof.h"

namespace selfreports {

namespace {

QVariantList values(const Definition& d)
{
    return {d.noid, d.name.trimmed(), QStringLiteral("1"), d.sql.trimmed(), d.templateBytes};
}

// A server set the program logged in to keeps the report through its function: `d` as it is, or
// under the next noid where d.noid is 0. Returns the noid.
qint64 saveThroughFunction(db::Connection& c, const Definition& d)
{
    return FunctionCall::run(c, {QStringLiteral("SELECT api.save_self_report(?, ?, ?, ?)"),
                                 {d.noid, d.name.trimmed(), d.sql.trimmed(), d.templateBytes}})
        .rows().value(0).value(0).toLongLong();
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
    if (rs.eof())
        return std::nullopt;
    return Definition{noid, rs.text(QStringLiteral("freportname")), rs.text(QStringLiteral("fsql")),
                      rs.value(QStringLiteral("fModuleName")).toByteArray()};
}

qint64 insert(db::Connection& c, const Definition& d)
{
    if (db::OperatorProof::throughFunctions(c)) {
        Definition row = d;
        row.noid = 0;
        return saveThroughFunction(c, row);
    }
    db::Transaction tx(c);
    Definition row = d;
    row.noid = c.scalar(QStringLiteral("SELECT ifnull(max(noid), 0) + 1 FROM tblSelfReport")).toLongLong();
    c.execute(QStringLiteral("INSERT INTO tblSelfReport (noid, freportname, freporttype, fsql, fModuleName) "
                             "VALUES (?, ?, ?, ?, ?)"),
              values(row));
    tx.commit();
    return row.noid;
}

void update(db::Connection& c, const Definition& d)
{
    if (db::OperatorProof::throughFunctions(c)) {
        saveThroughFunction(c, d);
        return;
    }
    db::Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO tblSelfReport (noid, freportname, freporttype, fsql, fModuleName) "
                             "VALUES (?, ?, ?, ?, ?) "
                             "ON CONFLICT (noid) DO UPDATE SET freportname = excluded.freportname, "
                             "freporttype = excluded.freporttype, fsql = excluded.fsql, "
                             "fModuleName = excluded.fModuleName"),
              values(d));
    tx.commit();
}

void remove(db::Connection& c, qint64 noid)
{
    if (db::OperatorProof::throughFunctions(c)) {
        FunctionCall::run(c, {QStringLiteral("SELECT api.remove_self_report(?)"), {noid}});
        return;
    }
    c.execute(QStringLiteral("DELETE FROM tblSelfReport WHERE noid = ?"), {noid});
}

} // namespace selfreports
