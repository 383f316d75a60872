/*
 * Lays current-stock rows out in a grid. One table of column definitions per layout drives titles,
 * widths, alignment, number patterns and the order of the cells, which keeps header, data and
 * totals in step. show() has prepare() empty the grid and set its columns, packs the rows as
 * tab-joined UTF-8 while it sums quantity and amount, and then appends them in one bulk step with
 * the totals row below.
 */
#include "modules/currentstock/TimeStockGrid.h"

#include "platform/db/SqlFunctions.h"
#include "platform/report/ValueFormatter.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/PackedRows.h"

#include <algorithm>
#include <iterator>

namespace {

// What a column holds, whatever its place: cell texts and number patterns are chosen by role, so
// most columns can move within a table without a change elsewhere. Column 0, column 1 and the last
// one are also used by position.
enum class Role { Blank, Stock, Code, Name, Model, Batch, Qty, Unit, Price, Amount, Min, Max, ItemId };

struct ColumnDef {
    Role role;
    const char* title;
    int width;   // twips
    ui::Align align;
};

// The item id must stay last and keep the title fitemid in both tables: itemIdColumn() returns the
// last index, and prepare() recognises a grid already laid out by that title.
const ColumnDef PerItemColumns[] = {
    {Role::Blank, "", 900, ui::Align::General},       {Role::Code, "代码", 1500, ui::Align::Left},
    {Role::Name, "名称", 1500, ui::Align::Left},       {Role::Model, "规格型号", 1140, ui::Align::Left},
    {Role::Qty, "数量", 1260, ui::Align::Right},       {Role::Unit, "计量单位", 1320, ui::Align::Left},
    {Role::Price, "单价", 1290, ui::Align::Right},     {Role::Amount, "金额", 1380, ui::Align::Right},
    {Role::Min, "最低库存", 1110, ui::Align::Right},   {Role::Max, "最高库存", 1035, ui::Align::Right},
    {Role::ItemId, "fitemid", 900, ui::Align::General},
};

// Stock stands twice because column 0 is hidden; the name the user sees is the one in column 1.
// The 13 columns here against 11 per item are how prepare() notices a change of layout.
const ColumnDef PerWarehouseColumns[] = {
    {Role::Stock, "", 900, ui::Align::General},        {Role::Stock, "仓库", 1500, ui::Align::Left},
    {Role::Code, "代码", 1500, ui::Align::Left},       {Role::Name, "名称", 1500, ui::Align::Left},
    {Role::Model, "规格型号", 1140, ui::Align::Left},  {Role::Batch, "批次", 900, ui::Align::Left},
    {Role::Qty, "数量", 1260, ui::Align::Right},       {Role::Unit, "计量单位", 1320, ui::Align::Left},
    {Role::Price, "单价", 1290, ui::Align::Right},     {Role::Amount, "金额", 1380, ui::Align::Right},
    {Role::Min, "最低库存", 1110, ui::Align::Right},   {Role::Max, "最高库存", 1035, ui::Align::Right},
    {Role::ItemId, "fitemid", 900, ui::Align::General},
};

// Room for most rows' texts, so that a row is written into one piece of memory.
constexpr qsizetype kRowBytes = 160;

const QColor FrameColor(162, 162, 162);
const QColor RowTint(255, 255, 218);
const QColor TotalsTint(251, 233, 138);
const ui::RowBorder RowFrame{FrameColor, true, true, true, true, false, false};

std::pair<const ColumnDef*, int> columnsOf(TimeStockGrid::Layout layout)
{
    if (layout == TimeStockGrid::Layout::PerItem)
        return {PerItemColumns, int(std::size(PerItemColumns))};
    return {PerWarehouseColumns, int(std::size(PerWarehouseColumns))};
}

// Column 0 is hidden by its place in both layouts, whatever its role.
bool hidden(const ColumnDef& def, int col)
{
    return col == 0 || def.role == Role::Batch || def.role == Role::ItemId;
}

// Zero is shown blank, so it is stored blank.
void appendQuantity(QByteArray& to, double value)
{
    if (value != 0)
        rk::ValueFormatter::appendDecimalText(to, value);
}

// A limit that is null and a limit of 0 both leave the cell blank.
void appendLimit(QByteArray& to, const QVariant& value)
{
    if (!value.isNull())
        appendQuantity(to, value.toDouble());
}

// The grid keeps a row's cells joined by tabs, so a tab inside a value becomes a space.
void appendText(QByteArray& to, const QString& text)
{
    // Only the text just added is searched; the tabs before this point separate the cells and must
    // stay.
    const qsizetype at = to.size();
    to += text.toUtf8();
    std::replace(to.begin() + at, to.end(), '\t', ' ');
}

// Appends one cell's text or nothing at all. The caller writes the tabs, so an empty cell still
// keeps its place in the row.
void appendCell(QByteArray& to, Role role, const TimeStockRow& row, const TimeStockGrid::Options& options)
{
    // The cost is left out of the grid's data, not merely hidden, so it cannot be reached through
    // the cells either.
    if (!options.withCost && (role == Role::Price || role == Role::Amount))
        return;
    switch (role) {
    case Role::Stock: return appendText(to, row.stockName);
    case Role::Code: return appendText(to, row.itemNumber);
    case Role::Name: return appendText(to, row.itemName);
    case Role::Model: return appendText(to, row.model);
    case Role::Unit: return appendText(to, row.unit);
    case Role::Qty: return appendQuantity(to, row.qty);
    case Role::Amount: return appendQuantity(to, row.amount);
    case Role::Min: return appendLimit(to, row.minQty);
    case Role::Max: return appendLimit(to, row.maxQty);
    case Role::ItemId: to += QByteArray::number(row.itemId); return;
    case Role::Price: {
        // The price is worked out from the row: 3 pieces worth 10 give 3.333..., stored as 3.33
        // when rounding to 2 decimals. A quantity of 0 gives a price of 0, and so a blank cell,
        // instead of a division by zero.
        const double price = row.qty == 0 ? 0 : row.amount / row.qty;
        return appendQuantity(to, options.roundPrice ? db::roundHalfAway(price, options.priceDecimals) : price);
    }
    case Role::Blank:
    case Role::Batch: return;
    }
}

// A row's cells as the grid keeps them: UTF-8 joined by tabs.
QByteArray packedRow(TimeStockGrid::Layout layout, const TimeStockRow& row, const TimeStockGrid::Options& options)
{
    const auto [defs, count] = columnsOf(layout);
    QByteArray packed;
    packed.reserve(kRowBytes);
    for (int col = 0; col < count; ++col) {
        // A tab goes before each cell but the first, so the 11 columns per item give 10 tabs
        // however many cells are empty.
        if (col > 0)
            packed += '\t';
        appendCell(packed, defs[col].role, row, options);
    }
    return packed;
}

// The 合计 row: the quantity and, where costs are shown, the amount.
QByteArray totalsRow(TimeStockGrid::Layout layout, double qty, double amount, const TimeStockGrid::Options& options)
{
    const auto [defs, count] = columnsOf(layout);
    QByteArray packed;
    for (int col = 0; col < count; ++col) {
        if (col > 0)
            packed += '\t';
        // Column 1 is the first one shown: the item code per item, the warehouse per warehouse.
        if (col == 1)
            packed += QStringLiteral("合计").toUtf8();
        else if (defs[col].role == Role::Qty)
            appendQuantity(packed, qty);
        else if (defs[col].role == Role::Amount && options.withCost)
            appendQuantity(packed, amount);
    }
    return packed;
}

// The limits take the quantity's decimals; text columns and the item id get an empty pattern.
QString patternOf(Role role, const TimeStockGrid::Options& options)
{
    switch (role) {
    case Role::Qty:
    case Role::Min:
    case Role::Max: return TimeStockGrid::quantityPattern(options.qtyDecimals);
    case Role::Price: return TimeStockGrid::pricePattern(options.priceDecimals);
    case Role::Amount: return QStringLiteral("#,###.##");
    default: return QString();
    }
}

} // namespace

// 2 decimals give #,###0.## and 0 gives #,### without a decimal point.
QString TimeStockGrid::quantityPattern(int decimals)
{
    return decimals <= 0 ? QStringLiteral("#,###") : QStringLiteral("#,###0.") + QString(decimals, QLatin1Char('#'));
}

// Unlike a quantity, a price with 0 decimals keeps two optional places: 0 gives #,###.## and 3
// gives #,###0.###.
QString TimeStockGrid::pricePattern(int decimals)
{
    return decimals <= 0 ? QStringLiteral("#,###.##") : QStringLiteral("#,###0.") + QString(decimals, QLatin1Char('#'));
}

// 10 per item and 12 per warehouse.
int TimeStockGrid::itemIdColumn(Layout layout)
{
    return columnsOf(layout).second - 1;
}

void TimeStockGrid::prepare(ui::FlexGrid& grid, Layout layout, const Options& options)
{
    const auto [defs, count] = columnsOf(layout);
    // Widths are the design's only for a new layout; a refill keeps the operator's.
    const bool newLayout = grid.columnCount() != count || grid.text(0, count - 1) != QLatin1String("fitemid");
    // Both tests of newLayout look at the old columns, so they have to come before the grid is
    // changed here.
    grid.setRowCount(grid.fixedRows());
    grid.setColumnCount(count);
    for (int col = 0; col < count; ++col) {
        const ColumnDef& def = defs[col];
        QString title = QString::fromUtf8(def.title);
        // With the word 货品 the titles read 货品代码 and 货品名称.
        if (def.role == Role::Code || def.role == Role::Name)
            title.prepend(options.itemWord);
        grid.setText(0, col, title);
        grid.setHeaderAlign(col, ui::Align::Center);
        grid.setColumnAlign(col, def.align);
        grid.setColumnFormat(col, patternOf(def.role, options));
        grid.setColumnHidden(col, hidden(def, col));
        if (newLayout)
            grid.setColumnWidthTwips(col, def.width);
    }
}

void TimeStockGrid::show(ui::FlexGrid& grid, Layout layout, const QList<TimeStockRow>& rows, const Options& options)
{
    prepare(grid, layout, options);
    double qtyTotal = 0;
    double amountTotal = 0;
    // Takes the column count that prepare() has just set, which is the number of cells packedRow()
    // writes for the same layout.
    ui::PackedRows packed(grid.columnCount());
    for (const TimeStockRow& row : rows) {
        packed.append(packedRow(layout, row, options));
        // Summed from the rows' own values, so the rounding of prices does not reach the totals.
        qtyTotal += row.qty;
        amountTotal += row.amount;
    }
    grid.beginBulk();
    grid.model()->appendRows(std::move(packed), RowTint, RowFrame);
    // An empty list gets no totals row and leaves just the fixed rows.
    if (!rows.isEmpty()) {
        const int r = grid.model()->appendRowUtf8(totalsRow(layout, qtyTotal, amountTotal, options));
        grid.setRowBorder(r, RowFrame);
        grid.setRowBackground(r, TotalsTint);
    }
    grid.endBulk();
}
