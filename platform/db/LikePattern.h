#pragma once

#include <QString>

namespace db::LikePattern {

// The escape clause the patterns below are written for, to follow each LIKE that takes one. Its
// character is no backslash: a server session that reads strings the old way
// (standard_conforming_strings off) takes a backslash in a literal for an escape of its own,
// and the statement would not even parse there.
inline QString escape()
{
    return QStringLiteral(" ESCAPE '!'");
}

// `text` matched as it stands: its own %, _ and ! are escaped.
inline QString literal(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('!'), QLatin1String("!!"));
    escaped.replace(QLatin1Char('%'), QLatin1String("!%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("!_"));
    return escaped;
}

inline QString startingWith(const QString& text)
{
    return literal(text) + QLatin1Char('%');
}

inline QString containing(const QString& text)
{
    return QLatin1Char('%') + literal(text) + QLatin1Char('%');
}

} // namespace db::LikePattern
