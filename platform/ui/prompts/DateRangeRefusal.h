#pragma once

#include <QDate>
#include <QString>

namespace ui {

// Tells the operator when a query's start date lies after its end date and gives true: such a
// range has no day in it, and a query of it would only look empty.
bool refusesReversedRange(const QDate& begin, const QDate& end, const QString& title);

} // namespace ui
