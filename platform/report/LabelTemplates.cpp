/*
 * Builds the built-in barcode labels as ordinary report templates. A plan of measures goes through
 * one shared builder, which stacks name, code beside price, and barcode in the detail band; the
 * sheet and roll then add their own paper and label counts. The lookup by id returns these fresh
 * defaults, and the barcode check works on whatever template it is handed.
 */
#include "platform/report/LabelTemplates.h"

#include "platform/report/BarcodeDrawing.h"

#include <algorithm>

namespace rk {

namespace {

// Where a label's lines go, in twips from the label's corner.
struct LabelPlan {
    int padding;
    int width;        // of the label
    int nameTop;
    int lineHeight;   // of the name and of the code and price line
    int barcodeHeight;
    double nameSize;
    double lineSize;
};

Box field(const QString& prefix, const QString& name, QRect geom, double size, bool bold = false)
{
    Box b;
    b.kind = BoxKind::Field;
    b.text = prefix;
    b.source = name;
    b.geom = geom;
    b.font.size = size;
    if (bold)
        b.font.bold = true;
    return b;
}

Template label(const QString& title, const LabelPlan& plan)
{
    Template t;
    t.title = title;
    t.fields = {{QStringLiteral("fnumber"), FieldType::Text},
                {QStringLiteral("fname"), FieldType::Text},
                {QStringLiteral("fOutPrice"), FieldType::Float},
                {QStringLiteral("fbarcode"), FieldType::Text}};
    t.page.margins = QMargins();
    // On the sheet 3969 - 2 * 170 leaves 3629 twips between the paddings.
    const int inner = plan.width - 2 * plan.padding;
    const int codeTop = plan.nameTop + plan.lineHeight;
    std::vector<Box>& boxes = t.band(BandKind::Detail).boxes;
    boxes.push_back(field({}, QStringLiteral("fname"), QRect(plan.padding, plan.nameTop, inner, plan.lineHeight), plan.nameSize, true));
    boxes.push_back(field({}, QStringLiteral("fnumber"), QRect(plan.padding, codeTop, inner / 2, plan.lineHeight), plan.lineSize));
    // The price takes what the halving leaves: of 3629 twips the code gets 1814 and the price
    // 1815, so the two boxes meet without a gap and end at the right padding.
    Box price = field(QStringLiteral("￥"), QStringLiteral("fOutPrice"),
                      QRect(plan.padding + inner / 2, codeTop, inner - inner / 2, plan.lineHeight), plan.lineSize, true);
    price.format = QStringLiteral("#,###0.00");
    price.align = Qt::AlignRight | Qt::AlignVCenter;
    boxes.push_back(price);
    Box barcode;
    barcode.kind = BoxKind::Barcode;
    barcode.source = QStringLiteral("fbarcode");
    barcode.geom = QRect(plan.padding, codeTop + plan.lineHeight, inner, plan.barcodeHeight);
    barcode.font.family = QStringLiteral("Noto Sans");
    boxes.push_back(barcode);
    // The sum must stay within the label's pitch: the sheet gives 420 + 300 + 1200 + 170 = 2090
    // twips of about 2104, the roll 290 + 250 + 1060 + 85 = 1685 of 1701.
    t.band(BandKind::Detail).height = codeTop + plan.lineHeight + plan.barcodeHeight + plan.padding;
    return t;
}

} // namespace

Template LabelTemplates::sheet()
{
    // 70 × 37.125 mm: three across and eight down fill an A4 sheet.
    Template t = label(QStringLiteral("条码标签(A4)"), {170, 3969, 120, 300, 1200, 9, 8});
    t.labels = {3, 8};
    return t;
}

Template LabelTemplates::roll()
{
    Template t = label(QStringLiteral("条码标签(卷)"), {85, 2268, 40, 250, 1060, 7.5, 7});
    t.page.paper = QStringLiteral("Custom");
    t.page.portraitSize = QSize(2268, 1701);   // 40 × 30 mm
    t.labels = {1, 1};
    return t;
}

std::optional<Template> LabelTemplates::forId(int id)
{
    if (id == SheetId)
        return sheet();
    if (id == RollId)
        return roll();
    return std::nullopt;
}

// The test uses each barcode box's own width, so a template with a narrowed box can refuse a
// barcode that the default one takes.
bool LabelTemplates::holdsBarcode(const Template& labels, const QString& barcode)
{
    const std::vector<Box>& boxes = labels.band(BandKind::Detail).boxes;
    return std::all_of(boxes.begin(), boxes.end(), [&barcode](const Box& b) {
        return b.kind != BoxKind::Barcode || BarcodeDrawing::holds(barcode, b.geom.width());
    });
}

} // namespace rk
