/*
 * Moves a whole account set between two connections table by table, matching tables and columns by
 * name without regard to case. run builds the program's schema in the target, compares data
 * versions, then for each table adds missing columns, empties it and copies the rows. Views follow
 * once the rows are in, and the row counts are compared last. Failures leave as exceptions, so
 * undoing a partial copy rests with the caller's transaction on the target.
 */
#include "app/accountset/SetCopy.h"

#include "basedata/ClassView.h"
#include "basedata/ItemClass.h"
#include "common/BillKindView.h"
#include "platform/db/DbError.h"
#include "schema/AccountSetBuilder.h"

#include <algorithm>

namespace {

// Table and column names can come from the operator, so they are quoted before they go into SQL
// text.
QString q(const QString& name)
{
    return db::Connection::quoteName(name);
}

// The column both sides list; "rowid" also when only one lists it: a file's tables have it
// built in, a server's keep it as a column where the order rows were written in matters.
QStringList sharedColumns(const QStringList& source, const QStringList& target)
{
    // The result keeps the target's order and spelling. A source with FID and FName and a target
    // with fid, fname and rowid give fid, fname, rowid.
    QStringList shared;
    for (const QString& column : target)
        if (source.contains(column, Qt::CaseInsensitive) || column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            shared << column;
    // Covers the opposite case, where the source lists rowid and the target does not.
    if (source.contains(QLatin1String("rowid"), Qt::CaseInsensitive) && !shared.contains(QLatin1String("rowid"), Qt::CaseInsensitive))
        shared << QStringLiteral("rowid");
    return shared;
}

QString dataVersion(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 18")).toString().trimmed();
}

// Adds the table's name to the error, since the engine's own message need not tell which table was
// being copied.
[[noreturn]] void failIn(const QString& table, const db::DbError& e)
{
    throw db::DbError(QStringLiteral("复制数据表“%1”时出错：%2").arg(table, e.message()));
}

} // namespace

void SetCopy::run()
{
    const db::LongWork reading(m_from), writing(m_to);
    // Held until run returns, so the counts at the end see the same source rows that were copied,
    // even if others write meanwhile.
    const db::Snapshot snapshot(m_from);
    // Must come before the version check, which reads the target's version from the rows this puts
    // in.
    schema::fillAccountSet(m_to);
    checkDataVersion();
    const QList<Table> tables = matchTables();
    for (const Table& table : tables) {
        try {
            addMissingColumns(table);
            // The fresh schema brings rows of its own, such as the version row in tblSystemInfo;
            // left in place they would stand beside the copied ones or clash with them.
            m_to.execute(QStringLiteral("DELETE FROM %1").arg(q(table.target)));
            copyRows(table);
            // Comes after the rows, which were inserted with the numbers they had in the source.
            m_to.continueNumbering(table.target);
        } catch (const db::DbError& e) {
            failIn(table.source, e);
        }
    }
    // These views are made from copied rows, so they cannot be built any earlier.
    recreateViews();
    checkCounts(tables);
}

void SetCopy::checkDataVersion()
{
    const QString source = dataVersion(m_from);
    const QString program = dataVersion(m_to);
    if (source != program)
        throw db::DbError(QStringLiteral("要复制的账套数据版本为%1，而本程序的账套为%2版，不能复制。").arg(source, program));
}

// Pairs each source table with the target's, making in the target those it lacks (the tables
// of the operator's own accounting-item classes).
QList<SetCopy::Table> SetCopy::matchTables()
{
    const QStringList targetTables = m_to.tables();
    QList<Table> tables;
    for (const QString& name : m_from.tables()) {
        // Engines may fold names differently: tblStockBal in a file pairs with tblstockbal on a
        // server.
        const auto found = std::find_if(targetTables.begin(), targetTables.end(),
                                        [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == targetTables.end()) {
            // The new table takes the source's name unchanged, so both halves of the pair are the
            // same.
            m_to.executeScript(m_from.tableDefinition(name));
            tables.push_back({name, name});
        } else {
            tables.push_back({name, *found});
        }
    }
    return tables;
}

// Columns the operator added to the program's tables (the bill designer's, say).
void SetCopy::addMissingColumns(const Table& table)
{
    const QStringList present = m_to.columnsOf(table.target);
    // Ordering by cid adds the missing columns in the order the source has them.
    const db::Recordset columns =
        m_from.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table.source});
    for (const QVariantList& row : columns.rows()) {
        const QString name = row.at(0).toString();
        // A listed rowid is not added here; sharedColumns puts it into the column list by itself.
        if (present.contains(name, Qt::CaseInsensitive) || name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            continue;
        // Only the name and type are carried over, not a default or a NOT NULL rule.
        m_to.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(q(table.target), q(name), row.at(1).toString()));
    }
}

qint64 SetCopy::copyRows(const Table& table)
{
    const QStringList columns = sharedColumns(m_from.columnsOf(table.source), m_to.columnsOf(table.target));
    QStringList quoted;
    for (const QString& column : columns)
        quoted << q(column);
    const QString list = quoted.join(QStringLiteral(", "));
    // Two shared columns give VALUES (?, ?); the select uses the same list, so the values arrive
    // in the order of the placeholders.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(q(table.target), list, QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // One list serves all rows of the table and is emptied for each, which saves building a new
    // one per row.
    QVariantList values;
    values.reserve(columns.size());
    return m_from.forEachRow(QStringLiteral("SELECT %1 FROM %2").arg(list, q(table.source)), {}, [&](const db::RowView& row) {
        values.clear();
        for (int i = 0; i < row.fieldCount(); ++i)
            values << row.value(i);
        m_to.execute(insert, values);
    });
}

// The views the program makes from the set's own rows: those of the bill kinds, and those of
// the operator's accounting-item classes.
void SetCopy::recreateViews()
{
    billview::recreateBillKindViews(m_to);
    const db::Recordset classes = m_to.query(QStringLiteral("SELECT fitemclassid FROM tblItemClass WHERE fitemclassid >= ? "
                                                            "ORDER BY fitemclassid"),
                                             {basedata::ItemClass::FirstUserClassId});
    // Classes below FirstUserClassId are not selected, and a class that load does not return is
    // passed over.
    for (const QVariantList& row : classes.rows())
        if (const std::optional<basedata::ItemClass> itemClass = basedata::ItemClass::load(m_to, row.at(0).toInt()))
            basedata::classview::refresh(m_to, *itemClass);
}

void SetCopy::checkCounts(const QList<Table>& tables)
{
    // Runs inside the caller's transaction, so a mismatch thrown here still prevents the commit.
    // The error names the table itself and needs no failIn.
    for (const Table& table : tables) {
        const qint64 source = m_from.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(q(table.source))).toLongLong();
        const qint64 target = m_to.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(q(table.target))).toLongLong();
        if (source != target)
            throw db::DbError(QStringLiteral("复制后数据表“%1”有%2行，而原账套有%3行：复制没有完成。").arg(table.source).arg(target).arg(source));
    }
}
