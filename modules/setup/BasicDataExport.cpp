/*
 * Turns one class of basic data into a sheet with a single SELECT. The field list decides
 * everything: each field gives a heading, possibly a number column, and one select expression
 * named by its position. Rows then arrive in tree order and are written either as items, from
 * those expressions, or as categories, from four fixed columns selected ahead of them. A last pass
 * over the finished sheet sets number formats and column widths, so it has to follow the last row.
 */
#include "modules/setup/BasicDataExport.h"

#include "common/stockbooks/InitialStock.h"
#include "modules/setup/ExchangeFields.h"
#include "platform/db/Connection.h"
#include "platform/sheet/SheetFigure.h"

#include <algorithm>

namespace basicexport {

namespace {

// Table and field names are run-time data and cannot be bound as parameters, so they are quoted
// before they go into the SQL text.
QString q(const QString& name) { return db::Connection::quoteName(name); }

// A value as its sheet cell holds it: a figure as every sheet writes one, never "3e+06".
QString cellText(const QVariant& value)
{
    // Tested first, since a null converted to a number would appear as 0 instead of an empty cell.
    if (value.isNull())
        return QString();
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return sheet::figureText(value.toDouble());
    return value.toString();
}

// The select expression of one sheet column for an item row, named c<col>.
QString columnSql(const ExchangeField& field, int col, bool hasTable)
{
    using Role = ExchangeField::Role;
    // The order of the tests matters. The code and name come from tblItem (a), so they are settled
    // before the test for the class's own table and are exported even without it; other plain or
    // linked fields then give NULL. The opening roles read alias d, which is joined for goods
    // only, so no other class may have fields with these roles.
    QString value;
    if (field.role == Role::CategoryFlag)
        value = QStringLiteral("''");
    else if (field.role == Role::Parent)
        value = QStringLiteral("ifnull(p.fname, '')");
    else if (field.role == Role::OpeningQty)
        value = QStringLiteral("ifnull(d.fqty, 0)");
    else if (field.role == Role::OpeningAmount)
        value = QStringLiteral("ifnull(d.famount, 0)");
    else if (field.fieldName.compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0
             || field.fieldName.compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0)
        value = QStringLiteral("a.") + q(field.fieldName);
    else if (!hasTable)
        value = QStringLiteral("NULL");
    else if (field.isLinked())
        value = QStringLiteral("(SELECT fname FROM %1 WHERE fitemid = x.%2)")
                    .arg(field.itemType == QLatin1String("1") ? QStringLiteral("tblSubType") : QStringLiteral("tblItem"),
                         q(field.fieldName));
    else
        value = QStringLiteral("x.") + q(field.fieldName);
    // The position makes each name distinct: the third field is c2, even if two fields read the
    // same column.
    return value + QStringLiteral(" AS c") + QString::number(col);
}

// The room a column leaves beside its widest text, in characters, and the most it takes.
constexpr double kWidthMargin = 2;
constexpr int kWidestColumn = 60;

// Each figure shown with the places it has, as the goods list shows it, in columns wide enough
// to show every text whole: a spreadsheet prints 99999999.99 so, not as 1E+08.
void fitToTexts(sheet::SheetTable& table)
{
    for (int col = 0; col < table.columnCount(); ++col) {
        int widest = 0;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString text = table.cell(row, col);
            widest = std::max(widest, sheet::charsOf(text));
            // Headings count towards the width but get no number format, and neither do empty
            // cells, such as the figures of a category row.
            if (row >= table.headingRows() && table.isNumberColumn(col) && !text.isEmpty())
                table.setCellFormat(row, col, sheet::placesFormat(text));
        }
        // The cap applies to the text and the margin comes on top: a widest text of 12 gives 14,
        // one of 75 gives 62.
        table.setColumnWidth(col, std::min(widest, kWidestColumn) + kWidthMargin);
    }
}

} // namespace

sheet::SheetTable build(db::Connection& connection, const basedata::ItemClass& itemClass)
{
    sheet::SheetTable table(QString::fromLatin1(SheetName));
    const QList<ExchangeField> fields = exchangefields::forExport(connection, itemClass);
    QStringList headings;
    for (const ExchangeField& field : fields)
        headings << field.caption;
    table.appendRow(headings);
    table.setHeadingRows(1);
    // Number columns must be marked before fitToTexts runs, which formats only the columns marked
    // here.
    for (int col = 0; col < fields.size(); ++col) {
        if (fields.at(col).isNumber())
            table.setNumberColumn(col);
    }
    // With no fields the select list below would end in a comma and the statement would fail; the
    // caller gets just the empty heading row.
    if (fields.isEmpty())
        return table;

    // A class may name no table, or one the set does not have; x is then neither joined nor
    // referred to.
    const bool hasTable = !itemClass.table.isEmpty() && connection.tableExists(itemClass.table);
    const bool goods = itemClass.id == basedata::ItemClass::Goods;
    QStringList columns;
    for (int col = 0; col < fields.size(); ++col)
        columns << columnSql(fields.at(col), col, hasTable);
    // These four columns have fixed places 0 to 3, so field number col is read at 4 + col. Adding
    // a column here means changing that offset.
    QString sql = QStringLiteral("SELECT a.fisdetail, a.fnumber, a.fname, ifnull(p.fname, '') AS parent, ")
        + columns.join(QLatin1String(", ")) + QStringLiteral(" FROM tblItem AS a ");
    if (hasTable)
        sql += QStringLiteral("LEFT JOIN %1 AS x ON x.fitemid = a.fitemid ").arg(q(itemClass.table));
    // A left join, so that top-level rows, which have no parent row, stay in the result with an
    // empty parent name.
    sql += QStringLiteral("LEFT JOIN tblItem AS p ON p.fitemid = a.fparentid ");
    // One row per item: the initial rows summed, the period rows of closes left out.
    if (goods)
        sql += QStringLiteral("LEFT JOIN (SELECT bal.fitemid, total(bal.fqty) AS fqty, total(bal.famount) AS famount "
                              "FROM tblStockBal AS bal WHERE %1 GROUP BY bal.fitemid) AS d ON d.fitemid = a.fitemid ")
                   .arg(InitialStock::isInitialRow(QStringLiteral("bal")));
    // fNBNumber is the path of ids down to the row, compared as text: ".5." is a prefix of
    // ".5.12." and so sorts before it, which puts a category ahead of its contents. Siblings
    // follow text order too, so ".10." comes before ".9.". A null lock flag counts as unlocked.
    sql += QStringLiteral("WHERE a.fitemclassid = ? AND ifnull(a.fislock, 0) = 0 ORDER BY a.fNBNumber, a.fdepth, a.fitemid");

    connection.forEachRow(sql, {itemClass.id}, [&](const db::RowView& row) {
        QStringList cells;
        if (row.value(0).toInt() != 0) {
            for (int col = 0; col < fields.size(); ++col) {
                cells << cellText(row.value(4 + col));
            }
        } else {
            // The row is first filled with blanks to its full width, then four cells are set by
            // position. This relies on the field list always holding the code, name, category flag
            // and parent at those indexes.
            for (int col = 0; col < fields.size(); ++col)
                cells << QString();
            cells[exchangefields::Code] = row.value(1).toString();
            cells[exchangefields::Name] = row.value(2).toString();
            cells[exchangefields::CategoryFlag] = QString::fromUtf8(exchangefields::CategoryMark);
            cells[exchangefields::Parent] = row.value(3).toString();
        }
        table.appendRow(cells);
    });
    fitToTexts(table);
    return table;
}

} // namespace basicexport
