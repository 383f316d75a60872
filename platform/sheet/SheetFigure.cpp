#include "platform/sheet/SheetFigure.h"

#include <QLocale>
#include <cmath>

namespace sheet {

QString figureText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double typed = QString::number(value, 'g', 15).toDouble();
    return QString::number(typed == 0 ? 0.0 : typed, 'f', QLocale::FloatingPointShortest);
}

} // namespace sheet
