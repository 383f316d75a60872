#pragma once

#include "platform/ui/grid/RowBorder.h"

#include <QColor>

namespace ui {

// How a list-grid row looks: its background (invalid: none), its lines, and whether it is hidden.
struct RowStyle {
    QColor background;
    RowBorder border;
    bool hidden = false;
    bool operator==(const RowStyle&) const = default;
};

} // namespace ui
