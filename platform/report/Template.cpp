/*
 * Works out what a print template needs from its stored settings: merged fonts, printed page and
 * body size, paper sizes by name, and bounded lengths and font sizes. Two methods change a
 * Template in place: declareUsedFields walks boxes and columns to complete the field list, and
 * takePaper replaces the page and rescales boxes and columns across its width.
 */
#include "platform/report/Template.h"

#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace rk {

bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Currency;
}

int boundedTwips(double twips, int fallback, int low, int high)
{
    // NaN is tested first because the comparisons in std::clamp would let it through to qRound.
    return std::isnan(twips) ? fallback : qRound(std::clamp(twips, double(low), double(high)));
}

int boundedTwipsFromMm(double mm, int fallback)
{
    return boundedTwips(mm * kTwipsPerMm, fallback);
}

double boundedPointSize(double points)
{
    return std::isnan(points) ? *defaultFont().size : std::clamp(points, 1.0, 200.0);
}

FontDef FontDef::resolvedOver(const FontDef& base) const
{
    // A key unset in both fonts stays unset in the result.
    FontDef r = base;
    if (family)
        r.family = family;
    if (size)
        r.size = size;
    if (bold)
        r.bold = bold;
    if (italic)
        r.italic = italic;
    if (underline)
        r.underline = underline;
    return r;
}

FontDef defaultFont()
{
    FontDef f;
    f.family = QStringLiteral("宋体");
    f.size = 9;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    return f;
}

bool DetailGrid::hasGroups() const
{
    for (const GridColumn& c : columns)
        if (!c.group.isEmpty())
            return true;
    return false;
}

bool DetailGrid::hasSums() const
{
    for (const GridColumn& c : columns)
        if (c.sum)
            return true;
    return false;
}

QSize PageSetup::pageSize() const
{
    return orientation == QPageLayout::Landscape ? portraitSize.transposed() : portraitSize;
}

QRect PageSetup::bodyRect() const
{
    return QRect(QPoint(0, 0), pageSize()).marginsRemoved(margins);
}

std::optional<QSize> paperSize(const QString& paper)
{
    static const std::pair<const char*, QPageSize::PageSizeId> known[] = {
        {"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}};
    for (const auto& [name, id] : known) {
        if (paper.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
            // A4 is 210 × 297 mm, which gives 11906 × 16838 twips, the same as the default
            // portraitSize.
            return QSize(qRound(mm.width() * kTwipsPerMm), qRound(mm.height() * kTwipsPerMm));
        }
    }
    return std::nullopt;
}

int Template::fieldIndex(const QString& name) const
{
    return fields.indexOf(name);
}

void Template::declareUsedFields()
{
    auto declare = [this](const QString& name) {
        // The list is searched again for each name, so a field used twice is added once.
        if (!name.isEmpty() && name != QLatin1String("#row") && fieldIndex(name) < 0)
            fields.push_back({name, FieldType::Text});
    };
    for (const Band& b : bands)
        for (const Box& box : b.boxes)
            if (box.kind == BoxKind::Field || box.kind == BoxKind::Barcode)
                declare(box.source);
    for (const GridColumn& c : grid.columns)
        declare(c.field);
}

void Template::takePaper(const PageSetup& paper)
{
    // The old width must be read before page is replaced. Turning A4 with default margins to
    // landscape takes the body from 10772 to 15704, so x = 1000 becomes 1458.
    const qint64 from = page.bodyRect().width();
    const qint64 to = paper.bodyRect().width();
    page = paper;
    if (from <= 0 || to <= 0 || from == to)
        return;
    const auto scaled = [from, to](int x) { return int((qint64(x) * to + from / 2) / from); };
    for (Band& b : bands) {
        for (Box& box : b.boxes) {
            // Both edges are scaled and the width is their difference, so boxes that shared an
            // edge still meet after rounding.
            const int left = scaled(box.geom.left());
            box.geom = QRect(left, box.geom.top(), scaled(box.geom.left() + box.geom.width()) - left, box.geom.height());
        }
    }
    for (GridColumn& c : grid.columns)
        c.width = qMax(1, scaled(c.width));
}

} // namespace rk
