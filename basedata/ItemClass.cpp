/*
 * Reads rows of tblItemClass into ItemClass values, either one by id or all of one type; both
 * queries share the same column list and fromRow.
 */
#include "basedata/ItemClass.h"

namespace basedata {

namespace {

const QString selectClasses = QStringLiteral(
    "SELECT fitemclassid, fitemname, fitemtype, ifnull(fitemtable, '') AS fitemtable FROM tblItemClass ");

ItemClass fromRow(const db::Recordset& rs)
{
    // The values follow the order of the struct's members. The type is trimmed because isLookup
    // compares it exactly, and "1 " would not count as a lookup class.
    return {int(rs.integer(QStringLiteral("fitemclassid"))), rs.text(QStringLiteral("fitemname")),
            rs.text(QStringLiteral("fitemtype")).trimmed(), rs.text(QStringLiteral("fitemtable"))};
}

} // namespace

std::optional<ItemClass> ItemClass::load(db::Connection& connection, int id)
{
    const db::Recordset rs = connection.query(selectClasses + QStringLiteral("WHERE fitemclassid = ?"), {id});
    if (rs.eof())
        return std::nullopt;
    return fromRow(rs);
}

QList<ItemClass> ItemClass::ofType(db::Connection& connection, const QString& type)
{
    // The stored type is trimmed but the argument is not, so it must come without spaces.
    db::Recordset rs = connection.query(
        selectClasses + QStringLiteral("WHERE trim(fitemtype) = ? ORDER BY fitemclassid"), {type});
    QList<ItemClass> classes;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        classes << fromRow(rs);
    return classes;
}

} // namespace basedata
