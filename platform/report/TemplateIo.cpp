/*
 * Turns a Template into JSON and back. Reading enters at fromJson, which checks size, syntax,
 * format and version before readTemplate builds the template piece by piece; values that are
 * missing or of the wrong type fall back to defaults, while too many boxes or columns end the load
 * through a LimitError that fromJson turns into a message. Writing enters at toJson and leaves out
 * many values that equal the defaults, so the fallbacks of the readers and the omissions of the
 * writers must agree. Both directions share the name tables, which are indexed by enum value.
 */
#include "platform/report/TemplateIo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rk::TemplateIo {

namespace {

// toJson writes this mark and fromJson refuses a document without it.
const char* const kFormat = "rk-template";
// The order must follow BandKind, because the position here is also the index into
// Template::bands.
const char* const kBandKeys[kBandCount] = {"reportHeader", "pageHeader", "columnHeader",
                                           "detail", "pageFooter", "reportFooter"};
// The order must follow BoxKind, since positions are cast to and from the enum. Position 0 is also
// what an unknown kind becomes.
const char* const kBoxKinds[] = {"text", "field", "parameter", "system", "line", "rect", "barcode"};
// Indexed by the value of FieldType, so a new type needs its name at the matching position.
const char* const kFieldTypes[] = {"text", "integer", "float", "currency", "boolean", "datetime"};

// Thrown by readBand and readGrid from deep inside the reading, so the functions between them and
// fromJson need no error results.
struct LimitError {
    QString message;
};

// A number out of range is moved to the nearest bound, but a value that is no number gives the
// fallback: with the default range, -5 becomes 0 and the string "12" becomes `fallback`.
int clamp(const QJsonValue& v, int fallback, int low = 0, int high = kMaxCoordinate)
{
    return v.isDouble() ? boundedTwips(v.toDouble(), fallback, low, high) : fallback;
}

// Only a JSON true or false counts; 1 or "true" gives the fallback.
bool flag(const QJsonObject& o, const char* key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

// The fallback stands in for a missing or non-string value. An empty string in the file is kept,
// so a label can be blanked on purpose.
QString text(const QJsonObject& o, const char* key, const QString& fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// A colour that is missing or cannot be parsed gives the fallback, which may itself be invalid to
// mean none.
QColor color(const QJsonObject& o, const char* key, QColor fallback)
{
    const QColor c = QColor::fromString(text(o, key));
    return c.isValid() ? c : fallback;
}

// Keys the file lacks, or gives with the wrong type, stay unset so that they can still be taken
// from another font in resolvedOver.
FontDef readFont(const QJsonValue& v)
{
    FontDef f;
    if (!v.isObject())
        return f;
    const QJsonObject o = v.toObject();
    if (o.value(QLatin1String("family")).isString())
        f.family = o.value(QLatin1String("family")).toString();
    if (o.value(QLatin1String("size")).isDouble())
        f.size = boundedPointSize(o.value(QLatin1String("size")).toDouble());
    for (auto [key, member] : {std::pair{"bold", &FontDef::bold}, std::pair{"italic", &FontDef::italic},
                               std::pair{"underline", &FontDef::underline}})
        if (o.value(QLatin1String(key)).isBool())
            f.*member = o.value(QLatin1String(key)).toBool();
    return f;
}

// The match is exact and case-sensitive; a caller that accepts any case must lower the name first,
// as fieldTypeFromName does.
template <size_t N>
int indexOf(const char* const (&names)[N], const QString& name, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return int(i);
    return fallback;
}

Box readBox(const QJsonObject& o)
{
    Box b;
    b.kind = BoxKind(indexOf(kBoxKinds, text(o, "kind"), 0));
    b.name = text(o, "name");
    // A line may have a negative width or height and so run left or up from its start. For the
    // other kinds w = -500 is raised to 0.
    const bool line = b.kind == BoxKind::Line;
    b.geom = QRect(clamp(o.value(QLatin1String("x")), 0), clamp(o.value(QLatin1String("y")), 0),
                   clamp(o.value(QLatin1String("w")), 0, line ? -kMaxCoordinate : 0),
                   clamp(o.value(QLatin1String("h")), 0, line ? -kMaxCoordinate : 0));
    b.text = text(o, "text");
    // The JSON key of the source depends on the kind, and sourceKeys in writeBox must name the
    // same ones. Text, lines and rectangles keep an empty source.
    switch (b.kind) {
    case BoxKind::Field:
    case BoxKind::Barcode: b.source = text(o, "field"); break;
    case BoxKind::Parameter: b.source = text(o, "parameter"); break;
    case BoxKind::System: b.source = text(o, "value"); break;
    default: break;
    }
    b.format = text(o, "format");
    b.font = readFont(o.value(QLatin1String("font")));
    b.align = alignFromName(text(o, "align"), b.align);
    b.wrap = flag(o, "wrap", false);
    // Upper case brings the letters to the form of "LTRB", so "lt" in a file also works.
    b.borders = text(o, "borders").toUpper();
    b.lineWidth = clamp(o.value(QLatin1String("lineWidth")), b.lineWidth, 0, 1000);
    b.color = color(o, "color", b.color);
    b.background = color(o, "background", QColor());
    b.zeroBlank = flag(o, "zeroBlank", false);
    return b;
}

// The budget is shared by all bands of a template, so the limit holds for their sum and not for
// each band alone.
Band readBand(const QJsonValue& v, int* boxBudget)
{
    Band band;
    if (!v.isObject())
        return band;
    const QJsonObject o = v.toObject();
    band.height = clamp(o.value(QLatin1String("height")), 0);
    band.visible = flag(o, "visible", true);
    const QJsonArray boxes = o.value(QLatin1String("boxes")).toArray();
    *boxBudget -= int(boxes.size());
    // Checked before any box of this band is built. With 10 left, a band of 11 entries brings the
    // budget to -1 and ends the load; entries that are not objects count too.
    if (*boxBudget < 0)
        throw LimitError{QStringLiteral("模板中的元素超过 %1 个").arg(kMaxBoxes)};
    for (const QJsonValue& b : boxes)
        if (b.isObject())
            band.boxes.push_back(readBox(b.toObject()));
    return band;
}

GridColumn readColumn(const QJsonObject& o)
{
    GridColumn c;
    c.title = text(o, "title");
    c.group = text(o, "group");
    c.field = text(o, "field");
    c.width = clamp(o.value(QLatin1String("width")), c.width);
    // alignFromName also returns a vertical part, which a column doesn't hold. Without the mask,
    // "left" would differ from the default AlignLeft and writeColumn would write it out
    // needlessly.
    c.align = alignFromName(text(o, "align"), c.align) & Qt::AlignHorizontal_Mask;
    c.titleAlign = alignFromName(text(o, "titleAlign"), c.titleAlign) & Qt::AlignHorizontal_Mask;
    c.format = text(o, "format");
    c.zeroBlank = flag(o, "zeroBlank", false);
    c.wrap = flag(o, "wrap", false);
    c.sum = flag(o, "sum", false);
    return c;
}

DetailGrid readGrid(const QJsonValue& v)
{
    DetailGrid g;
    if (!v.isObject())
        return g;
    const QJsonObject o = v.toObject();
    g.enabled = flag(o, "enabled", false);
    g.titleHeight = clamp(o.value(QLatin1String("titleHeight")), g.titleHeight);
    g.rowHeight = clamp(o.value(QLatin1String("rowHeight")), g.rowHeight);
    g.lineWidth = clamp(o.value(QLatin1String("lineWidth")), g.lineWidth, 0, 1000);
    g.font = readFont(o.value(QLatin1String("font")));
    g.titleFont = readFont(o.value(QLatin1String("titleFont")));
    g.titleBackground = color(o, "titleBackground", QColor());
    g.fitWidth = flag(o, "fitWidth", true);
    g.autoColumns = flag(o, "autoColumns", false);
    g.totalLabel = text(o, "totalLabel", g.totalLabel);
    const QJsonArray columns = o.value(QLatin1String("columns")).toArray();
    // The limit is tested on the raw array, before any column is read.
    if (columns.size() > kMaxColumns)
        throw LimitError{QStringLiteral("模板中的列超过 %1 个").arg(kMaxColumns)};
    for (const QJsonValue& c : columns)
        if (c.isObject())
            g.columns.push_back(readColumn(c.toObject()));
    return g;
}

PageSetup readPage(const QJsonValue& v)
{
    PageSetup p;
    if (!v.isObject())
        return p;
    const QJsonObject o = v.toObject();
    p.paper = text(o, "paper", p.paper);
    // A name that paperSize doesn't know, such as "Custom", starts from the default A4 size.
    const QSize named = paperSize(p.paper).value_or(p.portraitSize);
    // Width and height in the file win over the size of the named paper. The minimum of 1 keeps
    // the page from having an empty side. Both are portrait measures; PageSetup::pageSize applies
    // the orientation.
    p.portraitSize = QSize(qMax(1, clamp(o.value(QLatin1String("width")), named.width())),
                           qMax(1, clamp(o.value(QLatin1String("height")), named.height())));
    p.orientation = text(o, "orientation") == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait;
    // If margins are missing this is an empty object, and each side falls back to 567 on its own.
    const QJsonObject m = o.value(QLatin1String("margins")).toObject();
    p.margins = QMargins(clamp(m.value(QLatin1String("left")), 567), clamp(m.value(QLatin1String("top")), 567),
                         clamp(m.value(QLatin1String("right")), 567), clamp(m.value(QLatin1String("bottom")), 567));
    return p;
}

Template readTemplate(const QJsonObject& o)
{
    Template t;
    t.title = text(o, "title");
    t.page = readPage(o.value(QLatin1String("page")));
    // Resolving over the default font leaves every key of the template font set, so it can serve
    // as the base for fonts with unset keys.
    t.font = readFont(o.value(QLatin1String("font"))).resolvedOver(defaultFont());
    for (const QJsonValue& v : o.value(QLatin1String("fields")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString name = text(f, "name");
        // The first of two fields with the same name wins, also when they differ in case. An entry
        // that is not an object has no name and is skipped here.
        if (!name.isEmpty() && t.fieldIndex(name) < 0)
            t.fields.push_back({name, fieldTypeFromName(text(f, "type"))});
    }
    for (const QJsonValue& v : o.value(QLatin1String("parameters")).toArray()) {
        const QJsonObject p = v.toObject();
        if (!text(p, "name").isEmpty())
            t.parameters.push_back({text(p, "name"), text(p, "value")});
    }
    int boxBudget = kMaxBoxes;
    const QJsonObject bands = o.value(QLatin1String("bands")).toObject();
    // A missing band reads as a default Band, which is why toJson may leave such bands out.
    for (int i = 0; i < kBandCount; ++i)
        t.bands[size_t(i)] = readBand(bands.value(QLatin1String(kBandKeys[i])), &boxBudget);
    t.grid = readGrid(o.value(QLatin1String("grid")));
    const QJsonObject labels = o.value(QLatin1String("labels")).toObject();
    // Each count is bounded to 0 to 50; if either is 0, LabelSheet::enabled is false and the
    // detail prints as rows.
    t.labels.columns = clamp(labels.value(QLatin1String("columns")), 0, 0, kMaxLabelsAcross);
    t.labels.rows = clamp(labels.value(QLatin1String("rows")), 0, 0, kMaxLabelsAcross);
    // Must come after the bands, the grid and the field list are read: it looks through boxes and
    // columns, and a field already declared keeps its type from the file.
    t.declareUsedFields();
    return t;
}

// ---- writing: defaults are left out

QJsonObject writeFont(const FontDef& f)
{
    QJsonObject o;
    if (f.family)
        o.insert(QLatin1String("family"), *f.family);
    if (f.size)
        o.insert(QLatin1String("size"), *f.size);
    // The test asks whether the key is set, not whether it is true. A bold set to false is written
    // too, because it overrides a bold base font.
    for (auto [key, member] : {std::pair{"bold", &FontDef::bold}, std::pair{"italic", &FontDef::italic},
                               std::pair{"underline", &FontDef::underline}})
        if (f.*member)
            o.insert(QLatin1String(key), *(f.*member));
    return o;
}

void putText(QJsonObject& o, const char* key, const QString& value)
{
    if (!value.isEmpty())
        o.insert(QLatin1String(key), value);
}

// `fallback` must be the value that the reader assumes for a missing key, or a flag would change
// on a save and load.
void putFlag(QJsonObject& o, const char* key, bool value, bool fallback = false)
{
    if (value != fallback)
        o.insert(QLatin1String(key), value);
}

void putFont(QJsonObject& o, const char* key, const FontDef& f)
{
    if (!f.isEmpty())
        o.insert(QLatin1String(key), writeFont(f));
}

// An invalid colour means none and is left out; the readers of backgrounds give an invalid colour
// back for the missing key.
void putColor(QJsonObject& o, const char* key, const QColor& c)
{
    if (c.isValid())
        o.insert(QLatin1String(key), c.name());
}

QJsonObject writeBox(const Box& b)
{
    // A default Box to compare with; readBox falls back to the same member values.
    const Box d;
    QJsonObject o{{QLatin1String("kind"), QLatin1String(kBoxKinds[int(b.kind)])},
                  {QLatin1String("x"), b.geom.x()}, {QLatin1String("y"), b.geom.y()},
                  {QLatin1String("w"), b.geom.width()}, {QLatin1String("h"), b.geom.height()}};
    putText(o, "name", b.name);
    putText(o, "text", b.text);
    // One entry for each BoxKind, in enum order; nullptr marks kinds without a source. Field and
    // barcode boxes share the key "field".
    static const char* const sourceKeys[] = {nullptr, "field", "parameter", "value", nullptr, nullptr, "field"};
    if (const char* key = sourceKeys[int(b.kind)])
        o.insert(QLatin1String(key), b.source);
    putText(o, "format", b.format);
    putFont(o, "font", b.font);
    if (b.align != d.align)
        o.insert(QLatin1String("align"), alignName(b.align));
    putFlag(o, "wrap", b.wrap);
    putText(o, "borders", b.borders);
    if (b.lineWidth != d.lineWidth)
        o.insert(QLatin1String("lineWidth"), b.lineWidth);
    if (b.color != d.color)
        putColor(o, "color", b.color);
    putColor(o, "background", b.background);
    putFlag(o, "zeroBlank", b.zeroBlank);
    return o;
}

QJsonObject writeColumn(const GridColumn& c)
{
    // Supplies the default alignments to compare with, which readColumn uses as its fallbacks.
    const GridColumn d;
    QJsonObject o{{QLatin1String("title"), c.title}, {QLatin1String("field"), c.field},
                  {QLatin1String("width"), c.width}};
    putText(o, "group", c.group);
    if (c.align != d.align)
        o.insert(QLatin1String("align"), alignName(c.align));
    if (c.titleAlign != d.titleAlign)
        o.insert(QLatin1String("titleAlign"), alignName(c.titleAlign));
    putText(o, "format", c.format);
    putFlag(o, "zeroBlank", c.zeroBlank);
    putFlag(o, "wrap", c.wrap);
    putFlag(o, "sum", c.sum);
    return o;
}

QJsonObject writeGrid(const DetailGrid& g)
{
    // These are written even at their defaults. For totalLabel this matters: an empty label left
    // out would come back as the default text.
    QJsonObject o{{QLatin1String("enabled"), g.enabled}, {QLatin1String("titleHeight"), g.titleHeight},
                  {QLatin1String("rowHeight"), g.rowHeight}, {QLatin1String("lineWidth"), g.lineWidth},
                  {QLatin1String("fitWidth"), g.fitWidth}, {QLatin1String("autoColumns"), g.autoColumns},
                  {QLatin1String("totalLabel"), g.totalLabel}};
    putFont(o, "font", g.font);
    putFont(o, "titleFont", g.titleFont);
    putColor(o, "titleBackground", g.titleBackground);
    QJsonArray columns;
    for (const GridColumn& c : g.columns)
        columns.append(writeColumn(c));
    o.insert(QLatin1String("columns"), columns);
    return o;
}

QJsonObject writePage(const PageSetup& p)
{
    const QMargins& m = p.margins;
    // The size is written as portrait even for landscape, next to the orientation. Writing the
    // turned size would make pageSize turn it a second time after loading.
    return {{QLatin1String("paper"), p.paper},
            {QLatin1String("width"), p.portraitSize.width()},
            {QLatin1String("height"), p.portraitSize.height()},
            {QLatin1String("orientation"), p.orientation == QPageLayout::Landscape ? QLatin1String("landscape")
                                                                                   : QLatin1String("portrait")},
            {QLatin1String("margins"), QJsonObject{{QLatin1String("left"), m.left()}, {QLatin1String("top"), m.top()},
                                                   {QLatin1String("right"), m.right()},
                                                   {QLatin1String("bottom"), m.bottom()}}}};
}

} // namespace

QString fieldTypeName(FieldType type)
{
    return QLatin1String(kFieldTypes[int(type)]);
}

// Any case is accepted, and an unknown or empty name gives position 0 of the table, "text".
FieldType fieldTypeFromName(const QString& name)
{
    return FieldType(indexOf(kFieldTypes, name.toLower(), 0));
}

// Gives the horizontal word, then a vertical one if a vertical flag is set: AlignRight with
// AlignTop gives "right top", while a column's plain AlignHCenter gives "center".
QString alignName(Qt::Alignment align)
{
    QString h = QStringLiteral("left");
    if (align & Qt::AlignHCenter)
        h = QStringLiteral("center");
    else if (align & Qt::AlignRight)
        h = QStringLiteral("right");
    if (!(align & Qt::AlignVertical_Mask))
        return h;
    const char* v = align & Qt::AlignTop ? "top" : align & Qt::AlignBottom ? "bottom" : "middle";
    return h + QLatin1Char(' ') + QLatin1String(v);
}

// The fallback is used just for an empty name. Otherwise both parts start from left and middle and
// the words replace them, so "top" gives left and top whatever the fallback holds. "left",
// "middle" and unknown words change nothing, and of two words for the same part the last wins.
Qt::Alignment alignFromName(const QString& name, Qt::Alignment fallback)
{
    if (name.isEmpty())
        return fallback;
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (part == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (part == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (part == QLatin1String("bottom"))
            v = Qt::AlignBottom;
    }
    return h | v;
}

// On failure the result is nullopt and the message goes to `error`, which may be null. On success
// `error` is left untouched, so the caller must judge by the result.
std::optional<Template> fromJson(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<Template> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Tested before parsing, so an oversized document costs no parsing work.
    if (bytes.size() > kMaxBytes)
        return fail(QStringLiteral("模板文件超过 4 MB"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Covers both broken JSON and valid JSON whose top level is not an object, such as an array;
    // the parse error tells which message fits.
    if (!doc.isObject())
        return fail(parseError.error != QJsonParseError::NoError
                        ? QStringLiteral("模板内容无法解析：%1").arg(parseError.errorString())
                        : QStringLiteral("不是打印模板"));
    const QJsonObject o = doc.object();
    // A missing or non-numeric version reads as 0 and is refused as well.
    if (o.value(QLatin1String("format")).toString() != QLatin1String(kFormat)
        || o.value(QLatin1String("version")).toInt() != 1)
        return fail(QStringLiteral("不是打印模板"));
    // LimitError must not leave this function, as callers expect a message and nullopt.
    try {
        return readTemplate(o);
    } catch (const LimitError& e) {
        return fail(e.message);
    }
}

QByteArray toJson(const Template& t)
{
    QJsonObject o{{QLatin1String("format"), QLatin1String(kFormat)}, {QLatin1String("version"), 1},
                  {QLatin1String("title"), t.title}, {QLatin1String("page"), writePage(t.page)},
                  {QLatin1String("font"), writeFont(t.font)}};
    QJsonArray fields;
    for (const FieldDef& f : t.fields)
        fields.append(QJsonObject{{QLatin1String("name"), f.name}, {QLatin1String("type"), fieldTypeName(f.type)}});
    o.insert(QLatin1String("fields"), fields);
    QJsonArray params;
    for (const Param& p : t.parameters)
        params.append(QJsonObject{{QLatin1String("name"), p.name}, {QLatin1String("value"), p.value}});
    o.insert(QLatin1String("parameters"), params);
    QJsonObject bands;
    for (int i = 0; i < kBandCount; ++i) {
        const Band& b = t.bands[size_t(i)];
        // Skips a band equal to the default. A hidden band with no height or boxes still differs
        // by its flag and is written.
        if (b == Band())
            continue;
        QJsonObject band{{QLatin1String("height"), b.height}};
        // Visible is the default for a band, so the key appears just for a hidden one.
        putFlag(band, "visible", b.visible, true);
        QJsonArray boxes;
        for (const Box& box : b.boxes)
            boxes.append(writeBox(box));
        band.insert(QLatin1String("boxes"), boxes);
        bands.insert(QLatin1String(kBandKeys[i]), band);
    }
    o.insert(QLatin1String("bands"), bands);
    o.insert(QLatin1String("grid"), writeGrid(t.grid));
    // A sheet that is off is left out and reads back as 0 × 0.
    if (t.labels.enabled())
        o.insert(QLatin1String("labels"),
                 QJsonObject{{QLatin1String("columns"), t.labels.columns}, {QLatin1String("rows"), t.labels.rows}});
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace rk::TemplateIo
