/*
 * Turns a statement's values into the parallel arrays libpq takes, one slot per parameter. The
 * constructor sizes the arrays, then bind() fills each slot and its type joins the signature. The
 * pointers lead into the bytes held in values, which must stay unchanged while libpq reads them.
 */
#include "platform/db/server/PgBound.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace db {

namespace {

// Parameter types the program binds; anything else goes as text the server types by context.
constexpr Oid kInt4 = 23, kInt8 = 20, kFloat8 = 701, kBytea = 17;

} // namespace

PgBound::PgBound(const QVariantList& params)
{
    const size_t n = size_t(params.size());
    values.resize(n);
    pointers.resize(n);
    lengths.resize(n);
    formats.resize(n);
    types.resize(n);
    for (size_t i = 0; i < n; ++i) {
        bind(i, params.at(qsizetype(i)));
        // An int 5 and then a string give "23,0,".
        signature += QByteArray::number(types[i]) + ',';
    }
}

QByteArray PgBound::realText(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    // 17 significant digits bring a double back exactly.
    return QByteArray::number(value, 'g', 17);
}

void PgBound::bind(size_t i, const QVariant& v)
{
    // Type 0 leaves the type to the server; a null keeps it whatever its variant's type.
    Oid type = 0;
    int format = 0;
    QByteArray text;
    bool null = v.isNull();
    if (!null) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const qint64 n = v.toLongLong();
            // The value decides, not its C++ type: 2147483647 goes as int4, 2147483648 as int8,
            // under another signature.
            type = n >= INT32_MIN && n <= INT32_MAX ? kInt4 : kInt8;
            text = QByteArray::number(n);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            type = kFloat8;
            text = realText(v.toDouble());
            break;
        case QMetaType::QByteArray:
            type = kBytea;
            // Binary format: the length bounds the bytes, so zeros among them survive.
            format = 1;
            text = v.toByteArray();
            break;
        case QMetaType::QDate:
            text = v.toDate().toString(Qt::ISODate).toUtf8();
            break;
        case QMetaType::QDateTime:
            text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            break;
        default:
            text = v.toString().toUtf8();
            break;
        }
    }
    values[i] = text;
    // A null pointer means NULL to libpq; an empty string keeps a real one.
    pointers[i] = null ? nullptr : values[i].constData();
    lengths[i] = int(values[i].size());
    formats[i] = format;
    types[i] = type;
}

} // namespace db
