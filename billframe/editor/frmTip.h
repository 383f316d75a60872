#pragma once

#include "billframe/store/SaveContext.h"
#include "billframe/store/StockPosting.h"

#include <QDialog>

class QLabel;
class QPushButton;
struct BillModuleState;
namespace db { class Connection; }
namespace ui { class FlexGrid; }

// 负库存提示: the items a bill takes below zero, under a line saying what the buttons do.
// Continue keeps the save; closing the window, with its button, Enter or Esc, drops it. A
// refusal offers no way to continue and says why in that line.
class frmTip : public QDialog {
    Q_OBJECT
public:
    // An empty `refusal` asks whether to continue and says what each button does; otherwise
    // it is the sentence saying why nothing was done.
    frmTip(const QList<StockPosting::Shortage>& items, const QString& refusal, int quantityDecimals,
           QWidget* parent = nullptr);

    // The save check of a module whose bills may take stock below zero: lists, inside the
    // save, the bill's items below zero; the question shows them and asks. Where negative
    // stock is forbidden the save refuses by itself and there is nothing to ask.
    // `inWarehouses` are the warehouses the save took below zero, listed after the items.
    static SaveQuestion check(const BillModuleState& state, db::Connection& connection, qint64 billId,
                              const QList<StockPosting::Shortage>& inWarehouses);
    // Shows that the bills were not saved, cancelled, ... (`undone`: 保存, 作废, ...) because
    // negative stock is forbidden, with the items.
    static void refuse(const BillModuleState& state, const QList<StockPosting::Shortage>& items, const QString& undone);

    QLabel* lblNote = nullptr;
    ui::FlexGrid* fps1 = nullptr;
    QPushButton* cmdContinue = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
