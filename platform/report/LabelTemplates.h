#pragma once

#include "platform/report/Template.h"

#include <optional>

namespace rk {

// The barcode labels of goods: code (fnumber), name (fname), selling price (fOutPrice) and
// barcode (fbarcode). Two templates: an A4 sheet of 3 × 8 labels of 70 × 37 mm, and a roll of
// one 40 × 30 mm label a page. They are report templates like the others, kept under their
// ids once designed.
class LabelTemplates {
public:
    static constexpr int SheetId = 120;
    static constexpr int RollId = 121;

    static Template sheet();
    static Template roll();
    // The label template of `id`; nullopt for another id.
    static std::optional<Template> forId(int id);
    // Whether each label of `labels` prints `barcode` so that a scanner reads it: every barcode
    // box of its detail band holds the symbol (true where it has none).
    static bool holdsBarcode(const Template& labels, const QString& barcode);
};

} // namespace rk
