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
    for (const FieldRules::ColumnValue& value : values)
        row.insert(value.column, QJsonValue::fromVariant(value.value));
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

} // namespace

qint64 saveItem(db::Connection& c, int classId, qint64 id, qint64 parentId, bool detail, const QString& number,
                const QString& name, const QList<FieldRules::ColumnValue>& values)
{
    return FunctionCall::run(c, {QStringLiteral("SELECT api.save_item(?, ?, ?, CAST(? AS boolean), ?, ?, CAST(? AS jsonb))"),
                       {classId, id, parentId, flag(detail), number, name, jsonOf(values)}})
        .rows().value(0).value(0).toLongLong();
}

void removeItem(db::Connection& c, int classId, qint64 id)
{
    FunctionCall::run(c, {QStringLiteral("SELECT api.remove_item(?, ?)"), {classId, id}});
}

void lockItems(db::Connection& c, int classId, const QList<qint64>& ids, bool locked)
{
    FunctionCall::run(c, {QStringLiteral("SELECT api.lock_items(?, CAST(? AS bigint[]), CAST(? AS boolean))"),
                {classId, FunctionCall::arrayOf(ids), flag(locked)}});
}

qint64 saveLookupEntry(db::Connection& c, int classId, qint64 id, const QString& number, const QString& name)
{
    return FunctionCall::run(c, {QStringLiteral("SELECT api.save_lookup_entry(?, ?, ?, ?)"), {classId, id, number, name}})
        .rows().value(0).value(0).toLongLong();
}

void removeLookupEntry(db::Connection& c, int classId, qint64 id)
{
    FunctionCall::run(c, {QStringLiteral("SELECT api.remove_lookup_entry(?, ?)"), {classId, id}});
}

void replaceCustomerPrices(db::Connection& c, qint64 customerId, const QList<qint64>& items, const QList<double>& prices)
{
    QStringList priceTexts;
    for (double price : prices)
        priceTexts << QString::number(price, 'g', 17);
    FunctionCall::run(c, {QStringLiteral("SELECT api.replace_customer_prices(?, CAST(? AS bigint[]), CAST(? AS double precision[]))"),
                {customerId, FunctionCall::arrayOf(items), FunctionCall::arrayOf(priceTexts)}});
}

} // namespace basedata::BasicDataCalls
