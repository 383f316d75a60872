#pragma once

#include "modules/report/ReportResultWindow.h"

#include <QDate>
#include <memory>

class QLabel;
class frmGoodsDetailByItemFind;
namespace stockledger { struct ItemQuery; }

// 库存台账: the ledger of one goods item at a time, with 首页, 后退, 前进 and 末页 through the
// items of the last query and 跳转 to a picked one; each step builds the ledger of the item it
// reaches, over the dates of that query (those its report prints). A row opens its bill in the
// reports' bill viewer.
class frmGoodsDetailByItemResult : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmGoodsDetailByItemResult(QWidget* parent = nullptr);
    ~frmGoodsDetailByItemResult() override;

    // The query dialog's OK: selects the items and shows the first one's ledger. False (with
    // a message) when the items cannot be read, none is selected or the ledger fails.
    bool run(const stockledger::ItemQuery& query);
    // Builds the ledger of the item at `index` of the list; false when that failed (shown).
    bool showItem(int index);
    void skipToItem();
    // The bill id of the current row, or 0 on a header row, the 期初余额 or 本期合计 row.
    qint64 takeCurrentBill() const;
    void MenuRelationReport_Click() { relationReport(); }
    frmGoodsDetailByItemFind& findDialog();

    const QList<qint64>& items() const { return m_items; }
    int index() const { return m_index; }

    ui::KeyedToolBar* Toolbar2 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    void filter() override;
    void relationReport() override;
    void finishReport(rk::Report& report) override;

private:
    void onStep(const QString& key);
    void setSteps();

    std::unique_ptr<frmGoodsDetailByItemFind> m_find;
    QList<qint64> m_items;
    int m_index = 0;
    QDate m_begin;
    QDate m_end;
};
