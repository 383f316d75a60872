#pragma once

#include <QLatin1String>
#include <QString>

// Entry members of the module classes run only for the exact code their caller passes;
// case matters. Any other text makes the member return at once, doing nothing.
namespace callercode {

inline bool matches(const QString& given, const char* expected)
{
    return given == QLatin1String(expected);
}

} // namespace callercode
