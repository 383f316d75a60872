#pragma once

#include "common/stockbooks/WeightedAverage.h"

#include <QDate>
#include <QDialog>

class QPushButton;
namespace ui { class SpreadGrid; }

// Weighted-average issue costing (核算出库单价): the last costing date and the range to cost.
class frmHSOutPrice : public QDialog {
    Q_OBJECT
public:
    explicit frmHSOutPrice(QWidget* parent = nullptr);

    bool showLastCostDate();
    // Asks, runs and reports; true when the run was committed.
    bool cmdXPOK_Click();
    bool calcWeightedAverage();

    ui::SpreadGrid* fps1 = nullptr;
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;

private:
    void showLastDate(QDate last);
    QString unpricedText() const;
    static QString unpricedReason(const WeightedAverage::Unpriced& item);

    QList<WeightedAverage::Unpriced> m_unpriced;   // items of the last run left as they were
};
