#include "common/CellConversion.h"

#include <cmath>
#include <limits>

namespace cellconv {

double changeToFloat(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw TypeMismatch(text);
    return value;
}

qint32 changeToNumber(const QString& text)
{
    const double rounded = std::nearbyint(changeToFloat(text));
    if (rounded > std::numeric_limits<qint32>::max() || rounded < std::numeric_limits<qint32>::min())
        throw TypeMismatch(text);
    return qint32(rounded);
}

QString changeToString(const QString& text)
{
    return text.trimmed();
}

} // namespace cellconv
