#include "platform/report/BarcodeDrawing.h"

#include "platform/report/BarcodeRule.h"

#include <zint.h>

#include <cmath>
#include <memory>

namespace rk {

namespace {

// libzint's vectors give each module two units.
constexpr double kUnitsPerModule = 2.0;

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

int zintSymbology(BarcodeRule::Symbology symbology)
{
    switch (symbology) {
    case BarcodeRule::Symbology::Ean8:
    case BarcodeRule::Symbology::Ean13: return BARCODE_EANX_CHK;
    case BarcodeRule::Symbology::UpcA: return BARCODE_UPCA_CHK;
    case BarcodeRule::Symbology::Code128: break;
    }
    return BARCODE_CODE128;
}

// Encodes `data` with bars `barHeight` modules high (0: libzint's own); null when it makes no symbol.
Symbol encoded(const QByteArray& data, int symbology, float barHeight)
{
    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        return nullptr;
    symbol->symbology = symbology;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    if (barHeight > 0)
        symbol->height = barHeight;
    const int result = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                         int(data.size()), 0);
    if (result >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0)
        return nullptr;
    return symbol;
}

DrawOp fill(const QRect& rect)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.rect = rect;
    op.color = Qt::black;
    return op;
}

DrawOp digits(const zint_vector_string& s, double scale, QPoint origin, const QFont& base)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.text = QString::fromUtf8(reinterpret_cast<const char*>(s.text), s.length);
    op.font = base;
    op.font.setPixelSize(qMax(1, int(std::lround(s.fsize * scale))));
    const int width = int(std::lround(qMax(s.width, s.fsize * s.length) * scale));
    const int height = int(std::lround(s.fsize * scale * 1.2));
    const int x = origin.x() + int(std::lround(s.x * scale));
    const int left = s.halign == 1 ? x : s.halign == 2 ? x - width : x - width / 2;
    const int baseline = origin.y() + int(std::lround(s.y * scale));
    op.rect = QRect(left, baseline - height, width, height + int(std::lround(s.fsize * scale * 0.25)));
    op.align = (s.halign == 1 ? Qt::AlignLeft : s.halign == 2 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignBottom;
    return op;
}

// The symbol of a text the rule takes; null otherwise.
Symbol symbolOf(const QString& text, float barHeight = 0)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || !BarcodeRule::problem(value).isEmpty())
        return nullptr;
    return encoded(value.toLatin1(), zintSymbology(BarcodeRule::symbologyOf(value)), barHeight);
}

// A dot to spare: wherever the box lies, the dots wholly inside it are one fewer than its width.
bool holdsModules(double modules, int width)
{
    return modules > 0 && width >= modules * BarcodeDrawing::kMinModuleTwips + BarcodeDrawing::kMinModuleTwips / 2;
}

} // namespace

bool BarcodeDrawing::holds(const QString& text, int width)
{
    const Symbol symbol = symbolOf(text);
    return symbol && holdsModules(symbol->vector->width / kUnitsPerModule, width);
}

std::vector<DrawOp> BarcodeDrawing::ops(const QString& text, const QRect& box, const QFont& font, double dotsPerInch)
{
    Symbol symbol = symbolOf(text);
    if (!symbol)
        return {};
    const double modules = symbol->vector->width / kUnitsPerModule;
    if (!holdsModules(modules, box.width()))
        return {};
    // Whole dots a module, the symbol centred on the dots wholly inside the box; an output
    // coarser than a module (a preview at a small zoom) shows it as wide as the box lets it.
    const double dot = 1440.0 / qMax(1.0, dotsPerInch);
    const double firstDot = std::ceil(box.left() / dot - 1e-6);
    const double dots = std::floor((box.left() + box.width()) / dot + 1e-6) - firstDot;
    const int moduleDots = int(std::floor(dots / modules));
    const double module = moduleDots >= 1 ? moduleDots * dot : std::floor(box.width() / modules);
    const double left = moduleDots >= 1 ? (firstDot + std::floor((dots - modules * moduleDots) / 2)) * dot
                                        : box.left() + std::floor((box.width() - modules * module) / 2);
    const double scale = module / kUnitsPerModule;
    // The bars take what the box's height leaves beside the digits below them.
    const double textUnits = symbol->vector->height - symbol->height * kUnitsPerModule;
    const double barHeight = (box.height() / scale - textUnits) / kUnitsPerModule;
    if (barHeight > 1 && std::abs(barHeight - symbol->height) > 0.5)
        if (Symbol fitted = symbolOf(text, float(barHeight)))
            symbol = std::move(fitted);
    const zint_vector& vector = *symbol->vector;
    const auto x = [left, scale](double units) { return int(std::lround(left + units * scale)); };
    std::vector<DrawOp> out;
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
        out.push_back(fill(QRect(QPoint(x(r->x), box.top() + int(std::lround(r->y * scale))),
                                 QPoint(x(r->x + r->width) - 1, box.top() + int(std::lround((r->y + r->height) * scale)) - 1))));
    const QPoint origin(int(std::lround(left)), box.top());
    for (const zint_vector_string* s = vector.strings; s; s = s->next)
        out.push_back(digits(*s, scale, origin, font));
    return out;
}

} // namespace rk
