#pragma once

#include <QByteArray>
#include <QStringList>

// Whether a report's template can show the rows of its SQL: the run fills the template's
// fields from the columns of the same name, so a template made for another report (its
// fields named otherwise) prints every row empty.
namespace templatefit {

// True when the template makes no columns of its own from the rows and none of its fields is
// named like one of `columns` (in any case). A template that cannot be read is not judged here:
// the run reports it.
bool showsNoneOf(const QByteArray& templateBytes, const QStringList& columns);

// The operator's text for such a template.
QString noneShownText();

} // namespace templatefit
