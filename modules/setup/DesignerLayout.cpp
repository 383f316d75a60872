/*
 * Loads the layout of one bill kind from tblBillInfo and tblBillInfoEntry into an in-memory copy,
 * which the other methods extend and reorder without touching the database. The load also sets the
 * counters from which addField() and addColumn() number what they add. The widths list runs
 * parallel to the columns, so whatever appends to one must append to the other.
 */
#include "modules/setup/DesignerLayout.h"

#include "platform/db/Connection.h"
#include "platform/ui/grid/ColumnFormula.h"

namespace {

QString textOf(const db::Recordset& rs, const char* field)
{
    return rs.text(QLatin1String(field));
}

int intOf(const db::Recordset& rs, const char* field)
{
    return int(rs.integer(QLatin1String(field)));
}

DesignerField readField(const db::Recordset& rs)
{
    DesignerField f;
    f.caption = textOf(rs, "fcaption");
    f.fieldName = textOf(rs, "ffieldname");
    // Folded to two values: a stored 1 gives "1", any other number "0".
    f.canNull = intOf(rs, "fCanNull") == 1 ? QStringLiteral("1") : QStringLiteral("0");
    f.linkKind = textOf(rs, "fFieldType");
    f.classId = textOf(rs, "fitemclassid");
    f.tabIndex = textOf(rs, "ftabindex");
    f.index = intOf(rs, "findex");
    f.systemType = textOf(rs, "fsystemtype");
    f.isInsert = textOf(rs, "fisinsert");
    f.isVisible = textOf(rs, "fisvisible");
    f.left = intOf(rs, "fleft");
    f.top = intOf(rs, "ftop");
    f.width = intOf(rs, "fwidth");
    return f;
}

DesignerColumn readColumn(const db::Recordset& rs)
{
    DesignerColumn c;
    c.caption = textOf(rs, "fcaption");
    c.fieldName = textOf(rs, "fFieldName");
    c.linkKind = textOf(rs, "fFieldType");
    c.classId = textOf(rs, "fColId");
    c.dataType = textOf(rs, "fType");
    c.decimals = textOf(rs, "fNumberDec");
    c.multiLine = textOf(rs, "fIsMultiRows");
    c.formula = textOf(rs, "fFormula");
    c.isSum = textOf(rs, "fIsSum");
    c.isRed = textOf(rs, "fIsRed");
    c.canNull = textOf(rs, "fCanNull");
    c.loadedCol = textOf(rs, "fCol");
    c.isLock = textOf(rs, "fIsLock");
    c.systemType = textOf(rs, "fSystemType");
    c.role = textOf(rs, "fSystemTypeId");
    c.isInsert = textOf(rs, "fIsInsert");
    c.isVisible = textOf(rs, "fIsVisible");
    return c;
}

} // namespace

DesignerLayout loadDesignerLayout(db::Connection& connection, int kind)
{
    DesignerLayout layout;
    db::Recordset head = connection.query(
        QStringLiteral("SELECT * FROM tblBillInfo WHERE ftypeid = ? ORDER BY findex"), {kind});
    for (; !head.eof(); head.moveNext()) {
        layout.fields << readField(head);
        // Rows come in findex order, so the last one read leaves the highest number. Without rows
        // the default 1 stays and the first added field gets 2.
        layout.lastLoadedHeaderNumber = layout.fields.last().index;
    }
    layout.nextHeaderNumber = layout.lastLoadedHeaderNumber + 1;

    db::Recordset grid = connection.query(
        QStringLiteral("SELECT * FROM tblBillInfoEntry WHERE ftypeid = ? ORDER BY fCol"), {kind});
    // Follows fCol rather than the row count: with fCol 1, 2 and 5 the next added column is number
    // 6. Without rows it is 2.
    int last = 1;
    for (; !grid.eof(); grid.moveNext()) {
        DesignerColumn column = readColumn(grid);
        last = intOf(grid, "fCol");
        // Counted from the place in the list, before the column is appended, so gaps in fCol leave
        // no gaps in the letters.
        column.letter = ui::ColumnFormula::columnLetter(int(layout.columns.size()) + 1);
        layout.columns << column;
        layout.widths << intOf(grid, "fWidth");
    }
    layout.nextColumnNumber = last + 1;
    return layout;
}

DesignerField& DesignerLayout::addField(const QString& letter)
{
    // One number serves name, index and tab index: with nextHeaderNumber 12 and letter "X" the
    // field is fMainSelfAX12, index 12, tab index 11. Raising the counter on each call keeps the
    // names apart.
    const int k = nextHeaderNumber++;
    DesignerField f;
    f.caption = QStringLiteral("自定义项目:");
    f.fieldName = QStringLiteral("fMainSelfA") + letter + QString::number(k);
    f.canNull = QStringLiteral("0");
    f.tabIndex = QString::number(k - 1);
    f.index = k;
    f.systemType = QStringLiteral("0");
    f.isInsert = QStringLiteral("1");
    f.isVisible = QStringLiteral("1");
    f.left = 200;
    f.top = 800;
    f.width = 1755;
    fields << f;
    // The reference points into the list, and a later append may move the elements, so it must not
    // be kept across another addField().
    return fields.last();
}

DesignerColumn& DesignerLayout::addColumn(const QString& letter, int width)
{
    const int n = nextColumnNumber++;
    DesignerColumn c;
    c.caption = QStringLiteral("自定义分录");
    c.fieldName = QStringLiteral("fEntrySelfB") + letter + QString::number(n);
    c.isVisible = QStringLiteral("1");
    c.isInsert = QStringLiteral("1");
    c.dataType = QStringLiteral("3");
    c.linkKind = QStringLiteral("0");
    c.newNumber = n;
    columns << c;
    widths << width;
    return columns.last();
}

void DesignerLayout::swapColumns(int a, int b)
{
    // Both positions must lie within the list. Each column takes its loaded letter along, so after
    // a swap the letters no longer follow the positions.
    columns.swapItemsAt(a, b);
}
