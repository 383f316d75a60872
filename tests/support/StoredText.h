#pragma once

#include "platform/db/Connection.h"

#include <QLocale>
#include <QStringList>

namespace testing_support {

// The first row's values as a file's SQL turns them into text, joined by '/', NULL as '-': a
// number kept as a number shows its decimal point ("250.0"), one kept as text reads as typed,
// whichever engine gave the values.
inline QString storedRow(db::Connection& connection, const QString& sql, const QVariantList& params = {})
{
    QStringList cells;
    for (const QVariant& value : connection.query(sql, params).rows().value(0)) {
        QString cell = value.isNull() ? QStringLiteral("-") : value.toString();
        if (value.typeId() == QMetaType::Double) {
            cell = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
            if (!cell.contains(QLatin1Char('.')))
                cell += QStringLiteral(".0");
        }
        cells << cell;
    }
    return cells.join(QLatin1Char('/'));
}

} // namespace testing_support
