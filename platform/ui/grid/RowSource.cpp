/*
 * Joins cells into tab-separated row text, in which a tab inside a cell would shift the cells
 * after it, and posts one report per object to the event loop.
 */
#include "platform/ui/grid/RowSource.h"

#include <QTimer>

namespace ui {

QString RowSource::rowText(QStringList cells)
{
    for (QString& cell : cells)
        cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return cells.join(QLatin1Char('\t'));
}

void RowSource::reportLater(std::function<void()> show)
{
    if (m_reported)
        return;
    m_reported = true;
    QTimer::singleShot(0, std::move(show));
}

} // namespace ui
