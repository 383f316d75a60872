/*
 * Creates, renames and removes classes and their fields, keeping the class list, the field
 * dictionary, the class tables and the views in step. Most changes go through structureChange(),
 * which settles ownership and then has StructureChange::run carry out the work; renameClass()
 * changes one row and uses a plain transaction. Inside the work the checks come before the writes
 * and throw Refusal, whose text is meant for the operator. addField() and removeField() treat the
 * goods class apart, because its table has spare columns instead of growing new ones.
 */
#include "basedata/ClassSetup.h"

#include "basedata/ClassView.h"
#include "basedata/Refusal.h"
#include "platform/db/StructureChange.h"
#include "platform/db/server/ServerRoles.h"

namespace basedata {

namespace {

// Tables and columns made here are named by these prefixes plus a number. removeClass() and
// isCustomField() recognise them by the same prefixes, so changing one would cut off the tables or
// columns already made.
const QString userTablePrefix = QStringLiteral("tblUserItem");
const QString userColumnPrefix = QStringLiteral("fSelf");

// The goods table keeps a fixed set of spare columns per kind (the bill layouts map them).
QStringList goodsSpareColumns(ClassField::Kind kind)
{
    // Lookup has no spare column, so freeColumn() refuses a lookup field on the goods class.
    // isCustomField() reads the same lists, so a column added here also becomes one that
    // removeField() will clear.
    switch (kind) {
    case ClassField::Kind::Text: return {QStringLiteral("fA"), QStringLiteral("fB"), QStringLiteral("fC")};
    case ClassField::Kind::Number: return {QStringLiteral("fD"), QStringLiteral("fE")};
    case ClassField::Kind::Date: return {QStringLiteral("fF"), QStringLiteral("fG")};
    case ClassField::Kind::Item: return {QStringLiteral("fH")};
    case ClassField::Kind::Lookup: break;
    }
    return {};
}

// ClassField::kind() reads these codes back. Item and Lookup are stored as "10" like Text, and it
// is the item type code that tells them apart.
QString fieldTypeCode(ClassField::Kind kind)
{
    switch (kind) {
    case ClassField::Kind::Number: return QStringLiteral("13");
    case ClassField::Kind::Date: return QStringLiteral("0");
    default: return QStringLiteral("10");
    }
}

QString itemTypeCode(ClassField::Kind kind)
{
    switch (kind) {
    case ClassField::Kind::Item: return QStringLiteral("0");
    case ClassField::Kind::Lookup: return QStringLiteral("1");
    default: return QString(QLatin1String(""));
    }
}

QString columnType(ClassField::Kind kind)
{
    // A link column gets a default of 0, so rows that exist when the column is added read as 0,
    // while in columns of the other kinds they read as NULL. Dates are kept as text.
    switch (kind) {
    case ClassField::Kind::Number: return QStringLiteral("REAL");
    case ClassField::Kind::Item:
    case ClassField::Kind::Lookup: return QStringLiteral("INTEGER DEFAULT 0");
    default: return QStringLiteral("TEXT");
    }
}

// Table and column names cannot be bound as parameters, so they are quoted into the SQL text
// through this.
QString q(const QString& name) { return db::Connection::quoteName(name); }

} // namespace

// removeField() relies on this to protect preset fields. For the goods class only the spare
// columns count, so "fA" is custom and "fname" is not; for other classes it is the prefix, as in
// "fSelf3".
bool ClassSetup::isCustomField(const ItemClass& itemClass, const QString& fieldName)
{
    if (itemClass.id == ItemClass::Goods) {
        for (ClassField::Kind kind : {ClassField::Kind::Text, ClassField::Kind::Number, ClassField::Kind::Date,
                                      ClassField::Kind::Item})
            if (goodsSpareColumns(kind).contains(fieldName, Qt::CaseInsensitive))
                return true;
        return false;
    }
    return fieldName.startsWith(userColumnPrefix, Qt::CaseInsensitive);
}

void ClassSetup::needOwner(const QString& command)
{
    // On a server a class's table, columns and view belong to the owner of the set's database.
    if (const QString refused = db::ServerRoles::ownerRefusal(m_db, command); !refused.isEmpty())
        throw Refusal(refused);
}

void ClassSetup::structureChange(const QString& command, const std::function<void()>& work)
{
    // Ownership is settled before the run starts, so an operator who is refused here has changed
    // nothing.
    needOwner(command);
    db::StructureChange::run(m_db, command, work);
}

// Gives the class as stored now, or throws when it is gone or preset. The field methods load the
// class themselves instead, because preset classes can take extra fields too.
ItemClass ClassSetup::userClass(int classId)
{
    const std::optional<ItemClass> found = ItemClass::load(m_db, classId);
    if (!found)
        throw Refusal(QStringLiteral("该类别已不存在！"));
    if (found->isBuiltIn())
        throw Refusal(QStringLiteral("“%1”是系统预设的类别，不能修改或删除！").arg(found->name));
    return *found;
}

// Callers must store the returned, trimmed name, since that is the one that was checked.
// `exceptId` leaves the class itself out of the comparison, so "Cars" can be renamed to "cars"; a
// new class passes 0.
QString ClassSetup::checkedClassName(const QString& name, int exceptId)
{
    const QString clean = name.trimmed();
    if (clean.isEmpty())
        throw Refusal(QStringLiteral("类别名称不能为空！"));
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM tblItemClass WHERE fitemname = ? COLLATE NOCASE AND fitemclassid <> ?"),
                    {clean, exceptId}).isValid())
        throw Refusal(QStringLiteral("类别“%1”已经存在！").arg(clean));
    return clean;
}

// Captions need to be unique only within their class, so two classes may each have a field of the
// same name. A new field passes 0 as `exceptInterId`.
QString ClassSetup::checkedCaption(int classId, const QString& caption, int exceptInterId)
{
    const QString clean = caption.trimmed();
    if (clean.isEmpty())
        throw Refusal(QStringLiteral("字段名称不能为空！"));
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM tblTableInfo WHERE fitemclassid = ? AND fname = ? COLLATE NOCASE "
                                   "AND finterid <> ?"),
                    {classId, clean, exceptInterId}).isValid())
        throw Refusal(QStringLiteral("字段“%1”已经存在！").arg(clean));
    return clean;
}

int ClassSetup::addClass(const QString& name, const QString& type)
{
    const bool lookup = type == QLatin1String("1");
    int id = 0;
    structureChange(QStringLiteral("增加类别"), [&] {
        const QString clean = checkedClassName(name, 0);
        // Ids start at FirstUserClassId even when the highest one in use is lower, and after that
        // go one above the highest. Removing the highest class can therefore bring its id back for
        // the next one, which is why removeClass() clears the rows kept under it.
        id = qMax(ItemClass::FirstUserClassId,
                  m_db.scalar(QStringLiteral("SELECT ifnull(max(fitemclassid), 0) + 1 FROM tblItemClass")).toInt());
        const QString table = lookup ? QString() : userTablePrefix + QString::number(id);
        m_db.execute(QStringLiteral("INSERT INTO tblItemClass (fitemclassid, fitemname, fitemtype, fitemtable) VALUES (?, ?, ?, ?)"),
                     {id, clean, lookup ? QStringLiteral("1") : QStringLiteral("0"), lookup ? QVariant() : QVariant(table)});
        if (!lookup) {
            m_db.execute(QStringLiteral("CREATE TABLE %1 (fitemid INTEGER PRIMARY KEY, fnumber TEXT COLLATE NOCASE, "
                                        "fname TEXT COLLATE NOCASE)").arg(q(table)));
            // Code and name take the numbers 1 and 2, so the first field added later gets 3 and
            // the column "fSelf3".
            m_db.execute(QStringLiteral("INSERT INTO tblTableInfo (fitemclassid, finterid, fname, fFieldName, fFieldType, "
                                        "fItemType, fValueItemId, fisNull, fisvisible) VALUES "
                                        "(?, 1, '代码', 'fnumber', '10', '', 0, 0, 1), "
                                        "(?, 2, '名称', 'fname', '10', '', 0, 0, 1)"),
                         {id, id});
            // The class is loaded again so that the view is built from the stored row; the insert
            // above on the same connection is what lets the result be dereferenced.
            classview::refresh(m_db, *ItemClass::load(m_db, id));
        }
    });
    return id;
}

void ClassSetup::renameClass(int classId, const QString& name)
{
    needOwner(QStringLiteral("修改类别"));
    // The class table is named after the id, not the name, so one update is enough. A Refusal from
    // either check leaves before commit().
    db::Transaction transaction(m_db);
    userClass(classId);
    m_db.execute(QStringLiteral("UPDATE tblItemClass SET fitemname = ? WHERE fitemclassid = ?"),
                 {checkedClassName(name, classId), classId});
    transaction.commit();
}

bool ClassSetup::classInUse(int classId)
{
    // Each query has exactly one parameter, the class id, and the first one to return a row
    // settles the answer. The fourth skips the class's own list setup, stored under 6000 plus its
    // id: for class 120, rows of list 6120 do not count, but another list that refers to 120 does.
    // removeClass() deletes that own setup itself.
    const QStringList uses{
        QStringLiteral("SELECT 1 FROM tblBillInfo WHERE fFieldType IN (1, 2) AND fitemclassid = ?"),
        QStringLiteral("SELECT 1 FROM tblBillInfoEntry WHERE fFieldType IN (1, 2) AND fColId = ?"),
        QStringLiteral("SELECT 1 FROM tblTableInfo WHERE trim(fItemType) IN ('0', '1') AND fValueItemId = ?"),
        QStringLiteral("SELECT 1 FROM tblFindInfoEntry2 WHERE fItemclassid = ? AND ftypeid <> 6000 + fItemclassid"),
        QStringLiteral("SELECT 1 FROM tblReportKey WHERE ftypeid IN (1, 2) AND fitemclassid = ?")};
    for (const QString& sql : uses)
        if (m_db.scalar(sql, {classId}).isValid())
            return true;
    return false;
}

void ClassSetup::removeClass(int classId)
{
    structureChange(QStringLiteral("删除类别"), [&] {
        const ItemClass itemClass = userClass(classId);
        // Lookup entries and items live in different tables, so the class's sort decides where to
        // look for what is left.
        const QString entries = itemClass.isLookup() ? QStringLiteral("SELECT 1 FROM tblSubType WHERE fitemclassid = ?")
                                                     : QStringLiteral("SELECT 1 FROM tblItem WHERE fitemclassid = ?");
        if (m_db.scalar(entries, {classId}).isValid())
            throw Refusal(QStringLiteral("类别“%1”下还有项目，不能删除！").arg(itemClass.name));
        if (classInUse(classId))
            throw Refusal(QStringLiteral("类别“%1”已被单据、报表或其它基础资料使用，不能删除！").arg(itemClass.name));
        m_db.execute(QStringLiteral("DELETE FROM tblTableInfo WHERE fitemclassid = ?"), {classId});
        // The view goes before the table it reads, which is dropped at the end.
        classview::drop(m_db, classId);
        // The class's own list setup goes with it.
        for (const QString& table : {QStringLiteral("tblViewDesc"), QStringLiteral("tblFindInfoEntry"),
                                     QStringLiteral("tblFindInfoEntry2")})
            if (m_db.tableExists(table))
                m_db.execute(QStringLiteral("DELETE FROM %1 WHERE ftypeid = ?").arg(table), {6000 + classId});
        // itemClass was loaded at the start, so the table name is still known after this row is
        // gone.
        m_db.execute(QStringLiteral("DELETE FROM tblItemClass WHERE fitemclassid = ?"), {classId});
        // Only a table this window made is dropped; a class may name a table others share.
        if (itemClass.table.compare(userTablePrefix + QString::number(classId), Qt::CaseInsensitive) == 0
            && m_db.tableExists(itemClass.table))
            m_db.execute(QStringLiteral("DROP TABLE %1").arg(q(itemClass.table)));
    });
}

// Chooses the column for a new field. Outside the goods class it is the prefix plus the field's
// number. The goods class takes the first spare column of the kind that its dictionary does not
// use yet: with "fD" taken, a number gets "fE", and with both taken the field is refused.
QString ClassSetup::freeColumn(const ItemClass& itemClass, ClassField::Kind kind, int interId)
{
    if (itemClass.id != ItemClass::Goods)
        return userColumnPrefix + QString::number(interId);
    const QList<ClassField> used = ClassField::ofClass(m_db, itemClass);
    for (const QString& column : goodsSpareColumns(kind)) {
        const bool taken = std::any_of(used.begin(), used.end(), [&](const ClassField& field) {
            return field.fieldName.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (!taken)
            return column;
    }
    throw Refusal(QStringLiteral("“%1”已没有这种类型的备用字段！").arg(itemClass.name));
}

int ClassSetup::addField(int classId, const QString& caption, ClassField::Kind kind, int linkedClassId, bool required)
{
    int interId = 0;
    structureChange(QStringLiteral("增加字段"), [&] {
        const std::optional<ItemClass> itemClass = ItemClass::load(m_db, classId);
        if (!itemClass || itemClass->isLookup() || !m_db.tableExists(itemClass->table))
            throw Refusal(QStringLiteral("只有核算项目类别可以增加字段！"));
        const QString clean = checkedCaption(classId, caption, 0);
        // The linked class must be of the matching sort: a Lookup field needs a lookup class, an
        // Item field one that is not.
        if (kind == ClassField::Kind::Item || kind == ClassField::Kind::Lookup) {
            const std::optional<ItemClass> linked = ItemClass::load(m_db, linkedClassId);
            if (!linked || linked->isLookup() != (kind == ClassField::Kind::Lookup))
                throw Refusal(QStringLiteral("请选择字段取值的类别！"));
        } else {
            // A plain field stores 0 here, whatever class id the caller passed.
            linkedClassId = 0;
        }
        // The number of a removed last field can come round again; removeField() has dropped its
        // column or emptied the spare one by then.
        interId = m_db.scalar(QStringLiteral("SELECT ifnull(max(finterid), 0) + 1 FROM tblTableInfo "
                                             "WHERE fitemclassid = ?"), {classId}).toInt();
        const QString column = freeColumn(*itemClass, kind, interId);
        // The goods table already has its spare columns, so only a dictionary row is needed there.
        // The new column carries no NOT NULL even for a required field, because existing rows have
        // no value for it; the requirement is kept in the dictionary.
        if (itemClass->id != ItemClass::Goods)
            m_db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(q(itemClass->table), q(column), columnType(kind)));
        // fisNull says whether blank is allowed, so required is stored as 0 and optional as 1,
        // which is how ClassField::ofClass() reads it.
        m_db.execute(QStringLiteral("INSERT INTO tblTableInfo (fitemclassid, finterid, fname, fFieldName, fFieldType, "
                                    "fItemType, fValueItemId, fisNull, fisvisible) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                     {classId, interId, clean, column, fieldTypeCode(kind), itemTypeCode(kind), linkedClassId,
                      required ? 0 : 1});
        // This comes last, once both the column and its dictionary row exist.
        refreshUserView(*itemClass);
    });
    return interId;
}

void ClassSetup::renameField(int classId, int interId, const QString& caption)
{
    structureChange(QStringLiteral("修改字段"), [&] {
        const QString clean = checkedCaption(classId, caption, interId);
        // No row updated means that the field has been removed in the meantime, and the command is
        // refused.
        if (m_db.execute(QStringLiteral("UPDATE tblTableInfo SET fname = ? WHERE fitemclassid = ? AND finterid = ?"),
                         {clean, classId, interId}) == 0)
            throw Refusal(QStringLiteral("该字段已不存在！"));
        if (const std::optional<ItemClass> itemClass = ItemClass::load(m_db, classId))
            refreshUserView(*itemClass);
    });
}

void ClassSetup::removeField(int classId, int interId)
{
    structureChange(QStringLiteral("删除字段"), [&] {
        const std::optional<ItemClass> itemClass = ItemClass::load(m_db, classId);
        // The column name is read before the dictionary row is deleted, because that row is where
        // it is recorded.
        const QString column = m_db.scalar(QStringLiteral("SELECT fFieldName FROM tblTableInfo WHERE fitemclassid = ? "
                                                          "AND finterid = ?"), {classId, interId}).toString().trimmed();
        if (!itemClass || column.isEmpty())
            throw Refusal(QStringLiteral("该字段已不存在！"));
        if (!isCustomField(*itemClass, column))
            throw Refusal(QStringLiteral("系统预设的字段不能删除！"));
        m_db.execute(QStringLiteral("DELETE FROM tblTableInfo WHERE fitemclassid = ? AND finterid = ?"), {classId, interId});
        // A column cannot be dropped from under a view.
        if (!itemClass->isBuiltIn())
            classview::drop(m_db, classId);
        // A dictionary row whose table or column is missing can still be removed; there is just
        // nothing to drop or empty.
        if (m_db.tableExists(itemClass->table) && m_db.columnExists(itemClass->table, column)) {
            // The goods table keeps its spare columns; their values go with the field.
            if (itemClass->id == ItemClass::Goods)
                m_db.execute(QStringLiteral("UPDATE icitem SET %1 = NULL").arg(q(column)));
            else
                m_db.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(itemClass->table), q(column)));
        }
        // For a user's class this puts back the view dropped above, now without the field.
        refreshUserView(*itemClass);
    });
}

void ClassSetup::refreshUserView(const ItemClass& itemClass)
{
    // The classes that come with the program keep the views the account set was made with.
    if (!itemClass.isBuiltIn())
        classview::refresh(m_db, itemClass);
}

} // namespace basedata
