#pragma once

#include <QString>

namespace basedata {

// A LIKE pattern (with ESCAPE '\') that finds `text` anywhere, its own % and _ taken literally.
inline QString likeContains(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace basedata
