/*
 * Builds SQL statements that call the server's functions, without running them; the caller
 * executes a statement and can read a returned id with idOf(). Values are bound by position, so
 * each parameter list must keep the order of the question marks. Booleans, arrays and JSON travel
 * as text and are cast in the SQL.
 */
#include "basedata/BasicDataCalls.h"

#include "common/FunctionCall.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace basedata::BasicDataCalls {

namespace {

QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

QString jsonOf(const QList<FieldRules::ColumnValue>& values)
{
    QJsonObject row;
    // The object is keyed by column name, so a column listed twice keeps its last value.
    for (const FieldRules::ColumnValue& value : values)
        row.insert(value.column, QJsonValue::fromVariant(value.value));
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

} // namespace

Call saveItem(int classId, qint64 id, qint64 parentId, bool detail, const QString& number, const QString& name,
              const QList<FieldRules::ColumnValue>& values)
{
    return {QStringLiteral("SELECT api.save_item(?, ?, ?, CAST(? AS boolean), ?, ?, CAST(? AS jsonb))"),
            {classId, id, parentId, flag(detail), number, name, jsonOf(values)}};
}

Call removeItem(int classId, qint64 id)
{
    return {QStringLiteral("SELECT api.remove_item(?, ?)"), {classId, id}};
}

Call lockItems(int classId, const QList<qint64>& ids, bool locked)
{
    return {QStringLiteral("SELECT api.lock_items(?, CAST(? AS bigint[]), CAST(? AS boolean))"),
            {classId, FunctionCall::arrayOf(ids), flag(locked)}};
}

Call saveLookupEntry(int classId, qint64 id, const QString& number, const QString& name)
{
    return {QStringLiteral("SELECT api.save_lookup_entry(?, ?, ?, ?)"), {classId, id, number, name}};
}

Call removeLookupEntry(int classId, qint64 id)
{
    return {QStringLiteral("SELECT api.remove_lookup_entry(?, ?)"), {classId, id}};
}

Call replaceCustomerPrices(qint64 customerId, const QList<qint64>& items, const QList<double>& prices)
{
    QStringList priceTexts;
    // Seventeen significant digits bring a double back unchanged: 0.1 is sent as
    // 0.10000000000000001 and reads back as the same number. Fewer digits could alter a price.
    for (double price : prices)
        priceTexts << QString::number(price, 'g', 17);
    return {QStringLiteral("SELECT api.replace_customer_prices(?, CAST(? AS bigint[]), CAST(? AS double precision[]))"),
            {customerId, FunctionCall::arrayOf(items), FunctionCall::arrayOf(priceTexts)}};
}

qint64 idOf(const QList<db::Recordset>& answers)
{
    // QList::value() falls back to a default instead of failing, so an answer without recordsets,
    // rows or columns gives 0.
    return answers.value(0).rows().value(0).value(0).toLongLong();
}

} // namespace basedata::BasicDataCalls
