#pragma once

#include "common/stockbooks/FifoCosting.h"

#include <QDialog>

class FifoRun;
class QLabel;
class QPushButton;
namespace ui { class ProgressBar; class SpreadGrid; }

// First-in-first-out costing (先进先出法计算出库成本): the goods issued in the range, ticked
// by the operator, costed one by one with a progress display; then the current stock is
// rebuilt once.
class frmFIFO : public QDialog {
    Q_OBJECT
public:
    frmFIFO(QDate from, QDate to, QWidget* parent = nullptr);

    void loadIssuedItems();
    void setAllTicks(int mode);   // 1 tick all, 0 untick all, -1 invert
    void cmdHS_Click();
    bool isRunning() const { return m_running; }

    QPushButton* Command1 = nullptr;   // 关闭
    QPushButton* Command2 = nullptr;   // 全选
    QPushButton* Command3 = nullptr;   // 全撤
    QPushButton* Command4 = nullptr;   // 反选
    QPushButton* cmdHS = nullptr;
    QLabel* Label1 = nullptr;
    ui::ProgressBar* pb = nullptr;
    ui::SpreadGrid* fps1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setRunning(bool running);
    bool costRow(FifoRun& run, int row, const QString& progressText);
    QList<int> tickedRows() const;
    int costTicked(const QList<int>& ticked);   // how many were priced
    QString failureText() const;

    QDate m_from;
    QDate m_to;
    QList<FifoCosting::Item> m_items;
    bool m_running = false;
    QStringList m_failures;   // of the run going on
};
