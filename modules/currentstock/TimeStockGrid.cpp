#include "modules/currentstock/TimeStockGrid.h"

#include "platform/db/SqlFunctions.h"
#include "platform/report/ValueFormatter.h"
#include "platform/ui/grid/FlexGrid.h"

#include <iterator>

namespace {

enum class Role { Blank, Stock, Code, Name, Model, Batch, Qty, Unit, Price, Amount, Min, Max, ItemId };

struct ColumnDef {
    Role role;
    const char* title;
    int width;   // twips
    ui::Align align;
};

const ColumnDef PerItemColumns[] = {
    {Role::Blank, "", 900, ui::Align::General},       {Role::Code, "代码", 1500, ui::Align::Left},
    {Role::Name, "名称", 1500, ui::Align::Left},       {Role::Model, "规格型号", 1140, ui::Align::Left},
    {Role::Qty, "数量", 1260, ui::Align::Right},       {Role::Unit, "计量单位", 1320, ui::Align::Left},
    {Role::Price, "单价", 1290, ui::Align::Right},     {Role::Amount, "金额", 1380, ui::Align::Right},
    {Role::Min, "最低库存", 1110, ui::Align::Right},   {Role::Max, "最高库存", 1035, ui::Align::Right},
    {Role::ItemId, "fitemid", 900, ui::Align::General},
};

const ColumnDef PerWarehouseColumns[] = {
    {Role::Stock, "", 900, ui::Align::General},        {Role::Stock, "仓库", 1500, ui::Align::Left},
    {Role::Code, "代码", 1500, ui::Align::Left},       {Role::Name, "名称", 1500, ui::Align::Left},
    {Role::Model, "规格型号", 1140, ui::Align::Left},  {Role::Batch, "批次", 900, ui::Align::Left},
    {Role::Qty, "数量", 1260, ui::Align::Right},       {Role::Unit, "计量单位", 1320, ui::Align::Left},
    {Role::Price, "单价", 1290, ui::Align::Right},     {Role::Amount, "金额", 1380, ui::Align::Right},
    {Role::Min, "最低库存", 1110, ui::Align::Right},   {Role::Max, "最高库存", 1035, ui::Align::Right},
    {Role::ItemId, "fitemid", 900, ui::Align::General},
};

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

bool hidden(const ColumnDef& def, int col)
{
    return col == 0 || def.role == Role::Batch || def.role == Role::ItemId;
}

// Zero is shown blank, so it is stored blank.
QString quantityText(double value)
{
    return value == 0 ? QString() : rk::ValueFormatter::decimalText(value);
}

QString limitText(const QVariant& value)
{
    return value.isNull() ? QString() : quantityText(value.toDouble());
}

// appendRow splits at tabs, so a tab inside a value must not reach it.
QString clean(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

QString cell(Role role, const TimeStockRow& row, const TimeStockGrid::Options& options)
{
    if (!options.withCost && (role == Role::Price || role == Role::Amount))
        return QString();
    switch (role) {
    case Role::Stock: return clean(row.stockName);
    case Role::Code: return clean(row.itemNumber);
    case Role::Name: return clean(row.itemName);
    case Role::Model: return clean(row.model);
    case Role::Unit: return clean(row.unit);
    case Role::Qty: return quantityText(row.qty);
    case Role::Amount: return quantityText(row.amount);
    case Role::Min: return limitText(row.minQty);
    case Role::Max: return limitText(row.maxQty);
    case Role::ItemId: return QString::number(row.itemId);
    case Role::Price: {
        const double price = row.qty == 0 ? 0 : row.amount / row.qty;
        return quantityText(options.roundPrice ? db::roundHalfAway(price, options.priceDecimals) : price);
    }
    case Role::Blank:
    case Role::Batch: return QString();
    }
    return QString();
}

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

QString TimeStockGrid::quantityPattern(int decimals)
{
    return decimals <= 0 ? QStringLiteral("#,###") : QStringLiteral("#,###0.") + QString(decimals, QLatin1Char('#'));
}

QString TimeStockGrid::pricePattern(int decimals)
{
    return decimals <= 0 ? QStringLiteral("#,###.##") : QStringLiteral("#,###0.") + QString(decimals, QLatin1Char('#'));
}

int TimeStockGrid::itemIdColumn(Layout layout)
{
    return columnsOf(layout).second - 1;
}

void TimeStockGrid::prepare(ui::FlexGrid& grid, Layout layout, const Options& options)
{
    const auto [defs, count] = columnsOf(layout);
    // Widths are the design's only for a new layout; a refill keeps the operator's.
    const bool newLayout = grid.columnCount() != count || grid.text(0, count - 1) != QLatin1String("fitemid");
    grid.setRowCount(grid.fixedRows());
    grid.setColumnCount(count);
    for (int col = 0; col < count; ++col) {
        const ColumnDef& def = defs[col];
        QString title = QString::fromUtf8(def.title);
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
    const auto [defs, count] = columnsOf(layout);
    double qtyTotal = 0;
    double amountTotal = 0;
    grid.beginBulk();
    for (const TimeStockRow& row : rows) {
        QStringList cells;
        cells.reserve(count);
        for (int col = 0; col < count; ++col)
            cells << cell(defs[col].role, row, options);
        const int r = grid.appendRow(cells.join(QLatin1Char('\t')));
        grid.setRowBorder(r, RowFrame);
        grid.setRowBackground(r, RowTint);
        qtyTotal += row.qty;
        amountTotal += row.amount;
    }
    if (!rows.isEmpty()) {
        QStringList cells;
        for (int col = 0; col < count; ++col) {
            const Role role = defs[col].role;
            cells << (role == Role::Qty      ? quantityText(qtyTotal)
                      : role == Role::Amount && options.withCost ? quantityText(amountTotal)
                                             : QString());
        }
        cells[1] = QStringLiteral("合计");
        const int r = grid.appendRow(cells.join(QLatin1Char('\t')));
        grid.setRowBorder(r, RowFrame);
        grid.setRowBackground(r, TotalsTint);
    }
    grid.endBulk();
}
