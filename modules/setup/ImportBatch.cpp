#include "modules/setup/ImportBatch.h"

#include "common/FunctionCall.h"
#include "platform/db/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The rows are written as JSON text directly: building each as a QJsonObject first cost the
// program about 2 ms a batch of 500, a sixth of the server's work on them.

// `text` as a JSON string, escaped as JSON requires.
void appendString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
}

// A number as QJsonDocument writes it: none for NaN and the infinities.
void appendNumber(QByteArray& out, double number)
{
    out += std::isfinite(number) ? QByteArray::number(number, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
}

// A cell's value as QJsonValue::fromVariant takes it.
void appendValue(QByteArray& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += "null";
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
        appendNumber(out, value.toDouble());
        return;
    case QMetaType::QString:
        appendString(out, value.toString());
        return;
    default:
        // Anything else as Qt writes it, without the array around it.
        const QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
        out += text.mid(1, text.size() - 2);
    }
}

// A comma before each member or element but the first.
void separate(QByteArray& out)
{
    if (!out.endsWith('{') && !out.endsWith('['))
        out += ',';
}

// Starts the member named `key`, a name that needs no escape.
void appendKey(QByteArray& out, const char* key)
{
    separate(out);
    out += '"';
    out += key;
    out += "\":";
}

// The members `texts`, each a key that needs no escape and its text.
void appendTexts(QByteArray& out, std::initializer_list<std::pair<const char*, const QString&>> texts)
{
    for (const auto& [key, text] : texts) {
        appendKey(out, key);
        appendString(out, text);
    }
}

} // namespace

ImportBatch::ImportBatch(db::Connection& connection, int classId, bool overwrite)
    : m_db(connection), m_classId(classId), m_overwrite(overwrite)
{
}

int ImportBatch::nextRows(int rows, qint64 tookMs)
{
    constexpr qint64 AimMs = 1000;
    constexpr qint64 FewestRows = 20;
    const qint64 aimed = tookMs > 0 ? rows * AimMs / tookMs : MostRows;
    return int(std::clamp<qint64>(std::min<qint64>(aimed, 2 * qint64(rows)), FewestRows, MostRows));
}

void ImportBatch::addCategory(int sheetRow, const QString& code, const QString& name, const QString& parent)
{
    append(rowOpening(sheetRow, true, code, name, parent) + '}');
}

void ImportBatch::addItem(int sheetRow, const ImportedItem& item)
{
    QByteArray row = rowOpening(sheetRow, false, item.code, item.name, item.parent);
    // Keyed as the server names the table's columns, so that the rows go in together.
    appendKey(row, "values");
    row += '{';
    for (const basedata::FieldRules::ColumnValue& value : item.values) {
        separate(row);
        appendString(row, value.column.toLower());
        row += ':';
        appendValue(row, value.value);
    }
    row += '}';
    appendKey(row, "links");
    row += '[';
    for (const ImportedItem::OwnLink& link : item.ownLinks) {
        separate(row);
        row += '{';
        appendTexts(row, {{"col", link.column}, {"caption", link.caption}, {"name", link.name}});
        row += '}';
    }
    row += ']';
    appendTexts(row, {{"barcode", item.barcode}});
    appendKey(row, "qty");
    appendNumber(row, item.qty);
    appendKey(row, "amount");
    appendNumber(row, item.amount);
    append(row + '}');
}

QByteArray ImportBatch::rowOpening(int sheetRow, bool category, const QString& code, const QString& name, const QString& parent)
{
    QByteArray row = "{\"row\":" + QByteArray::number(sheetRow) + (category ? ",\"category\":true" : ",\"category\":false");
    appendTexts(row, {{"code", code}, {"name", name}, {"parent", parent}});
    return row;
}

void ImportBatch::append(const QByteArray& row)
{
    m_rows += m_size == 0 ? '[' : ',';
    m_rows += row;
    ++m_size;
}

QList<QPair<int, QString>> ImportBatch::send()
{
    if (m_size == 0)
        return {};
    // A batch the server undid, or whose connection was lost before it was in, stored nothing:
    // it goes once more.
    try {
        return sentOnce();
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::Kind::Disconnected && e.kind() != db::DbError::Kind::Conflict)
            throw;
    }
    return sentOnce();
}

QList<QPair<int, QString>> ImportBatch::sentOnce()
{
    db::Transaction tx(m_db);
    const QString key = m_db.writeKey();
    const QList<db::Recordset> answers = FunctionCall::runCommitting(
        m_db, tx,
        {{QStringLiteral("SELECT CAST(api.import_basic_data(?, CAST(? AS boolean), CAST(? AS jsonb), ?) AS text)"),
          {m_classId, m_overwrite ? QStringLiteral("true") : QStringLiteral("false"), QString::fromUtf8(m_rows + ']'), key}}});
    // The batch is in, but its answer was lost on the way: the set kept it under the batch's key.
    const QVariant refused = answers.isEmpty() ? keptAnswer(key) : answers.first().rows().value(0).value(0);
    QList<QPair<int, QString>> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(refused.toString().toUtf8()).array())
        rows.append({row[QStringLiteral("row")].toInt(), row[QStringLiteral("reason")].toString()});
    return rows;
}

QVariant ImportBatch::keptAnswer(const QString& key)
{
    const QVariant kept = key.isEmpty() ? QVariant() : m_db.scalar(QStringLiteral("SELECT CAST(api.import_answer(?) AS text)"), {key});
    // In, but what it refused is not known.
    if (kept.isNull())
        throw db::DbError(db::DbError::Kind::OutcomeUnknown,
                          QStringLiteral("数据库服务器已经保存了这一批数据，但它的回答在网络上丢失了，无法得知其中哪些行没有导入。"));
    return kept;
}

void ImportBatch::clear()
{
    m_rows.clear();
    m_size = 0;
}
