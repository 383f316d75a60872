#pragma once

#include "billframe/store/SaveContext.h"
#include "billframe/store/StockPosting.h"

#include <QDialog>

class QPushButton;
struct BillModuleState;
namespace db { class Connection; }
namespace ui { class FlexGrid; }

// 负库存提示: the items a bill takes below zero. Continue keeps the save; closing the window
// drops it. When the account set forbids negative stock the window offers no way to continue.
class frmTip : public QDialog {
    Q_OBJECT
public:
    frmTip(const QList<StockPosting::Shortage>& items, bool mayContinue, int quantityDecimals, QWidget* parent = nullptr);

    // The save check of a module whose bills may take stock below zero: lists, inside the
    // save, the bill's items below zero; the question shows them and asks.
    static SaveQuestion check(const BillModuleState& state, db::Connection& connection, qint64 billId);
    // Shows why a journal action was refused; there is no way to continue.
    static void refuse(const BillModuleState& state, const QList<StockPosting::Shortage>& items);

    ui::FlexGrid* fps1 = nullptr;
    QPushButton* cmdContinue = nullptr;
    QPushButton* cmdClose = nullptr;
};
