/*
 * Reads a class's field dictionary and matches it against the columns its table really has.
 * ofClass() collects the columns first and then walks the dictionary, leaving the type codes as
 * stored; kind() interprets them on each call.
 */
#include "basedata/ClassField.h"

#include <QHash>

namespace basedata {

// The item type is tested before the field type: a field with item type "0" and field type "10" is
// an Item, not Text. Unknown codes end up as Text.
ClassField::Kind ClassField::kind() const
{
    if (itemType.trimmed() == QLatin1String("0"))
        return Kind::Item;
    if (itemType.trimmed() == QLatin1String("1"))
        return Kind::Lookup;
    const QString type = fieldType.trimmed();
    if (type == QLatin1String("0"))
        return Kind::Date;
    if (type == QLatin1String("12") || type == QLatin1String("13"))
        return Kind::Number;
    return Kind::Text;
}

bool ClassField::isCodeOrName() const
{
    return fieldName.compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0;
}

QList<ClassField> ClassField::ofClass(db::Connection& connection, const ItemClass& itemClass)
{
    QList<ClassField> fields;
    if (itemClass.table.isEmpty() || !connection.tableExists(itemClass.table))
        return fields;
    // Keys are lower-cased because SQLite ignores case in column names, so a dictionary entry
    // "fName" still finds the column "fname".
    QHash<QString, bool> notNull;   // lower-case column name -> NOT NULL
    // "notnull" is quoted because NOTNULL is a keyword in SQLite.
    const db::Recordset columns =
        connection.query(QStringLiteral("SELECT name, \"notnull\" FROM pragma_table_info(?)"), {itemClass.table});
    for (const QVariantList& row : columns.rows())
        notNull.insert(row.at(0).toString().toLower(), row.at(1).toInt() != 0);
    db::Recordset rs = connection.query(
        QStringLiteral("SELECT finterid, fname, fFieldName, fFieldType, fItemType, fValueItemId, fisNull "
                       "FROM tblTableInfo WHERE fitemclassid = ? ORDER BY finterid"),
        {itemClass.id});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ClassField field;
        field.classId = itemClass.id;
        field.interId = int(rs.integer(QStringLiteral("finterid")));
        field.caption = rs.text(QStringLiteral("fname"));
        field.fieldName = rs.text(QStringLiteral("fFieldName")).trimmed();
        field.fieldType = rs.text(QStringLiteral("fFieldType"));
        field.itemType = rs.text(QStringLiteral("fItemType"));
        field.valueClassId = int(rs.integer(QStringLiteral("fValueItemId")));
        const auto column = notNull.constFind(field.fieldName.toLower());
        if (column == notNull.constEnd())
            continue;
        // A stored fisNull of 0 makes the field required, while 1 or NULL leaves the decision to
        // the column's own NOT NULL. NULL is tested separately so that a row that says nothing is
        // not taken for 0.
        field.required = *column
            || (!rs.isNull(QStringLiteral("fisNull")) && rs.integer(QStringLiteral("fisNull")) == 0);
        fields << field;
    }
    return fields;
}

} // namespace basedata
