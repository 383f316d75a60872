#pragma once

#include "platform/report/FieldList.h"

#include <QColor>
#include <QMargins>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace rk {

// All lengths are twips (1/1440 inch).
enum class BandKind { ReportHeader, PageHeader, ColumnHeader, Detail, PageFooter, ReportFooter };
enum class BoxKind { Text, Field, Parameter, System, Line, Rect, Barcode };

constexpr int kBandCount = 6;
constexpr int kMaxCoordinate = 200000;
constexpr double kTwipsPerMm = 1440 / 25.4;

bool isNumeric(FieldType type);

// A length that comes from outside (a template file, a typed value) as twips within
// [low, high]. It is bounded before it is rounded, so no value can overflow; not a number
// gives `fallback`.
int boundedTwips(double twips, int fallback, int low = 0, int high = kMaxCoordinate);
int boundedTwipsFromMm(double mm, int fallback);
// A font size from outside, in points, within 1 to 200; not a number gives the default size.
double boundedPointSize(double points);

// A font whose unset keys are taken from the font it is resolved against.
struct FontDef {
    std::optional<QString> family;
    std::optional<double> size;   // points
    std::optional<bool> bold, italic, underline;

    FontDef resolvedOver(const FontDef& base) const;
    bool isEmpty() const { return !family && !size && !bold && !italic && !underline; }
    bool operator==(const FontDef&) const = default;
};

FontDef defaultFont();   // 宋体 9 pt, every key set

struct Param {
    QString name;
    QString value;
    bool operator==(const Param&) const = default;
};

struct Box {
    BoxKind kind = BoxKind::Text;
    QString name;
    QRect geom;
    QString text;     // static text, or the prefix of a value
    QString source;   // field, parameter or system value name
    QString format;
    FontDef font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString borders;  // subset of "LTRB"
    int lineWidth = 10;
    QColor color = Qt::black;
    QColor background;  // invalid = none
    bool zeroBlank = false;
    bool operator==(const Box&) const = default;
};

struct Band {
    int height = 0;
    bool visible = true;
    std::vector<Box> boxes;
    bool printed() const { return visible && height > 0; }
    bool operator==(const Band&) const = default;
};

struct GridColumn {
    QString title;
    QString group;
    QString field;    // a field name, or "#row"
    int width = 1000;
    Qt::Alignment align = Qt::AlignLeft;
    Qt::Alignment titleAlign = Qt::AlignHCenter;
    QString format;
    bool zeroBlank = false;
    bool wrap = false;
    bool sum = false;
    bool operator==(const GridColumn&) const = default;
};

struct DetailGrid {
    bool enabled = false;
    int titleHeight = 330;
    int rowHeight = 300;
    int lineWidth = 10;
    FontDef font;
    FontDef titleFont;
    QColor titleBackground;
    bool fitWidth = true;
    bool autoColumns = false;
    QString totalLabel = QStringLiteral("合计");
    std::vector<GridColumn> columns;

    bool hasGroups() const;
    bool hasSums() const;
    bool operator==(const DetailGrid&) const = default;
};

// The most labels a sheet holds across or down.
constexpr int kMaxLabelsAcross = 50;

// A sheet of labels: the detail band is one label, printed `columns` across and `rows` down
// each page, the body shared out evenly among them. Off (0 × 0): the detail prints as rows.
struct LabelSheet {
    int columns = 0;
    int rows = 0;
    bool enabled() const { return columns > 0 && rows > 0; }
    bool operator==(const LabelSheet&) const = default;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");
    QSize portraitSize{11906, 16838};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMargins margins{567, 567, 567, 567};

    QSize pageSize() const;    // as printed, orientation applied
    QRect bodyRect() const;    // page minus margins
    bool operator==(const PageSetup&) const = default;
};

// Portrait size of a named paper; nullopt for "Custom" and unknown names.
std::optional<QSize> paperSize(const QString& paper);

struct Template {
    QString title;
    PageSetup page;
    FontDef font = defaultFont();
    FieldList fields;
    std::vector<Param> parameters;
    std::array<Band, kBandCount> bands;
    DetailGrid grid;
    LabelSheet labels;

    Band& band(BandKind k) { return bands[size_t(k)]; }
    const Band& band(BandKind k) const { return bands[size_t(k)]; }
    int fieldIndex(const QString& name) const;   // case-insensitive; -1 when absent
    // Declares every field a box or column names but the field list lacks, as text.
    void declareUsedFields();
    // Prints on `paper` from now on: the bands' boxes and the grid's columns keep their share
    // of the body's width, so a heading laid out for one paper stays whole on another.
    void takePaper(const PageSetup& paper);
    bool operator==(const Template&) const = default;
};

} // namespace rk
