/*
 * Turns the chosen lines into comma-joined id texts whose shape depends on the use; with Use::None
 * both texts come out empty.
 */
#include "billframe/journal/BillSelection.h"

#include <QSet>
#include <QStringList>

namespace {

QString joinIds(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

QList<qint64> BillSelection::bills() const
{
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const Line& line : m_lines)
        if (!seen.contains(line.billId)) {
            seen.insert(line.billId);
            ids << line.billId;
        }
    return ids;
}

// Lines (7,1), (7,2), (5,9) give "7,5" when appending; pushing down they give "7,7,5" here and
// "1,2,9" from returnString1(), so positions match.
QString BillSelection::returnString() const
{
    if (m_use == Use::Append)
        return joinIds(bills());
    QList<qint64> ids;
    if (m_use == Use::PushDown)
        for (const Line& line : m_lines)
            ids << line.billId;
    return joinIds(ids);
}

QString BillSelection::returnString1() const
{
    QList<qint64> ids;
    if (m_use == Use::PushDown)
        for (const Line& line : m_lines)
            ids << line.entryId;
    return joinIds(ids);
}
