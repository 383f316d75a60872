/*
 * Lists the goods with a book quantity in a warehouse and uses that list in two ways: print()
 * previews it as a count sheet, and addAll() appends the goods still missing from the open bill as
 * lines. Both take the date, the warehouse and the bill's own id from the editor and get their
 * goods from rows(), so sheet and bill agree on what is to be counted. Exceptions end in a warning
 * to the user, and addAll() changes the bill only in its last step, after the question is answered
 * with yes.
 */
#include "modules/pd/CountSheet.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/CountLines.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/store/BillData.h"
#include "billframe/store/SellingPrices.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/stockbooks/WarehouseStock.h"
#include "modules/pd/PdModule.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHash>

namespace CountSheet {

namespace {

QString title()
{
    return pdmodule::state().msgTitle;
}

void warn(const QString& text)
{
    ui::prompts().message(text, title(), ui::Icon::Warning);
}

QString warehouseName(db::Connection& c, qint64 warehouse)
{
    return c.scalar(QStringLiteral("SELECT fname FROM tblStock WHERE fitemid = ?"), {warehouse}).toString();
}

// The line of a goods item counted at its book quantity: a difference of 0 until the count is
// typed, at the goods' unit cost, so that a gain is valued as a loss is.
BillLine lineOf(const frmMainBill& editor, const Row& row, double unitCost)
{
    const ColumnRoles& roles = editor.roles();
    BillLine line;
    const QString id = QString::number(row.itemId);
    line.cells.insert(roles.itemCode, LineCell{row.number, id, 0, row.number});
    // With a book quantity of 12, the book and count columns both read 12 and the quantity 0
    // matches 12 - 12. The three must be filled together, or the line would start with a
    // difference nobody counted.
    const std::pair<int, QString> texts[] = {{roles.itemName, row.name}, {roles.model, row.model}, {roles.unit, row.unit},
                                             {roles.qty, QStringLiteral("0")},
                                             {roles.price, ui::DisplayFormat::decimalText(unitCost)},
                                             {editor.countLines()->bookColumn(), ui::DisplayFormat::decimalText(row.book)},
                                             {editor.countLines()->countColumn(), ui::DisplayFormat::decimalText(row.book)}};
    // Column 0 means the bill has no such column, so that text is dropped.
    for (const auto& [col, text] : texts)
        if (col != 0)
            line.cells.insert(col, LineCell{text, {}, 0, {}});
    return line;
}

} // namespace

QList<Row> rows(db::Connection& c, qint64 warehouse, qint64 defaultStock, const QDate& date, qint64 exceptBill)
{
    // Sums the stock per goods item. Warehouse 0 takes every warehouse: 5 in one and 3 in another
    // give 8, while a query for the first alone gives 5.
    QHash<qint64, double> book;
    const WarehouseStock::Quantities all = WarehouseStock::at(c, defaultStock, date, exceptBill);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (warehouse == 0 || it.key().second == warehouse)
            book[it.key().first] += it.value();
    QList<Row> out;
    c.forEachRow(QStringLiteral("SELECT fitemid, fnumber, fname, ifnull(fmodel, ''), ifnull(funit, '') FROM icitem ORDER BY fnumber"), {},
                 [&](const db::RowView& r) {
                     // value() gives 0 for goods without an entry, so these are left out, as are
                     // goods whose warehouses cancel out, such as 5 and -5. Negative quantities
                     // stay in. The order comes from the query, since the hash has none.
                     const double qty = book.value(r.integer(0));
                     if (qty != 0)
                         out << Row{r.integer(0), r.text(1), r.text(2), r.text(3), r.text(4), qty};
                 });
    return out;
}

std::unique_ptr<rk::Report> report(const QList<Row>& rows, const QString& warehouseName, const QDate& date)
{
    auto report = std::make_unique<rk::Report>();
    report->setTemplate(rk::DefaultTemplates::countSheet());
    report->setParameter(QStringLiteral("warehouseText"), warehouseName.isEmpty() ? QStringLiteral("全部仓库") : warehouseName);
    report->setParameter(QStringLiteral("dateText"), date.toString(QStringLiteral("yyyy-MM-dd")));
    rk::Report* target = report.get();
    // The rows are captured by value because the records are fetched when the report runs, after
    // this function has returned. Capturing the plain pointer is enough, as the connection ends
    // with the report itself.
    QObject::connect(target, &rk::Report::fetchRecord, target, [target, rows] {
        for (const Row& row : rows) {
            target->appendRecord();
            const QString texts[] = {row.number, row.name, row.model, row.unit};
            // The template's fields are numbered from 1: f1 takes the number and f4 the unit. f5
            // below is set as a number, not as text.
            for (int i = 0; i < 4; ++i)
                target->fieldByName(QStringLiteral("f%1").arg(i + 1)).setText(texts[i]);
            target->fieldByName(QStringLiteral("f5")).setFloat(row.book);
            target->postRecord();
        }
    });
    return report;
}

void print(frmMainBill& editor)
{
    const int field = editor.warehouseField();
    // Without a warehouse field, or with none chosen, this is 0: rows() then adds up all
    // warehouses, and the empty name makes report() print 全部仓库.
    const qint64 warehouse = field != 0 ? editor.headLookup(field)->entryId().toLongLong() : 0;
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        const QDate date = editor.thdate->date();
        const QList<Row> found = rows(*scope, warehouse, session().gDefaultStockId, date, editor.billId());
        // The report is a temporary that is destroyed at the end of this statement, so
        // printPreview() must be done with it when it returns.
        report(found, warehouse != 0 ? warehouseName(*scope, warehouse) : QString(), date)->printPreview(&editor);
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
    }
}

void addAll(frmMainBill& editor)
{
    CountLines* lines = editor.countLines();
    // lineOf() uses countLines() without a check of its own, so this test has to come first.
    if (!lines || !lines->active())
        return;
    const qint64 warehouse = editor.countedWarehouse();
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        const QList<qint64> onBill = lines->goodsIds();
        QList<Row> missing;
        // Goods already on the bill are skipped, which avoids a second line for them and leaves
        // counts already typed alone.
        for (const Row& row : rows(*scope, warehouse, session().gDefaultStockId, editor.thdate->date(), editor.billId()))
            if (!onBill.contains(row.itemId))
                missing << row;
        QList<qint64> goods;
        for (const Row& row : std::as_const(missing))
            goods << row.itemId;
        // The costs of all missing goods are read in one call; goods without an entry get 0 as
        // their price.
        const QHash<qint64, double> costs = SellingPrices::unitCosts(*scope, goods);
        BillData added;
        for (const Row& row : std::as_const(missing))
            added.lines << lineOf(editor, row, costs.value(row.itemId));
        const QString name = warehouseName(*scope, warehouse);
        // Also reached when the warehouse has no goods with a book quantity at all.
        if (added.lines.isEmpty()) {
            warn(QStringLiteral("仓库“%1”中账存数量不为零的货品都已在本单中。").arg(name));
            return;
        }
        if (ui::prompts().message(QStringLiteral("将仓库“%1”中尚未在本单的 %2 种货品加入本单，实盘数量先按账存数量填入，"
                                                 "请再按实盘改正。是否加入？").arg(name).arg(added.lines.size()),
                                  title(), ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return;
        // The lines were built aside in `added`, so a refusal or an exception before this call
        // leaves the bill as it was.
        editor.appendLines(added);
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
    }
}

} // namespace CountSheet
