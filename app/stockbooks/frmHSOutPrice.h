#pragma once

#include "common/stockbooks/WeightedAverage.h"

#include <QDate>
#include <QDialog>

class QPushButton;
class QTabWidget;
namespace ui { class SpreadGrid; }

// Weighted-average issue costing (核算出库单价): the last costing date and the range to cost.
// The goods a run cannot price are listed on a tab of their own, each with its reason whole,
// for the operator to read or export.
class frmHSOutPrice : public QDialog {
    Q_OBJECT
public:
    explicit frmHSOutPrice(QWidget* parent = nullptr);

    bool showLastCostDate();
    // Asks, runs and reports; true when the run was committed.
    bool cmdXPOK_Click();
    bool calcWeightedAverage();

    QTabWidget* SSTab1 = nullptr;
    ui::SpreadGrid* fps1 = nullptr;
    ui::SpreadGrid* fpsUnpriced = nullptr;   // the goods the last run left as they were
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;
    QPushButton* cmdExport = nullptr;

private:
    QWidget* buildUnpricedPage();
    void showLastDate(QDate last);
    void showResult(const WeightedAverage::Result& result);
    void listUnpriced(const QList<WeightedAverage::Unpriced>& unpriced);
    static QString unpricedReason(const WeightedAverage::Unpriced& item);

    WeightedAverage::Result m_result;   // of the last run
    QString m_range;                    // the last run's range, as the operator reads it
};
