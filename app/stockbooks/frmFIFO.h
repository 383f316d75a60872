#pragma once

#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoSteps.h"

#include <QDialog>

class FifoRun;
class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace ui { class ProgressBar; class SpreadGrid; }

// First-in-first-out costing (先进先出法计算出库成本): the goods issued or counted short in the
// range, ticked by the operator, costed one by one with a progress display; then the current stock is
// rebuilt once. Each item's row keeps what the run did with it: 完成, or 失败 with the reason and
// what to do, or a note beside what was priced. The text of the current row is shown whole
// under the list, and the list exports as the other lists do.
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
    QPushButton* cmdExport = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* txtOutcome = nullptr;   // the current row's outcome, whole
    ui::ProgressBar* pb = nullptr;
    ui::SpreadGrid* fps1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Tally {
        int priced = 0;   // noted ones included
        int noted = 0;
        int failed = 0;
        QString caution;   // the server kept the run's last commit but could not confirm in time that it is safe
    };

    void buildList();
    void setRunning(bool running);
    bool costRow(FifoRun& run, int row, const QString& progressText, Tally& tally);   // true when priced
    void showOutcome(int row, const QString& flag, const QString& text);
    void showCurrentOutcome(int row);
    QList<int> tickedRows() const;
    Tally costTicked(const QList<int>& ticked);
    void showSaving(qsizetype done, qsizetype lines);
    void showFailures(const QList<FifoSteps::Failure>& failures, const QList<int>& ticked, Tally& tally);
    void sumUp(const Tally& tally, int total);

    QDate m_from;
    QDate m_to;
    QList<FifoCosting::Item> m_items;
    bool m_running = false;
    QString m_runError;   // why the run as a whole stopped, when it did
};
