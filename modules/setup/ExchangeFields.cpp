/*
 * Builds the ordered column list of a class's exchange sheet from its visible rows in
 * tblTableInfo. Export and import go through one builder, so their columns keep the same order; a
 * flag changes only the goods' opening captions and whether ffullname is kept. The order matters
 * because code, name, flag and parent are found by fixed place.
 */
#include "modules/setup/ExchangeFields.h"

#include "basedata/GoodsBarcode.h"
#include "platform/db/Connection.h"

bool ExchangeField::isNumber() const
{
    // The opening columns are built with an empty field type, so their role alone makes them
    // numbers. A linked field is never one, even with type 12.
    if (role == Role::OpeningQty || role == Role::OpeningAmount)
        return true;
    return role == Role::Value && !isLinked()
        && (fieldType == QLatin1String("12") || fieldType == QLatin1String("13"));
}

basedata::ClassField ExchangeField::dictionaryField() const
{
    basedata::ClassField field;
    field.caption = caption;
    field.fieldName = fieldName;
    field.fieldType = fieldType;
    field.itemType = itemType;
    field.valueClassId = valueClassId;
    return field;
}

namespace exchangefields {

namespace {

QList<ExchangeField> fields(db::Connection& connection, const basedata::ItemClass& itemClass, bool forImport)
{
    QList<ExchangeField> out;
    // Without a table the column list stays empty, every dictionary field is dropped in the loop
    // and the result is empty.
    const bool hasTable = !itemClass.table.isEmpty() && connection.tableExists(itemClass.table);
    const QStringList columns = hasTable ? connection.columnsOf(itemClass.table) : QStringList();
    // Trimming and the ifnull defaults let the types be compared as plain text later. The finterid
    // order decides which fields come first and so serve as code and name.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fname, trim(fFieldName), trim(ifnull(fFieldType, '')), trim(ifnull(fItemType, '')), "
                       "ifnull(fValueItemId, 0), fisNull FROM tblTableInfo "
                       "WHERE fitemclassid = ? AND fisvisible = 1 ORDER BY finterid"),
        {itemClass.id});
    for (const QVariantList& row : rs.rows()) {
        ExchangeField field;
        field.caption = row.at(0).toString();
        field.fieldName = row.at(1).toString();
        // Only columns the class table has reach SQL text.
        if (!columns.contains(field.fieldName, Qt::CaseInsensitive))
            continue;
        // Skipped before the size is tested, so leaving it out cannot move the flag and the parent
        // from places 2 and 3.
        if (forImport && field.fieldName.compare(QLatin1String("ffullname"), Qt::CaseInsensitive) == 0)
            continue;
        field.fieldType = row.at(2).toString();
        field.itemType = row.at(3).toString();
        field.valueClassId = row.at(4).toInt();
        // A null fisNull counts as may be empty, as does a nonzero number; 0 makes the field
        // required.
        field.mayBeEmpty = row.at(5).isNull() || row.at(5).toInt() != 0;
        out << field;
        // Holds only once: the two rows appended here take the size from 2 to 4, and the next
        // field makes it 5. The result is code, name, flag, parent, then the remaining fields, as
        // Fixed numbers them.
        if (out.size() == 2) {
            out << ExchangeField{QStringLiteral("是否为分类"), {}, false, 0, {}, {}, ExchangeField::Role::CategoryFlag}
                << ExchangeField{QStringLiteral("所属分类"), {}, false, 0, {}, {}, ExchangeField::Role::Parent};
        }
    }
    // Without its code and name a class has nothing to match rows by.
    if (out.size() < FirstValue)
        return {};
    if (itemClass.id == basedata::ItemClass::Goods) {
        // The initialisers go by member order, so a member inserted into ExchangeField ahead of
        // role would shift them. The false in third place makes both columns required.
        out << ExchangeField{forImport ? QStringLiteral("初始数量") : QStringLiteral("期初数量"), QStringLiteral("fQty"),
                             false, 0, {}, {}, ExchangeField::Role::OpeningQty}
            << ExchangeField{forImport ? QStringLiteral("初始金额") : QStringLiteral("期初金额"), QStringLiteral("fAmount"),
                             false, 0, {}, {}, ExchangeField::Role::OpeningAmount};
        // Last, so that a sheet written before goods had barcodes still reads column by column.
        if (basedata::GoodsBarcode::carried() && columns.contains(QLatin1String(basedata::GoodsBarcode::Column), Qt::CaseInsensitive)) {
            const basedata::ClassField barcode = basedata::GoodsBarcode::field();
            out << ExchangeField{barcode.caption, barcode.fieldName, true, 0, {}, barcode.fieldType, ExchangeField::Role::Value};
        }
    }
    return out;
}

} // namespace

QList<ExchangeField> forExport(db::Connection& connection, const basedata::ItemClass& itemClass)
{
    return fields(connection, itemClass, false);
}

QList<ExchangeField> forImport(db::Connection& connection, const basedata::ItemClass& itemClass)
{
    return fields(connection, itemClass, true);
}

} // namespace exchangefields
