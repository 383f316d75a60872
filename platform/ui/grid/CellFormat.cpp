/*
 * Builds cell formats by kind and works out the bounds in force. Each factory starts from a
 * default format and sets what its kind needs, so the other fields keep their defaults.
 */
#include "platform/ui/grid/CellFormat.h"

namespace ui {

std::optional<double> CellFormat::lowerBound() const
{
    // An explicit bound wins: a percent cell with min 10 gives 10, one without gives 0.
    if (!min && kind == CellKind::Percent)
        return 0.0;
    return min;
}

std::optional<double> CellFormat::upperBound() const
{
    if (!max && kind == CellKind::Percent)
        return 100.0;
    return max;
}

CellFormat CellFormat::text(bool multiLine)
{
    CellFormat f;
    f.multiLine = multiLine;
    return f;
}

CellFormat CellFormat::number(int decimals, std::optional<double> min, std::optional<double> max)
{
    CellFormat f;
    f.kind = CellKind::Number;
    f.decimals = decimals;
    f.min = min;
    f.max = max;
    return f;
}

CellFormat CellFormat::money(int decimals)
{
    CellFormat f = number(decimals);
    f.kind = CellKind::Money;
    return f;
}

CellFormat CellFormat::percent(int decimals)
{
    // The bounds stay unset here; lowerBound() and upperBound() supply 0 and 100 when asked, so
    // code reading min and max directly sees none.
    CellFormat f = number(decimals);
    f.kind = CellKind::Percent;
    return f;
}

CellFormat CellFormat::date()
{
    CellFormat f;
    f.kind = CellKind::Date;
    return f;
}

CellFormat CellFormat::check(const QString& caption)
{
    CellFormat f;
    f.kind = CellKind::Check;
    f.checkCaption = caption;
    return f;
}

CellFormat CellFormat::list(const QStringList& items)
{
    CellFormat f;
    f.kind = CellKind::List;
    f.items = items;
    return f;
}

CellFormat CellFormat::editableList(const QStringList& items, bool pickerButton)
{
    CellFormat f;
    f.kind = CellKind::EditableList;
    f.items = items;
    f.pickerButton = pickerButton;
    return f;
}

} // namespace ui
