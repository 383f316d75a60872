/*
 * Holds what rows of either engine share: column look-up by name, the index check and the text
 * form of a REAL.
 */
#include "platform/db/RowView.h"

#include "platform/db/DbError.h"

namespace db {

int RowView::indexOf(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowView::column(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("记录集中没有字段 %1").arg(name));
    return index;
}

void RowView::check(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("字段序号越界: %1").arg(index));
}

QString RowView::realText(double value)
{
    // The shortest digits that read back as the same double: 0.1 gives "0.1", and 1e-7 gives
    // "0.0000001".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace db
