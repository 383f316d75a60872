// The bill editor's count as counted, on a 盘点单 with all kinds kept (CountLines).
#include "billframe/editor/frmMainBill.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/CountLines.h"
#include "billframe/editor/HeadLookup.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

qint64 frmMainBill::countedWarehouse() const
{
    const qint64 named = m_layout.warehouseField != 0 ? headLookup(m_layout.warehouseField)->entryId().toLongLong() : 0;
    return named != 0 ? named : session().gDefaultStockId;
}

QHash<qint64, double> frmMainBill::bookQuantities(db::Connection& connection) const
{
    const qint64 warehouse = countedWarehouse();
    const WarehouseStock::Quantities all = WarehouseStock::at(connection, session().gDefaultStockId, thdate->date(), m_billId);
    QHash<qint64, double> book;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.key().second == warehouse)
            book.insert(it.key().first, it.value());
    return book;
}

// The goods of `row` were just chosen: their book quantity stands beside the count.
void frmMainBill::bookCountedGoods(int row)
{
    if (!m_countLines || !m_countLines->active())
        return;
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        m_countLines->booked(row, bookQuantities(*scope).value(m_state.found.fitemid.toLongLong()));
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
    }
}

void frmMainBill::showBookQuantities()
{
    withBook([this](const QHash<qint64, double>& book) { m_countLines->shown(book); });
}

// The date or the warehouse changed: the lines stand against the book of the new ones.
void frmMainBill::rebookCount()
{
    if (m_filling || m_loading)
        return;
    withBook([this](const QHash<qint64, double>& book) { m_countLines->rebooked(book); });
    updateTotals();
}

// Hands the book quantities at the bill's date and warehouse to `use`, on a count with lines.
void frmMainBill::withBook(const std::function<void(const QHash<qint64, double>&)>& use)
{
    if (!m_countLines || !m_countLines->active() || m_countLines->goodsIds().isEmpty())
        return;
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        use(bookQuantities(*scope));
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
    }
}
