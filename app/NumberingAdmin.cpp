/*
 * Reads and edits the numbering formats in tblMaxBillNo and the entries of tblBillNoAdd, on the
 * connection the caller passes. Rows from formats() go back through saveFormats(), matched by
 * type; the type and key from gaps() identify an entry for swapGaps() and deleteGap().
 */
#include "app/NumberingAdmin.h"

#include "platform/db/Connection.h"

namespace NumberingAdmin {

QList<Format> formats(db::Connection& c)
{
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT fTypeId, ifnull(fDefaultBillName, ''), ifnull(fPreLetter, ''), fbillno, flength, "
        "ifnull(fNewBillName, '') FROM tblMaxBillNo WHERE fTypeId IN (1, 3, 5) ORDER BY fTypeId"));
    QList<Format> rows;
    for (const QVariantList& r : rs.rows())
        rows << Format{r.at(0).toInt(), r.at(1).toString(), r.at(2).toString(), r.at(3).toDouble(), r.at(4).toInt(),
                       r.at(5).toString()};
    return rows;
}

void saveFormats(db::Connection& c, const QList<Format>& rows)
{
    db::Transaction tx(c);
    for (const Format& f : rows)
        c.execute(QStringLiteral("UPDATE tblMaxBillNo SET fPreLetter = ?, fbillno = ?, flength = ?, fNewBillName = ? "
                                 "WHERE fTypeId = ?"),
                  {f.pattern.trimmed(), qint64(f.lastNumber), f.length, f.name, f.kind});
    tx.commit();
}

QList<Gap> gaps(db::Connection& c)
{
    // The left join keeps an entry whose type has no tblFindInfo row; its name comes out empty.
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT a.ftypeid, a.finterid, ifnull(b.fBillName, ''), ifnull(a.fbillnumber, '') FROM tblBillNoAdd AS a "
        "LEFT JOIN tblFindInfo AS b ON a.ftypeid = b.ftypeid ORDER BY a.ftypeid, a.finterid"));
    QList<Gap> list;
    for (const QVariantList& r : rs.rows())
        list << Gap{r.at(0).toInt(), r.at(1).toLongLong(), r.at(2).toString(), r.at(3).toString()};
    return list;
}

void swapGaps(db::Connection& c, int kind, qint64 key1, qint64 key2)
{
    const QString move = QStringLiteral("UPDATE tblBillNoAdd SET finterid = ? WHERE ftypeid = ? AND finterid = ?");
    db::Transaction tx(c);
    // Key -1 is a parking place, so no row of this type may already use it. With keys 5 and 9, 9
    // becomes -1, 5 becomes 9, then -1 becomes 5; without parking, both rows would meet under one
    // key.
    c.execute(move, {-1, kind, key2});
    c.execute(move, {key2, kind, key1});
    c.execute(move, {key1, kind, -1});
    tx.commit();
}

void deleteGap(db::Connection& c, int kind, qint64 key)
{
    c.execute(QStringLiteral("DELETE FROM tblBillNoAdd WHERE ftypeid = ? AND finterid = ?"), {kind, key});
}

} // namespace NumberingAdmin
