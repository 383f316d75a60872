#pragma once

#include "platform/ui/grid/Align.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct ReportRows;
namespace ui { class FlexGrid; class PackedRows; class RowSource; struct FlexRow; }

// The look every report grid shares: header colour, the grey border and background of the
// rows a query appends, and the display formats of quantities, prices and amounts.
namespace reportgrid {

inline const QColor HeaderBackground{174, 198, 230};
inline const QColor DataBackground{255, 255, 218};
inline const QColor TotalBackground{251, 233, 138};
inline const QString AmountFormat = QStringLiteral("#,###.##");
inline const QString TotalLabel = QStringLiteral("合计");

// One column of a report grid: its header texts (one per header row), width in twips (0 keeps
// the grid's), data alignment and display format.
struct Column {
    Column(QString firstHead, QString secondHead, int twips, ui::Align alignment, QString displayFormat = {},
           bool hide = false)
        : head0(std::move(firstHead)), head1(std::move(secondHead)), width(twips), align(alignment),
          format(std::move(displayFormat)), hidden(hide) {}

    QString head0;
    QString head1;   // empty: the same text, merged down over both header rows
    int width;
    ui::Align align;
    QString format;
    bool hidden;
};

// Lays the grid out afresh: column count, header texts centred, widths, alignments, formats,
// and, with two header rows, equal header texts merged across row 0 and down each column.
// The data rows are removed. A window sets the widths once, when it opens: a later query keeps
// the widths the operator has given the columns.
enum class Widths { Set, Keep };
void layout(ui::FlexGrid& grid, const QList<Column>& columns, Widths widths = Widths::Keep);
// Replaces the data rows by `rows`, subtotal and 合计 rows in the total look, then shows them.
void fill(ui::FlexGrid& grid, const ReportRows& rows);
// Each shown column of figures widened to its widest figure, 合计 rows included, where it is
// narrower: a width kept from an earlier opening is the least a column gets, never a cut.
void widenToFigures(ui::FlexGrid& grid);
// After a fill: each shown column of figures widened to its widest one, 合计 rows included,
// so that none shows cut (in a long list, the widest of its first and last rows and of rows
// spread between); the first data row current and at the top.
void showFilled(ui::FlexGrid& grid);

// "#,###" without decimals, else "#,###0." and one "#" per decimal.
QString quantityFormat(int decimals);
// As the quantity format, but "#,###.##" without decimals.
QString priceFormat(int decimals);

// The grey side and inner lines of a report row (also drawn on header rows).
void drawRowBorder(ui::FlexGrid& grid, int row);
// Appends a row of cells (column 0 first) styled as a data row or as the 合计 row.
int appendDataRow(ui::FlexGrid& grid, const QStringList& cells);
// The look of a row made on a reading thread (PackedRows::append): a data row or one in the
// 合计 look, shown or hidden. A row appended without one is a shown data row.
int rowLook(bool total, bool hidden);
// Appends rows made on a reading thread, each in its look, for reports of very many rows.
void appendRows(ui::FlexGrid& grid, ui::PackedRows&& rows);
// Lists the source's rows as the grid's data rows, in the data look, read a page at a time;
// `unread` as FlexModel::setRowSource takes it.
void showRows(ui::FlexGrid& grid, std::shared_ptr<ui::RowSource> rows, std::vector<ui::FlexRow> unread = {});
int appendTotalRow(ui::FlexGrid& grid, const QStringList& cells);

// A number as a cell holds it: the shortest decimal text, never exponent form.
QString cellNumber(double value);

} // namespace reportgrid
