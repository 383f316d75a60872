#pragma once

#include "billframe/store/BillRefusal.h"
#include "billframe/store/StockPosting.h"

#include <QDialog>
#include <optional>

class QPushButton;
struct BillModuleState;
namespace db { class Connection; }
namespace ui { class FlexGrid; }

// 负库存提示: the items a save of an outbound bill takes below zero. Continue keeps the
// save; closing the window rolls it back. When the account set forbids negative stock the
// window offers no way to continue.
class frmTip : public QDialog {
    Q_OBJECT
public:
    frmTip(const QList<StockPosting::Shortage>& items, bool mayContinue, int quantityDecimals, QWidget* parent = nullptr);

    // The save check of the outbound module: lists the bill's items below zero, if any, and
    // asks the operator. A refusal without text rolls the save back silently.
    static std::optional<BillRefusal> check(const BillModuleState& state, db::Connection& connection, qint64 billId);

    ui::FlexGrid* fps1 = nullptr;
    QPushButton* cmdContinue = nullptr;
    QPushButton* cmdClose = nullptr;
};
