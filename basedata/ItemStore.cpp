/*
 * Reads, saves, removes and locks the items of one class, whose data lie in two tables: tblItem
 * holds the tree, code, name and lock flag, and the class table holds the remaining fields. Reads
 * that return records go through selectSql and fromRow, which share column aliases built from
 * positions in m_fields. save checks the record, turns its texts into column values with
 * FieldRules, and then writes the tree row before the class row. Each write is handed to SetWrites
 * both as SQL and as a BasicDataCalls call, and the two forms have to stay in step.
 */
#include "basedata/ItemStore.h"

#include "basedata/BasicDataCalls.h"
#include "basedata/GoodsBarcode.h"
#include "basedata/ItemUsage.h"
#include "basedata/MaxNum.h"
#include "basedata/Refusal.h"
#include "common/SetWrites.h"
#include "platform/db/IdMatch.h"
#include "platform/db/LikePattern.h"

#include <QLocale>

namespace basedata {

namespace {

// Lists run by code; the id keeps equal codes (of different case, say) in a fixed order.
const QString listOrder = QStringLiteral("t.fnumber, t.fitemid");

QString q(const QString& name) { return db::Connection::quoteName(name); }

// How a stored value reads in the editor: no "0" for an empty link, no placeholder date, and
// a number written out in full ("1e+06" would not be taken back).
QString shownValue(const ClassField& field, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    // An id of 0 means no linked entry, so the editor gets an empty text, which FieldRules turns
    // back into 0 on saving.
    if (field.isLinked() && stored.toLongLong() == 0)
        return {};
    // Testing the start of the text also catches a placeholder stored with a time after the date.
    if (field.kind() == ClassField::Kind::Date && text.startsWith(QLatin1String(FieldRules::EmptyDate)))
        return {};
    if (field.kind() == ClassField::Kind::Number && stored.typeId() == QMetaType::Double)
        return QString::number(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
    return text;
}

bool carriesBarcode(const ItemClass& itemClass)
{
    return itemClass.id == ItemClass::Goods && GoodsBarcode::carried();
}

QList<ClassField> fieldsOf(db::Connection& connection, const ItemClass& itemClass)
{
    QList<ClassField> fields = ClassField::ofClass(connection, itemClass);
    // An empty field list makes selectSql leave out the class table. Adding the barcode alone
    // would bring that join back.
    if (carriesBarcode(itemClass) && !fields.isEmpty())
        fields << GoodsBarcode::field();
    return fields;
}

} // namespace

// The parameter is moved into m_class, so the later members are built from m_class, which must be
// declared before them. Fields and the barcode option are read once here; a store made earlier
// does not notice later changes to them.
ItemStore::ItemStore(db::Connection& connection, ItemClass itemClass)
    : m_db(connection), m_class(std::move(itemClass)), m_fields(fieldsOf(connection, m_class)),
      m_rules(connection, m_class), m_barcodes(carriesBarcode(m_class))
{
}

// The caption from the dictionary is preferred, so that messages name the box as the operator sees
// it; the fixed word serves a class without one.
QString ItemStore::codeCaption() const
{
    for (const ClassField& field : m_fields)
        if (field.fieldName.compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0 && !field.caption.isEmpty())
            return field.caption;
    return QStringLiteral("代码");
}

QString ItemStore::nameCaption() const
{
    for (const ClassField& field : m_fields)
        if (field.fieldName.compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0 && !field.caption.isEmpty())
            return field.caption;
    return QStringLiteral("名称");
}

QString ItemStore::selectSql() const
{
    QString columns = QStringLiteral("t.fitemid, t.fparentid, t.fisdetail, ifnull(t.fislock, 0) AS fislock, "
                                     "t.fnumber, t.fname");
    QString from = QStringLiteral(" FROM tblItem AS t");
    if (!m_fields.isEmpty()) {
        // The outer join keeps categories in the result, since save writes no class row for them.
        from += QStringLiteral(" LEFT JOIN %1 AS x ON x.fitemid = t.fitemid").arg(q(m_class.table));
        for (int i = 0; i < m_fields.size(); ++i) {
            const ClassField& field = m_fields.at(i);
            // Code and name are already selected from tblItem, so the class table's copies are not
            // read.
            if (field.isCodeOrName())
                continue;
            // The alias carries the field's position: a linked field at position 3 gives v3 for
            // its id and n3 for its entry's name. fromRow asks for the same aliases, so both loops
            // must number the fields alike.
            columns += QStringLiteral(", x.%1 AS v%2").arg(q(field.fieldName)).arg(i);
            if (field.isLinked()) {
                const QString linked = field.kind() == ClassField::Kind::Item ? QStringLiteral("tblItem")
                                                                              : QStringLiteral("tblSubType");
                columns += QStringLiteral(", (SELECT fname FROM %1 WHERE fitemid = x.%2) AS n%3")
                               .arg(linked, q(field.fieldName)).arg(i);
            }
        }
    }
    return QStringLiteral("SELECT ") + columns + from;
}

// Expects a row of selectSql, as it reads by that statement's aliases.
ItemRecord ItemStore::fromRow(const db::Recordset& rs) const
{
    ItemRecord record;
    record.id = rs.integer(QStringLiteral("fitemid"));
    record.parentId = rs.integer(QStringLiteral("fparentid"));
    record.detail = rs.integer(QStringLiteral("fisdetail")) != 0;
    record.locked = rs.integer(QStringLiteral("fislock")) != 0;
    record.number = rs.text(QStringLiteral("fnumber"));
    record.name = rs.text(QStringLiteral("fname"));
    for (int i = 0; i < m_fields.size(); ++i) {
        const ClassField& field = m_fields.at(i);
        if (field.isCodeOrName())
            continue;
        record.setValue(field.fieldName, shownValue(field, rs.value(QStringLiteral("v%1").arg(i))));
        // A linked field gets an entry here even when the name is empty, so shown never falls back
        // to the bare id.
        if (field.isLinked())
            record.linkedNames.insert(field.fieldName.toLower(), rs.text(QStringLiteral("n%1").arg(i)));
    }
    return record;
}

// The class id is bound first because its placeholder stands before those in `where`, which must
// be empty or begin with AND.
QList<ItemRecord> ItemStore::readAll(const QString& where, const QVariantList& params, const QString& order)
{
    return readWhere(QStringLiteral("t.fitemclassid = ? ") + where, QVariantList{m_class.id} + params, order);
}

// Condition and order become part of the statement as they are, so values belong in `params`, in
// the order of their placeholders.
QList<ItemRecord> ItemStore::readWhere(const QString& condition, const QVariantList& params, const QString& order)
{
    db::Recordset rs = m_db.query(selectSql() + QStringLiteral(" WHERE ") + condition + QStringLiteral(" ORDER BY ") + order,
                                  params);
    QList<ItemRecord> records;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        records << fromRow(rs);
    return records;
}

// Sorting by depth first puts each parent ahead of its children. The plus sign before the column
// keeps SQLite from using an index on it.
QList<ItemRecord> ItemStore::categories()
{
    // One pass over the table: the class's index would lead to every item of a long class in
    // turn to find its few categories.
    return readWhere(QStringLiteral("+t.fitemclassid = ? AND t.fisdetail = 0"), {m_class.id},
                     QStringLiteral("t.fdepth, t.fnumber, t.fitemid"));
}

// Values are appended in the order in which their placeholders join the text. Callers must already
// have bound, or put in front, whatever comes before this part.
QString ItemStore::filterWhere(const Filter& filter, QVariantList& params) const
{
    QString where = QStringLiteral("AND t.fisdetail = 1");
    // An item's path begins with its category's path, so this takes in every level below. Category
    // 5 with path ".5." matches ".5.12." but not ".51.", thanks to the closing dot.
    if (filter.categoryId != 0) {
        where += QStringLiteral(" AND t.fNBNumber LIKE (SELECT fNBNumber FROM tblItem WHERE fitemid = ?) || '%'");
        params << filter.categoryId;
    }
    if (!filter.text.trimmed().isEmpty()) {
        // Any field other than the name, an unset one included, searches by code.
        const bool byName = filter.seekField.compare(QLatin1String("fName"), Qt::CaseInsensitive) == 0;
        const QString match = (byName ? QStringLiteral("t.fname LIKE ?") : QStringLiteral("t.fnumber LIKE ?")) + db::LikePattern::escape();
        params << db::LikePattern::containing(filter.text.trimmed());
        // A scanned barcode finds its goods item whichever way the list is searched.
        if (m_barcodes) {
            where += QStringLiteral(" AND (%1 OR t.fitemid IN (SELECT fitemid FROM icitem WHERE fbarcode = ?))").arg(match);
            // The same text is bound a second time, for the barcode, which must match as a whole,
            // while code or name need only contain it. The brackets around the OR keep the other
            // conditions in force for both.
            params << filter.text.trimmed();
        } else {
            where += QStringLiteral(" AND ") + match;
        }
    }
    // A NULL lock flag counts as unlocked, as it does in selectSql.
    if (!filter.withLocked)
        where += QStringLiteral(" AND ifnull(t.fislock, 0) = 0");
    return where;
}

QList<ItemRecord> ItemStore::items(const Filter& filter)
{
    QVariantList params;
    const QString where = filterWhere(filter, params);
    return readAll(where, params, listOrder);
}

// Uses the same filter and order as items but reads ids alone, without the class table, which
// keeps a long list cheap to open. itemsWithIds fetches the records later.
QList<qint64> ItemStore::itemIds(const Filter& filter)
{
    QVariantList params{m_class.id};
    const QString where = filterWhere(filter, params);
    QList<qint64> ids;
    m_db.forEachRow(QStringLiteral("SELECT t.fitemid FROM tblItem AS t WHERE t.fitemclassid = ? ") + where
                        + QStringLiteral(" ORDER BY ") + listOrder,
                    params, [&ids](const db::RowView& row) { ids << row.integer(0); });
    return ids;
}

// Ids that no longer exist, or that belong to another class, are missing from the result. It has
// no order, so callers go by their own id list.
QHash<qint64, ItemRecord> ItemStore::itemsWithIds(const QList<qint64>& ids)
{
    // Found by id: the class's own index would run through the whole class for every page.
    QHash<qint64, ItemRecord> found;
    const db::IdMatch match = db::matchAny(m_db, ids);
    // The plus sign keeps the class condition as a filter but bars its index. The match's value is
    // bound before the class id because its placeholder comes first.
    for (ItemRecord& record : readWhere(QStringLiteral("t.fitemid %1 AND +t.fitemclassid = ?").arg(match.condition),
                                        {match.value, m_class.id}, QStringLiteral("t.fitemid")))
        found.insert(record.id, std::move(record));
    return found;
}

// Finds categories as well as items, locked or not, but an id of another class gives nullopt.
std::optional<ItemRecord> ItemStore::load(qint64 id)
{
    const QList<ItemRecord> found = readAll(QStringLiteral("AND t.fitemid = ?"), {id}, QStringLiteral("t.fitemid"));
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Works on a copy, so the caller's record keeps its spaces. Trimming comes before the tests, so a
// code of blanks alone counts as empty.
ItemRecord ItemStore::checked(const ItemRecord& record) const
{
    ItemRecord clean = record;
    clean.number = record.number.trimmed();
    clean.name = record.name.trimmed();
    if (clean.number.isEmpty())
        throw Refusal(QStringLiteral("%1不能为空！").arg(codeCaption()), QStringLiteral("fnumber"));
    if (clean.name.isEmpty())
        throw Refusal(QStringLiteral("%1不能为空！").arg(nameCaption()), QStringLiteral("fname"));
    return clean;
}

QList<FieldRules::ColumnValue> ItemStore::classValues(const ItemRecord& record)
{
    // Code and name are stored in the class table as well as in tblItem, so both are rewritten on
    // each save.
    QList<FieldRules::ColumnValue> values{{QStringLiteral("fnumber"), record.number},
                                          {QStringLiteral("fname"), record.name}};
    for (const ClassField& field : m_fields) {
        if (field.isCodeOrName())
            continue;
        const QString text = record.value(field.fieldName).trimmed();
        // For a required link, "0" is as good as empty. This test has to come before the field
        // rules, which would accept either and store 0.
        if (field.required && (text.isEmpty() || (field.isLinked() && text.toLongLong() == 0)))
            throw Refusal(QStringLiteral("%1不能为空！").arg(field.caption), field.fieldName);
        // The rules may give no column, or two for a good's unit, so the list need not match the
        // fields one for one.
        values << m_rules.values(field, text);
    }
    return values;
}

// A new record has id 0, so no stored row is left out of the search; an existing one must not
// clash with itself. Categories and items of a class share one set of codes.
void ItemStore::checkNumberFree(const ItemRecord& record)
{
    // The code column compares without regard to case of itself (citext on a server), as the
    // class's index on it does: a COLLATE of the query's own would pass the index by on a server.
    const QVariant taken = m_db.scalar(
        QStringLiteral("SELECT 1 FROM tblItem WHERE fitemclassid = ? AND fnumber = ? AND fitemid <> ?"),
        {m_class.id, record.number, record.id});
    if (taken.isValid())
        throw Refusal(QStringLiteral("%1“%2”已经存在！").arg(codeCaption(), record.number), QStringLiteral("fnumber"));
}

// Path and depth are worked out from the parent. Item 12 under category 5, whose path is ".5." and
// depth 1, gets ".5.12." and depth 2; at the top level it gets ".12." and depth 1. The record must
// have its id by now, because the path ends with it.
void ItemStore::writeTreeRow(const ItemRecord& record, bool isNew)
{
    QString path = QStringLiteral(".");
    int depth = 1;
    if (record.parentId != 0) {
        // The parent must be a category of the same class. One without a stored path is treated as
        // standing at the top, with a path made of its own id.
        const db::Recordset parent = m_db.query(
            QStringLiteral("SELECT ifnull(fNBNumber, '.' || fitemid || '.') AS path, fdepth FROM tblItem "
                           "WHERE fitemid = ? AND fitemclassid = ? AND fisdetail = 0"),
            {record.parentId, m_class.id});
        if (parent.eof())
            throw Refusal(QStringLiteral("所属分类不存在！"), QStringLiteral("fparentid"));
        path = parent.text(QStringLiteral("path"));
        depth = int(parent.integer(QStringLiteral("fdepth"))) + 1;
    }
    // The id stands last because it fills the UPDATE's WHERE; in the INSERT it is the sixth
    // column, followed by class and detail flag. Changing this order means changing both
    // statements.
    const QVariantList values{record.number, record.name, record.parentId, depth,
                              QString(path + QString::number(record.id) + QLatin1Char('.')), record.id};
    if (isNew) {
        m_db.execute(QStringLiteral("INSERT INTO tblItem (fnumber, fname, fparentid, fdepth, fNBNumber, fitemid, "
                                    "fitemclassid, fisdetail, fislock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                     values + QVariantList{QVariant(m_class.id), QVariant(record.detail ? 1 : 0)});
    } else {
        // The detail flag and the lock flag are not written, so saving an item leaves it locked if
        // it was.
        m_db.execute(QStringLiteral("UPDATE tblItem SET fnumber = ?, fname = ?, fparentid = ?, fdepth = ?, "
                                    "fNBNumber = ? WHERE fitemid = ?"),
                     values);
    }
}

// The list always begins with code and name when it comes from classValues, so neither statement
// is built without columns.
void ItemStore::writeClassRow(qint64 id, const QList<FieldRules::ColumnValue>& values)
{
    QStringList columns;
    QVariantList params;
    for (const FieldRules::ColumnValue& value : values) {
        columns << q(value.column);
        params << value.value;
    }
    const QString table = q(m_class.table);
    // Whether the row exists decides the statement, not whether the item is new, so an item
    // lacking its class row gets one on its next save.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE fitemid = ?").arg(table), {id}).isValid()) {
        // Joining columns a and b gives "a = ?, b = ?", as the format adds the last marker. The id
        // is bound last here and first in the INSERT.
        m_db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE fitemid = ?")
                         .arg(table, columns.join(QLatin1String(" = ?, "))),
                     params + QVariantList{id});
    } else {
        // Two columns give ", ?, ?", which follows the id's own marker.
        const QString marks = QStringLiteral(", ?").repeated(columns.size());
        m_db.execute(QStringLiteral("INSERT INTO %1 (fitemid, %2) VALUES (?%3)")
                         .arg(table, columns.join(QLatin1String(", ")), marks),
                     QVariantList{id} + params);
    }
}

qint64 ItemStore::save(const ItemRecord& input)
{
    if (!m_db.tableExists(m_class.table))
        throw Refusal(QStringLiteral("项目类别“%1”的数据表不存在！").arg(m_class.name));
    ItemRecord record = checked(input);
    const bool isNew = record.id == 0;
    if (!isNew) {
        // Loading through the class also refuses an id that belongs to another class.
        const std::optional<ItemRecord> stored = load(record.id);
        if (!stored)
            throw Refusal(QStringLiteral("该项目已不存在！"));
        // The stored kind wins over the input, so a save can't turn a category into an item or the
        // reverse.
        record.detail = stored->detail;
        // A category keeps its place: moving it would have to move its whole subtree.
        if (!record.detail)
            record.parentId = stored->parentId;
    }
    // The field rules run before the transaction begins, so a refused text stops the save before
    // anything is written. A category has no class row and therefore no values.
    const QList<FieldRules::ColumnValue> values = record.detail ? classValues(record) : QList<FieldRules::ColumnValue>();
    db::Transaction transaction(m_db);
    // Both uniqueness checks run inside the transaction that does the writing.
    checkNumberFree(record);
    // The check also runs for categories and with the barcode option off. The barcode is then
    // passed as empty, which leaves just the test of the code against other items' barcodes.
    if (m_class.id == ItemClass::Goods)
        GoodsBarcode::checkFree(m_db, record.number,
                                m_barcodes && record.detail ? record.value(QString::fromLatin1(GoodsBarcode::Column)).trimmed() : QString(),
                                record.id);
    // The new id must be set before writeTreeRow, which puts it into the path. The lambda holds
    // `record` by reference, so the id reaches the return below.
    const auto programSql = [&] {
        if (isNew)
            record.id = MaxNum::next(m_db, QStringLiteral("tblItem"));
        writeTreeRow(record, isNew);
        if (record.detail)
            writeClassRow(record.id, values);
    };
    // The arguments are evaluated before send starts, so the call for a new item carries id 0. Its
    // answer supplies the real id through the last lambda, as MaxNum does for the SQL form.
    SetWrites::of(m_db).send(
        m_db, {programSql,
               {BasicDataCalls::saveItem(m_class.id, record.id, record.parentId, record.detail, record.number, record.name, values)},
               [&record](const QList<db::Recordset>& answers) { record.id = BasicDataCalls::idOf(answers); }});
    transaction.commit();
    return record.id;
}

void ItemStore::remove(qint64 id)
{
    const std::optional<ItemRecord> record = load(id);
    if (!record)
        throw Refusal(QStringLiteral("该项目已不存在！"));
    // This looks for direct children, which is enough: a deeper item has a parent in between.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM tblItem WHERE fparentid = ? LIMIT 1"), {id}).isValid())
        throw Refusal(QStringLiteral("分类“%1”下还有项目，不能删除！").arg(record->name));
    // usedBy returns text naming what uses the item, and the message shows it; an empty text means
    // that nothing was found.
    const QString user = ItemUsage(m_db).usedBy(m_class, id);
    if (!user.isEmpty())
        throw Refusal(QStringLiteral("“%1”已被%2使用，不能删除！").arg(record->name, user));
    const auto programSql = [&] {
        // A category may belong to a class whose table is missing, and can still be removed. Where
        // the table exists, a category has no row in it and this deletes nothing.
        if (m_db.tableExists(m_class.table))
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE fitemid = ?").arg(q(m_class.table)), {id});
        m_db.execute(QStringLiteral("DELETE FROM tblItem WHERE fitemid = ?"), {id});
        // A pick-list row of a deleted good would enter nothing into a bill.
        if (m_class.id == ItemClass::Goods)
            m_db.execute(QStringLiteral("DELETE FROM tblItemInput WHERE fitemid = ?"), {id});
    };
    SetWrites::of(m_db).send(m_db, {programSql, {BasicDataCalls::removeItem(m_class.id, id)}});
}

void ItemStore::setLocked(const QList<qint64>& ids, bool locked)
{
    const auto programSql = [&] {
        // The class id in the condition leaves items of other classes untouched, even if their ids
        // are in the list. Categories are not excluded, and an id that does not exist changes
        // nothing.
        for (qint64 id : ids)
            m_db.execute(QStringLiteral("UPDATE tblItem SET fislock = ? WHERE fitemid = ? AND fitemclassid = ?"),
                         {locked ? 1 : 0, id, m_class.id});
    };
    SetWrites::of(m_db).send(m_db, {programSql, {BasicDataCalls::lockItems(m_class.id, ids, locked)}});
}

} // namespace basedata
