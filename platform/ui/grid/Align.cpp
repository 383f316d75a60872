/*
 * Turns stored codes into alignments and these into Qt flags.
 */
#include "platform/ui/grid/Align.h"

namespace ui {

Align alignFromCode(int code)
{
    switch (code) {
    case 1: return Align::Left;
    case 4: return Align::Center;
    case 7: return Align::Right;
    default: return Align::General;
    }
}

Qt::Alignment qtAlignment(Align align, bool numeric)
{
    switch (align) {
    case Align::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::General: break;
    }
    // Only General gets here, so an explicit side wins over the content: a number in a Left column
    // stays left.
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace ui
