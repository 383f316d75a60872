// The bill editor's goods cell under a barcode scanner: a scan enters the goods item with a
// quantity of 1 and goes on to the next line, so that a delivery is scanned item after item.
// On a count typed as counted a scan is one unit counted: the count goes up, the difference
// against the book follows.
// What a scan could not do is shown plain until the clerk acknowledges it.
#include "billframe/editor/frmMainBill.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/ScanNotice.h"
#include "common/Session.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/widgets/StatusPanels.h"

bool frmMainBill::scansGoods(int col) const
{
    return session().allKinds() && m_layout.roles.itemCode != 0 && col == m_layout.roles.itemCode;
}

// The goods of the line just above, scanned again into an empty line, count once more there.
void frmMainBill::takeScannedGoods(int row, int col, std::optional<double> stockCost)
{
    const int units = m_layout.roles.qty != 0 ? quantityColumn() : 0;
    const QString itemId = m_state.found.fitemid;
    m_isChanged = true;
    stb1->setPanelText(1, QStringLiteral("就绪："));
    if (units != 0 && row > 1 && fps1->id(row, col).isEmpty() && fps1->id(row - 1, col) == itemId) {
        fps1->setNumber(row - 1, units, fps1->number(row - 1, units) + 1);
        fps1_Change(row - 1, units);
        fps1->setCell(row, col, ui::CellData{});
        clearItemCells(row, true);
        fps1->redirectMove(row, col);
        return;
    }
    fillFoundGoods(row, col, stockCost);
    if (units != 0) {
        fps1->setNumber(row, units, 1);
        fps1_Change(row, units);   // the amounts follow, as from a typed quantity
    }
    paintRow(row, false);
    paintRow(row + 1, true);
    fps1->redirectMove(row + 1, col);
}

// No box to answer: the next scan would answer it. The cell keeps what it held; the notice
// stays above the lines until the clerk has seen it.
void frmMainBill::refuseUnknownScan(int row, int col, const QString& text)
{
    fps1->setText(row, col, fps1->code(row, col));
    const QString refusal = QStringLiteral("没有条码或代码为“%1”的货品，这一行没有改动。").arg(text.trimmed());
    stb1->setPanelText(1, refusal);
    m_scanNotice->add(refusal);
}

void frmMainBill::fps1_Edited(int row, int col)
{
    if (m_scanPace.scanned(row, col) && col == quantityColumn())
        refuseScannedQuantity(row, col);
    else
        fps1_Change(row, col);
}

// A code scanned while the cursor stood in a quantity: the quantity stays as it was, and so
// does the cursor, so that the clerk scans the goods again into their own line.
void frmMainBill::refuseScannedQuantity(int row, int col)
{
    const QString scanned = m_scanPace.typedText().trimmed();
    fps1->setText(row, col, m_scanPace.heldBefore());
    m_quantityRefused = true;
    m_scanNotice->add(QStringLiteral("“%1”是扫描进数量格的条码，不能作为数量，这一行的数量没有改动。").arg(scanned));
}
