/*
 * Stores a bill kind's designed layout: head fields and entry columns become rows of two tables,
 * and fields newly made in the designer become real columns of the bill tables.
 * saveDesignerLayout() drives the steps inside one structure change, deleting the kind's old rows,
 * inserting the new ones, adding the columns and then rebuilding the view that depends on both. A
 * db::DbError thrown by a helper leaves through that change, so a name rejected late also undoes
 * the rows inserted before it.
 */
#include "modules/setup/LayoutSave.h"

#include "billframe/store/BillLayout.h"
#include "common/BillKindView.h"
#include "modules/setup/DesignerLayout.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StructureChange.h"
#include "platform/db/server/ServerRoles.h"

#include <QRegularExpression>

namespace {

// Blank text counts as missing, so " " with fallback "0" gives "0", while " 2 " gives "2".
QString orDefault(const QString& value, const char* fallback)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
}

void insertFields(db::Connection& c, int kind, const DesignerLayout& layout)
{
    for (const DesignerField& f : layout.fields) {
        // The values follow the column list by position. Blank flags are stored as "0", except
        // visibility, where blank means "1"; a blank tab index becomes 0.
        c.execute(QStringLiteral(
            "INSERT INTO tblBillInfo (fcaption, ffieldname, fCanNull, fFieldType, fitemclassid, fleft, ftop,"
            " fwidth, ftabindex, findex, ftypeid, fsystemtype, fisinsert, fisvisible)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {f.caption.trimmed(), f.fieldName.trimmed(), orDefault(f.canNull, "0"), orDefault(f.linkKind, "0"),
             orDefault(f.classId, "0"), f.left, f.top, f.width, f.tabIndex.trimmed().toInt(), f.index, kind,
             orDefault(f.systemType, "0"), orDefault(f.isInsert, "0"), orDefault(f.isVisible, "1")});
    }
}

void insertColumns(db::Connection& c, int kind, const DesignerLayout& layout)
{
    // The position in the list decides the column number, which starts at 1, so the first column
    // gets fCol 1. Its width comes from the separate widths list at the same index, and value()
    // yields a default where that list is shorter.
    for (int j = 0; j < layout.columns.size(); ++j) {
        const DesignerColumn& col = layout.columns.at(j);
        c.execute(QStringLiteral(
            "INSERT INTO tblBillInfoEntry (fcaption, fFieldName, fType, fFieldType, fCol, fIsRed, fColId, fIsSum,"
            " fCanNull, fNumberDec, fIsLock, fWidth, fIsMultiRows, fFormula, fSystemType, fSystemTypeId, fIsInsert,"
            " fIsVisible, ftypeid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {col.caption, col.fieldName, col.dataType, orDefault(col.linkKind, "0"), j + 1, orDefault(col.isRed, "0"),
             orDefault(col.classId, "0"), orDefault(col.isSum, "0"), orDefault(col.canNull, "0"),
             orDefault(col.decimals, "0"), orDefault(col.isLock, "0"), layout.widths.value(j), orDefault(col.multiLine, "0"),
             col.formula, orDefault(col.systemType, "0"), orDefault(col.role, "0"), col.isInsert, col.isVisible, kind});
    }
}

bool isLinked(const QString& linkKind)
{
    const QString k = linkKind.trimmed();
    return k == QLatin1String("1") || k == QLatin1String("2");
}

// Float and percentage values keep their fractions; linked values are item ids.
QString columnSqlType(const DesignerColumn& col)
{
    // The link is tested before the data type and overrides it: link kind "2" with data type 4
    // gives INTEGER, while the same type unlinked gives REAL.
    if (isLinked(col.linkKind))
        return QStringLiteral("INTEGER");
    // Text that is blank or not a number converts to 0 and so ends in the VARCHAR default.
    switch (col.dataType.trimmed().toInt()) {
    case 1: return QStringLiteral("INTEGER");
    case 2: case 4: case 7: return QStringLiteral("REAL");
    case 6: return QStringLiteral("DATETIME");
    default: return QStringLiteral("VARCHAR(200)");
    }
}

// Only names the designer made itself reach the ALTER statements.
QString checkedUserName(const QString& name, const QString& prefix, const QString& letter)
{
    const QString trimmed = name.trimmed();
    // The whole name must be prefix, letter and at least one digit: with prefix fMainSelfA and
    // letter B, fMainSelfAB12 passes, but fMainSelfA12 and fMainSelfAB do not. Both parts are
    // escaped, so they match literally.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(prefix + letter) + QStringLiteral("[0-9]+$"));
    // The letter is checked as well, since it is part of the pattern: it must be exactly one ASCII
    // letter.
    if (letter.size() != 1 || !letter.at(0).isLetter() || letter.at(0).unicode() > 127 || !pattern.match(trimmed).hasMatch())
        throw db::DbError(QStringLiteral("新增字段名“%1”不是设计器生成的名称，不能加入单据表").arg(trimmed));
    return trimmed;
}

void addColumn(db::Connection& c, const QString& table, const QString& name, const QString& type)
{
    // A column already there is left as it is; its type is not compared with the one asked for.
    if (c.columnExists(table, name))
        return;
    c.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(db::Connection::quoteName(table), db::Connection::quoteName(name), type));
}

void addUserColumns(db::Connection& c, const LayoutSaveRequest& r)
{
    const DesignerLayout& layout = *r.layout;
    for (const DesignerField& f : layout.fields) {
        // Only head fields numbered above the last one loaded are new; the others have their
        // column already.
        if (f.index <= layout.lastLoadedHeaderNumber)
            continue;
        const QString name = checkedUserName(f.fieldName, QStringLiteral("fMainSelfA"), r.letter);
        // A linked head field holds an item id, hence INTEGER; head fields have no data type
        // choice here, so the rest are text.
        addColumn(c, QStringLiteral("icstockbill"), name,
                  isLinked(f.linkKind) ? QStringLiteral("INTEGER") : QStringLiteral("VARCHAR(200)"));
    }
    for (const DesignerColumn& col : layout.columns) {
        // 0 marks a column that was not created in this session of the designer, so it needs no
        // ALTER.
        if (col.newNumber == 0)
            continue;
        const QString name = checkedUserName(col.fieldName, QStringLiteral("fEntrySelfB"), r.letter);
        addColumn(c, QStringLiteral("icstockbillentry"), name, columnSqlType(col));
    }
}

} // namespace

int firstFieldWithoutCaption(const DesignerLayout& layout)
{
    for (int i = 0; i < layout.fields.size(); ++i)
        if (layout.fields.at(i).caption.trimmed().isEmpty())
            return i;
    return -1;
}

// `r.layout` must point to a layout that outlives the call; it is dereferenced without a check,
// and its default is null.
void saveDesignerLayout(db::Connection& c, const LayoutSaveRequest& r)
{
    // The kind's view is made anew, which on a server only the owner of the set's database may.
    const QString command = QStringLiteral("保存单据格式");
    // An empty answer means the user may go on; otherwise the text becomes the error before the
    // structure change has begun.
    if (const QString refused = db::ServerRoles::ownerRefusal(c, command); !refused.isEmpty())
        throw db::DbError(refused);
    db::StructureChange::run(c, command, [&] {
        // Must come before the deletes, while the kind's old rows are still in place.
        BillLayout::keepStartingWidths(c, r.kind);
        c.execute(QStringLiteral("DELETE FROM tblBillInfo WHERE ftypeid = ?"), {r.kind});
        c.execute(QStringLiteral("DELETE FROM tblBillInfoEntry WHERE ftypeid = ?"), {r.kind});
        insertFields(c, r.kind, *r.layout);
        insertColumns(c, r.kind, *r.layout);
        addUserColumns(c, r);
        // The view and its captions are built from the rows just written and the new columns.
        billview::recreateBillKindView(c, r.kind);
    });
}
