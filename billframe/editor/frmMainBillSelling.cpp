// The bill editor's selling prices, on a bill priced to a customer (SaleLinePrices).
#include "billframe/editor/frmMainBill.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/SaleLinePrices.h"
#include "common/mdlMain.h"
#include "platform/ui/prompts/PromptService.h"

// Finds the customer by field name, ignoring case, as the lookups follow the layout. Without such
// a field, or when its id is not a number, the result is 0.
qint64 frmMainBill::customerId() const
{
    for (HeadLookup* lookup : m_lookups)
        if (lookup->field().fieldName.compare(QLatin1String("fcustomerid"), Qt::CaseInsensitive) == 0)
            return lookup->entryId().toLongLong();
    return 0;
}

// The goods of `row` were just chosen: the customer's price, the last one, or the goods' own.
void frmMainBill::offerSellingPrice(int row)
{
    if (!m_salePrices || !m_salePrices->active())
        return;
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        // m_state.found must still hold the goods just looked up for this row, since the offer is
        // made for its id.
        m_salePrices->goodsChosen(row, SellingPrices::offer(*scope, customerId(), m_state.found.fitemid.toLongLong(), m_billId));
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
    }
}

void frmMainBill::showSellingPrices()
{
    if (!m_salePrices || !m_salePrices->active())
        return;
    QHash<qint64, double> costs;
    // Without goods there is no query, and shown still runs with an empty hash. It runs that way
    // after a failed read too, whereas a missing connection returns before it.
    if (const QList<qint64> goods = m_salePrices->goodsIds(); !goods.isEmpty()) {
        mdlMain::DbScope scope(false);
        if (!scope)
            return;
        try {
            costs = SellingPrices::unitCosts(*scope, goods);
        } catch (const std::exception& e) {
            ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        }
    }
    m_salePrices->shown(costs);
}
