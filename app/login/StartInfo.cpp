/*
 * Tells whether an account set lacks its start-up rows, by a count in the database or from ids
 * already read, and writes them. Both tests go by the same id list, which write() must match.
 */
#include "app/login/StartInfo.h"

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace StartInfo {

namespace {

const QList<int> kRows = {1, 2, 3, 4, 5, 15};

} // namespace

bool missing(db::Connection& c)
{
    QStringList ids;
    for (const int id : kRows)
        ids << QString::number(id);
    // One row found is enough for false: a set holding only row 4 counts 1 and is not missing.
    return c.scalar(QStringLiteral("SELECT count(*) FROM tblSystemInfo WHERE ftypeid IN (%1)").arg(ids.join(u','))).toInt() == 0;
}

bool missingAmong(const QList<int>& typeIds)
{
    return std::none_of(kRows.begin(), kRows.end(), [&typeIds](int id) { return typeIds.contains(id); });
}

void write(db::Connection& c, int year, int month, const QString& name)
{
    const struct { int id; const char* name; QString value; } rows[] = {
        {1, "账套启用年份", QString::number(year)}, {2, "账套启用期间", QString::number(month)},
        {3, "期间数", QStringLiteral("12")},          {4, "当前年份", QString::number(year)},
        {5, "当前期间", QString::number(month)},      {15, "账套名称", name.trimmed()},
    };
    // An insert that throws skips the commit, so no part of the rows stays to make missing()
    // answer false.
    db::Transaction tx(c);
    for (const auto& r : rows)
        c.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (?, ?, ?, ?)"),
                  {r.id, QString::fromUtf8(r.name), r.value, QString::fromUtf8(r.name)});
    tx.commit();
}

} // namespace StartInfo
