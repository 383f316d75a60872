#pragma once

#include "platform/report/Template.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLine>
#include <QStringList>
#include <QVariant>
#include <vector>

class QPainter;

namespace rk {

// Posted records: one value per declared field, in field order (short rows read as empty).
struct RecordTable {
    FieldList fields;
    std::vector<std::vector<QVariant>> rows;
    QVariant value(int row, int field) const;
    int count() const { return int(rows.size()); }
};

// One paint operation in twips; a page is a list of them.
struct DrawOp {
    enum class Kind { Text, Line, Frame, Fill };
    Kind kind = Kind::Text;
    QRect rect;
    QLine line;
    QString text;
    QFont font;
    Qt::Alignment align;
    bool wrap = false;
    QColor color = Qt::black;
    int width = 10;
};

struct PlacedBand {
    BandKind kind;
    int top;
    int record;   // whose values field boxes show; -1 none
};

struct PageLayout {
    std::vector<PlacedBand> bands;
    int bandsBeforeGrid = 0;  // bands painted before the title rows and detail rows
    int titleTop = -1;        // -1: no grid titles on this page
    int rowsTop = 0;
    int firstRow = 0;         // rows [firstRow, endRow) of Layout::rowHeights
    int endRow = 0;
};

struct Layout {
    QSize page;
    QRect body;
    std::vector<GridColumn> columns;   // as printed: auto columns made, widths fitted
    std::vector<int> columnX;
    std::vector<int> columnField;      // field index per column; -1 unbound or #row
    int titleRows = 0;
    int recordCount = 0;
    bool totalRow = false;             // the last row after the records holds the sums
    std::vector<int> rowHeights;
    std::vector<PageLayout> pages;
};

struct RenderContext {
    QString title;
    QHash<QString, QString> parameters;   // keys in lower case
    QDateTime now;
    double dotsPerInch = 1440;            // of the output painted on: barcodes keep to its dots
};

namespace Engine {
Layout paginate(const Template& t, const RecordTable& records, QSize pageTwips);
std::vector<DrawOp> pageOps(const Template& t, const RecordTable& records, const Layout& layout,
                            int page, const RenderContext& context);
// Titles ("group-title" when grouped) of the columns where some figure prints as "###".
QStringList narrowColumns(const Template& t, const RecordTable& records, const Layout& layout);
void paint(QPainter& painter, const std::vector<DrawOp>& ops);
} // namespace Engine

} // namespace rk
