#pragma once

#include "platform/report/Engine.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

namespace rk {

// A barcode drawn by libzint as vectors: its bars as fills and its digits as texts, in twips.
// Every module is a whole number of twips wide, so the bars keep their proportions on any
// printer; the symbol, with its quiet zones, is centred in the box and fills its height.
class BarcodeDrawing {
public:
    // Nothing when `text` is empty, makes no symbol, or the box is narrower than one twip a module.
    static std::vector<DrawOp> ops(const QString& text, const QRect& box, const QFont& font);
};

} // namespace rk
