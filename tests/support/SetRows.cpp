/*
 * Compares two sets as text, so that engines with different value types and row orders can be held
 * against each other. rowsOf turns a table into sorted lines, and differences compares those lines
 * for each table of the first set, after comparing the lists of table names.
 */
#include "tests/support/SetRows.h"

namespace testing_support {

namespace {

QStringList lowerTables(db::Connection& c)
{
    QStringList names;
    for (const QString& t : c.tables())
        names << t.toLower();
    names.sort();
    return names;
}

} // namespace

QStringList rowsOf(db::Connection& c, const QString& table)
{
    QStringList rows;
    c.forEachRow(QStringLiteral("SELECT * FROM %1").arg(db::Connection::quoteName(table)), {}, [&](const db::RowView& row) {
        QStringList fields;
        for (int i = 0; i < row.fieldCount(); ++i) {
            const QString name = row.columns().at(i).toLower();
            if (name == QLatin1String("rowid"))
                continue;
            const QVariant v = row.value(i);
            QString text;
            if (!v.isValid() || v.isNull())
                text = QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                text = QString::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::QByteArray)
                text = QString::fromLatin1(v.toByteArray().toHex());
            else
                text = v.toString();
            fields << name + QLatin1Char('=') + text;
        }
        // Sorted by column name, so two tables whose columns stand in another order still match.
        fields.sort();
        rows << fields.join(QLatin1Char('|'));
    });
    // Equal rows stay as separate lines, so a row held twice differs from one held once.
    rows.sort();
    return rows;
}

QStringList differences(db::Connection& a, db::Connection& b)
{
    QStringList found;
    const QStringList tables = lowerTables(a);
    if (tables != lowerTables(b))
        found << QStringLiteral("tables: ") + tables.join(',') + QStringLiteral(" / ") + lowerTables(b).join(',');
    for (const QString& table : tables)
        if (table != QLatin1String("tblsetmark") && rowsOf(a, table) != rowsOf(b, table))
            found << table;
    return found;
}

} // namespace testing_support
