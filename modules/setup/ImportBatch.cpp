#include "modules/setup/ImportBatch.h"

#include "common/FunctionCall.h"

#include <QJsonDocument>
#include <QJsonObject>

ImportBatch::ImportBatch(db::Connection& connection, int classId, bool overwrite)
    : m_db(connection), m_classId(classId), m_overwrite(overwrite)
{
}

void ImportBatch::addCategory(int sheetRow, const QString& code, const QString& name, const QString& parent)
{
    m_rows.append(QJsonObject{{QStringLiteral("row"), sheetRow}, {QStringLiteral("category"), true},
                              {QStringLiteral("code"), code}, {QStringLiteral("name"), name}, {QStringLiteral("parent"), parent}});
}

void ImportBatch::addItem(int sheetRow, const ImportedItem& item)
{
    // Keyed as the server names the table's columns, so that the rows go in together.
    QJsonObject values;
    for (const basedata::FieldRules::ColumnValue& value : item.values)
        values.insert(value.column.toLower(), QJsonValue::fromVariant(value.value));
    QJsonArray links;
    for (const ImportedItem::OwnLink& link : item.ownLinks)
        links.append(QJsonObject{{QStringLiteral("col"), link.column}, {QStringLiteral("caption"), link.caption},
                                 {QStringLiteral("name"), link.name}});
    m_rows.append(QJsonObject{{QStringLiteral("row"), sheetRow}, {QStringLiteral("category"), false},
                              {QStringLiteral("code"), item.code}, {QStringLiteral("name"), item.name},
                              {QStringLiteral("parent"), item.parent}, {QStringLiteral("values"), values},
                              {QStringLiteral("links"), links}, {QStringLiteral("barcode"), item.barcode},
                              {QStringLiteral("qty"), item.qty}, {QStringLiteral("amount"), item.amount}});
}

QList<QPair<int, QString>> ImportBatch::send()
{
    if (m_rows.isEmpty())
        return {};
    const db::Recordset answer = FunctionCall::run(
        m_db, {QStringLiteral("SELECT CAST(api.import_basic_data(?, CAST(? AS boolean), CAST(? AS jsonb)) AS text)"),
               {m_classId, m_overwrite ? QStringLiteral("true") : QStringLiteral("false"),
                QString::fromUtf8(QJsonDocument(m_rows).toJson(QJsonDocument::Compact))}});
    QList<QPair<int, QString>> refused;
    for (const QJsonValue& row : QJsonDocument::fromJson(answer.rows().value(0).value(0).toString().toUtf8()).array())
        refused.append({row[QStringLiteral("row")].toInt(), row[QStringLiteral("reason")].toString()});
    return refused;
}
