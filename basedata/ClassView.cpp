/*
 * Builds the SQL view of one accounting-item class over its table, and the tblViewDesc rows that
 * caption the view's columns. refresh first removes both and then writes them again from the
 * class's present fields, so it can be repeated after each change to them. It runs several
 * separate statements and opens no transaction of its own.
 */
#include "basedata/ClassView.h"

#include "basedata/ClassField.h"

namespace basedata::classview {

namespace {

// Class 12, for example, has its descriptions under ftypeid 6012 and its view is vItemClass12.
constexpr int ListTypeOffset = 6000;

QString q(const QString& name) { return db::Connection::quoteName(name); }

} // namespace

QString viewName(int classId)
{
    return QStringLiteral("vItemClass%1").arg(classId);
}

void drop(db::Connection& connection, int classId)
{
    connection.execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(q(viewName(classId))));
}

void refresh(db::Connection& connection, const ItemClass& itemClass)
{
    drop(connection, itemClass.id);
    connection.execute(QStringLiteral("DELETE FROM tblViewDesc WHERE ftypeid = ?"), {ListTypeOffset + itemClass.id});
    // A lookup class, or one without a table, ends here: the old view and descriptions are already
    // gone and nothing replaces them.
    if (itemClass.isLookup() || !connection.tableExists(itemClass.table))
        return;
    QStringList columns{QStringLiteral("x.fitemid")};
    const auto describe = [&](const QString& field, const QString& caption) {
        connection.execute(QStringLiteral("INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc, fFieldType) VALUES (?, ?, ?, 0)"),
                           {ListTypeOffset + itemClass.id, field, caption});
    };
    // Only fields whose column the table has reach the view.
    for (const ClassField& field : ClassField::ofClass(connection, itemClass)) {
        columns << QStringLiteral("x.") + q(field.fieldName);
        if (field.isLinked()) {
            const QString name = field.fieldName + QStringLiteral("Name");
            // The subquery yields an empty name for a link of 0 or to a missing entry, and the
            // item keeps its row.
            columns << QStringLiteral("ifnull((SELECT fname FROM %1 WHERE fitemid = x.%2), '') AS %3")
                           .arg(field.kind() == ClassField::Kind::Lookup ? QStringLiteral("tblSubType") : QStringLiteral("tblItem"),
                                q(field.fieldName), q(name));
            // The id column stays in the view, but the caption goes to the name column.
            describe(name, field.caption);
        } else {
            describe(field.fieldName, field.caption);
        }
    }
    columns << QStringLiteral("ifnull(p.fname, '') AS fParentIdName") << QStringLiteral("ifnull(t.fislock, 0) AS fislock");
    describe(QStringLiteral("fParentIdName"), QStringLiteral("所属分类"));
    // Both joins are outer joins, so an item at the top level, which has no parent row, still
    // appears.
    connection.execute(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3 AS x LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid "
                                      "LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid")
                           .arg(q(viewName(itemClass.id)), columns.join(QLatin1String(", ")), q(itemClass.table)));
    connection.execute(QStringLiteral("UPDATE tblItemClass SET fviewname = ? WHERE fitemclassid = ?"),
                       {viewName(itemClass.id), itemClass.id});
}

} // namespace basedata::classview
