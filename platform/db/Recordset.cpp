/*
 * Reads fields of the row under the cursor from rows already in memory. The typed readers go
 * through value(name), which finds the column and leaves the cursor and range checks to
 * value(index).
 */
#include "platform/db/Recordset.h"

#include "platform/db/DbError.h"
#include "platform/db/RowView.h"

namespace db {

Recordset::Recordset(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

int Recordset::indexOf(const QString& name) const
{
    // Where two columns share a name, the first one wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::value(int index) const
{
    // The cursor moves unchecked, so it is tested here; an empty set is at both ends at once.
    if (eof() || bof())
        throw DbError(QStringLiteral("当前记录不存在（BOF 或 EOF）"));
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("字段序号越界: %1").arg(index));
    return m_rows.at(m_pos).at(index);
}

QVariant Recordset::value(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("记录集中没有字段 %1").arg(name));
    return value(index);
}

QString Recordset::text(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::Double)
        return RowView::realText(v.toDouble());
    return v.isNull() ? QString() : v.toString();
}

qint64 Recordset::integer(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    // Going through double cuts a fraction towards zero, whether stored as a number or as text:
    // 3.9 and "3.9" both read 3.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

double Recordset::number(const QString& name) const
{
    const QVariant v = value(name);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace db
