/*
 * Builds the rows the property sheet shows for a template, a band, a box or the detail grid. Each
 * row is a pair of closures that read and write through the Template pointer, so the template must
 * outlive its rows. Small helpers cover the common cases: member for a plain setting, font for one
 * that inherits what it leaves unset, and geometry for one part of a box's rectangle. Lengths pass
 * through here in twips; the millimetres are the editor's affair.
 */
#include "platform/report/PropertySets.h"

#include "platform/report/TemplateIo.h"

#include <QFont>

namespace rk {

namespace {

using Kind = Property::Kind;

// The order matches the alignment labels in forBox, and the index links the two: 4 is "center
// middle" here and 居中 there. Change both lists together.
const QStringList kAlignNames{"left top", "center top", "right top", "left middle", "center middle",
                              "right middle", "left bottom", "center bottom", "right bottom"};

// The fallbacks count only for parts still unset after resolving; a definition with nothing set
// becomes 宋体 at 9 points, with no bold, italic or underline.
QFont toQFont(const FontDef& d)
{
    QFont f(d.family.value_or(QStringLiteral("宋体")));
    f.setPointSizeF(d.size.value_or(9));
    f.setBold(d.bold.value_or(false));
    f.setItalic(d.italic.value_or(false));
    f.setUnderline(d.underline.value_or(false));
    return f;
}

// Sets all five parts, so a font that has been picked no longer inherits any of them. pointSizeF
// is -1 for a font sized in pixels, which is one reason the size goes through boundedPointSize.
FontDef fromQFont(const QFont& f)
{
    FontDef d;
    d.family = f.family();
    d.size = boundedPointSize(f.pointSizeF());
    d.bold = f.bold();
    d.italic = f.italic();
    d.underline = f.underline();
    return d;
}

// A row for a setting that needs no checking. ref is called at each read and write instead of
// keeping a reference, which would dangle once a vector of boxes moved. A value that doesn't
// convert is stored as T's default, so "abc" for an int gives 0.
template <typename T>
Property member(const QString& label, Kind kind, std::function<T&()> ref)
{
    return {label, kind, [ref] { return QVariant::fromValue(ref()); },
            [ref](const QVariant& v) { ref() = v.value<T>(); }, {}};
}

// Reads the font as it will look, with unset parts taken from base, but writes into the setting's
// own definition. base is called at each read, so a change to the inherited font shows the next
// time the row is read.
Property font(const QString& label, std::function<FontDef&()> ref, std::function<FontDef()> base)
{
    return {label, Kind::Font, [ref, base] { return QVariant::fromValue(toQFont(ref().resolvedOver(base()))); },
            [ref](const QVariant& v) { ref() = fromQFont(v.value<QFont>()); }, {}};
}

// Suggestions for a box's source, taken from the template as it is now: field names for fields and
// barcodes, parameter names for parameters, fixed names for system values. Other kinds get an
// empty list.
QStringList sourceChoices(const Template& t, BoxKind kind)
{
    QStringList out;
    if (kind == BoxKind::Field || kind == BoxKind::Barcode)
        for (const FieldDef& f : t.fields)
            out << f.name;
    if (kind == BoxKind::Parameter)
        for (const Param& p : t.parameters)
            out << p.name;
    if (kind == BoxKind::System)
        out << QStringLiteral("title") << QStringLiteral("page") << QStringLiteral("pageCount")
            << QStringLiteral("pageOfPages") << QStringLiteral("date") << QStringLiteral("time")
            << QStringLiteral("dateTime");
    return out;
}

// Geometry of a box in millimetres: x, y, width, height.
Property geometry(const QString& label, std::function<Box&()> box, int part)
{
    auto get = [box, part] {
        const QRect g = box().geom;
        // part picks from this order: 0 is x, 1 is y, 2 is width, 3 is height. The setter's cases
        // follow the same order.
        const int values[] = {g.x(), g.y(), g.width(), g.height()};
        return QVariant(values[part]);
    };
    auto set = [box, part](const QVariant& v) {
        QRect& g = box().geom;
        const int n = qBound(0, v.toInt(), kMaxCoordinate);
        // moveLeft and moveTop keep the size. With x 100 and width 500, setting x to 300 leaves
        // the width at 500; setLeft would hold the right edge and shrink it to 300.
        switch (part) {
        case 0: g.moveLeft(n); break;
        case 1: g.moveTop(n); break;
        case 2: g.setWidth(n); break;
        default: g.setHeight(n); break;
        }
    };
    return {label, Kind::Millimetres, get, set, {}};
}

} // namespace

std::vector<Property> PropertySets::forTemplate(Template* t)
{
    // Static, so the closures below can use it without capturing it, long after this call has
    // returned.
    static const QStringList papers{"A4", "A5", "B5", "Letter"};
    std::vector<Property> rows{member<QString>(QStringLiteral("标题"), Kind::Text, [t]() -> QString& { return t->title; })};
    // indexOf gives -1 for a paper outside the list, and qMax turns that into 0, so such a page
    // shows as A4 while the template keeps its own paper.
    rows.push_back({QStringLiteral("纸张"), Kind::Choice, [t] { return QVariant(qMax(0, int(papers.indexOf(t->page.paper)))); },
                    [t](const QVariant& v) {
                        t->page.paper = papers.value(v.toInt());
                        // The size is stored upright whatever the orientation, which has a row of
                        // its own. A name paperSize doesn't know leaves the size as it was.
                        t->page.portraitSize = paperSize(t->page.paper).value_or(t->page.portraitSize);
                    },
                    papers});
    rows.push_back({QStringLiteral("方向"), Kind::Choice,
                    [t] { return QVariant(t->page.orientation == QPageLayout::Landscape ? 1 : 0); },
                    [t](const QVariant& v) { t->page.orientation = v.toInt() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait; },
                    {QStringLiteral("纵向"), QStringLiteral("横向")}});
    // Left, top, right, bottom: the getter's array and the setter's chain of conditions both rely
    // on this order.
    const char* const sides[] = {"左边距", "上边距", "右边距", "下边距"};
    for (int side = 0; side < 4; ++side) {
        rows.push_back({QString::fromUtf8(sides[side]), Kind::Millimetres,
                        [t, side] {
                            const QMargins& m = t->page.margins;
                            const int v[] = {m.left(), m.top(), m.right(), m.bottom()};
                            return QVariant(v[side]);
                        },
                        [t, side](const QVariant& v) {
                            QMargins& m = t->page.margins;
                            const int n = qBound(0, v.toInt(), kMaxCoordinate);
                            side == 0 ? m.setLeft(n) : side == 1 ? m.setTop(n) : side == 2 ? m.setRight(n) : m.setBottom(n);
                        },
                        {}});
    }
    rows.push_back(font(QStringLiteral("字体"), [t]() -> FontDef& { return t->font; }, [] { return defaultFont(); }));
    // A label sheet: how many labels across and down a page holds.
    if (t->labels.enabled()) {
        // The pointers lead into the template itself, so they hold as long as it lives. Both
        // counts share one upper limit, and a 0 from the editor is stored as 1.
        for (int* count : {&t->labels.columns, &t->labels.rows})
            rows.push_back({count == &t->labels.columns ? QStringLiteral("标签列数") : QStringLiteral("标签行数"), Kind::Integer,
                            [count] { return QVariant(*count); },
                            [count](const QVariant& v) { *count = qBound(1, v.toInt(), kMaxLabelsAcross); }, {}});
    }
    return rows;
}

std::vector<Property> PropertySets::forBand(Template* t, BandKind kind)
{
    // Looks the band up by kind at each call. The explicit Band& return type matters: without it
    // the lambda would return a copy and edits would be lost.
    auto band = [t, kind]() -> Band& { return t->band(kind); };
    return {member<int>(QStringLiteral("高度"), Kind::Millimetres, [band]() -> int& { return band().height; }),
            member<bool>(QStringLiteral("可见"), Kind::Check, [band]() -> bool& { return band().visible; })};
}

std::vector<Property> PropertySets::forBox(Template* t, BandKind kind, int index)
{
    // Finds the box again by its index at each call, so boxes appended to the band do no harm.
    // There is no range check: index must be valid now and at each later use, and removing an
    // earlier box makes the rows point at its neighbour.
    std::function<Box&()> box = [t, kind, index]() -> Box& { return t->band(kind).boxes[size_t(index)]; };
    static const QStringList kinds{"文本", "字段", "参数", "系统值", "直线", "矩形", "条码"};
    std::vector<Property> rows;
    // The index is cast straight to BoxKind and back, so the names must stay in the order of that
    // enum. With seven names the value is held to 0..6.
    rows.push_back({QStringLiteral("类型"), Kind::Choice, [box] { return QVariant(int(box().kind)); },
                    [box](const QVariant& v) { box().kind = BoxKind(qBound(0, v.toInt(), int(kinds.size()) - 1)); }, kinds});
    rows.push_back(member<QString>(QStringLiteral("文本"), Kind::Text, [box]() -> QString& { return box().text; }));
    // Indexed by BoxKind like the names above. A null means the kind has no source and gets no
    // such row; a barcode, index 6, reads a field. Since the row is chosen now, a changed kind
    // needs a new set of rows.
    static const char* const sourceLabels[] = {nullptr, "字段", "参数", "系统值", nullptr, nullptr, "字段"};
    if (const char* label = sourceLabels[int(box().kind)]) {
        Property source = member<QString>(QString::fromUtf8(label), Kind::EditableChoice,
                                          [box]() -> QString& { return box().source; });
        // A snapshot of the names; fields added to the template later appear when the rows are
        // next built.
        source.choices = sourceChoices(*t, box().kind);
        rows.push_back(source);
    }
    rows.push_back(member<QString>(QStringLiteral("格式"), Kind::Text, [box]() -> QString& { return box().format; }));
    rows.push_back(font(QStringLiteral("字体"), [box]() -> FontDef& { return box().font; }, [t] { return t->font; }));
    rows.push_back({QStringLiteral("对齐"), Kind::Choice,
                    [box] { return QVariant(qMax(0, int(kAlignNames.indexOf(TemplateIo::alignName(box().align))))); },
                    [box](const QVariant& v) { box().align = TemplateIo::alignFromName(kAlignNames.value(v.toInt()), box().align); },
                    {"左上", "中上", "右上", "左中", "居中", "右中", "左下", "中下", "右下"}});
    rows.push_back(member<bool>(QStringLiteral("换行"), Kind::Check, [box]() -> bool& { return box().wrap; }));
    // Keeps only the letters L, T, R and B, once each and in that order, because the loop runs
    // over the allowed letters and not over the input: "br b" is stored as "RB", and "xyz" as
    // nothing.
    rows.push_back({QStringLiteral("边框"), Kind::Text, [box] { return QVariant(box().borders); },
                    [box](const QVariant& v) {
                        QString b;
                        for (QChar c : QStringLiteral("LTRB"))
                            if (v.toString().contains(c, Qt::CaseInsensitive))
                                b += c;
                        box().borders = b;
                    },
                    {}});
    rows.push_back(member<int>(QStringLiteral("线宽"), Kind::Integer, [box]() -> int& { return box().lineWidth; }));
    rows.push_back(member<QColor>(QStringLiteral("颜色"), Kind::Color, [box]() -> QColor& { return box().color; }));
    rows.push_back(member<QColor>(QStringLiteral("底色"), Kind::Color, [box]() -> QColor& { return box().background; }));
    rows.push_back(member<bool>(QStringLiteral("零值不显示"), Kind::Check, [box]() -> bool& { return box().zeroBlank; }));
    const char* const parts[] = {"X", "Y", "宽", "高"};
    for (int part = 0; part < 4; ++part)
        rows.push_back(geometry(QString::fromUtf8(parts[part]), box, part));
    return rows;
}

// The title font resolves in two steps, over the grid's font and then the template's. With no size
// set on the title or the grid and 12 on the template, the title row shows 12.
std::vector<Property> PropertySets::forGrid(Template* t)
{
    auto grid = [t]() -> DetailGrid& { return t->grid; };
    return {member<bool>(QStringLiteral("启用"), Kind::Check, [grid]() -> bool& { return grid().enabled; }),
            member<int>(QStringLiteral("行高"), Kind::Millimetres, [grid]() -> int& { return grid().rowHeight; }),
            member<int>(QStringLiteral("标题高"), Kind::Millimetres, [grid]() -> int& { return grid().titleHeight; }),
            member<int>(QStringLiteral("线宽"), Kind::Integer, [grid]() -> int& { return grid().lineWidth; }),
            font(QStringLiteral("字体"), [grid]() -> FontDef& { return grid().font; }, [t] { return t->font; }),
            font(QStringLiteral("标题字体"), [grid]() -> FontDef& { return grid().titleFont; },
                 [t] { return t->grid.font.resolvedOver(t->font); }),
            member<bool>(QStringLiteral("适应页宽"), Kind::Check, [grid]() -> bool& { return grid().fitWidth; }),
            member<bool>(QStringLiteral("自动列"), Kind::Check, [grid]() -> bool& { return grid().autoColumns; }),
            member<QString>(QStringLiteral("合计标签"), Kind::Text, [grid]() -> QString& { return grid().totalLabel; })};
}

} // namespace rk
