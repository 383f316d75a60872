#pragma once

#include "billframe/journal/QueryConditions.h"
#include "modules/currentstock/TimeStockGrid.h"

#include <QDialog>
#include <QHash>
#include <memory>

class ListPrinter;
class QAction;
class QLabel;
class QMenu;
class frmTimeStockFind;
namespace listwindow { class SavedWidths; }
namespace ui {
class FlexGrid;
class KeyedToolBar;
class StatusPanels;
}

// The current-stock result list (即时库存): the rows a condition query found, with 刷新 and
// 过滤, printing through report template 60, spreadsheet export and the preset widths. In
// push-down mode it also offers 下推, which makes the selected items the user's pick list.
class frmTimeStockResult : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Query, PushDown };
    static constexpr const char* WidthKey = "frmTimeStockResult";

    explicit frmTimeStockResult(Mode mode, QWidget* parent = nullptr);
    ~frmTimeStockResult() override;

    // The condition dialog this list was filled from; it lives as long as the list.
    frmTimeStockFind& findDialog() { return *m_find; }
    // Lists the stock per item that meets the conditions and keeps them for 刷新. On an error
    // shows it, keeps the list as it was and returns false.
    bool fill(const QList<QueryConditions::Row>& conditions);
    // The same per warehouse and item (push-down mode).
    bool fillPerWarehouse(const QList<QueryConditions::Row>& conditions);
    // Whether 下推 wrote the pick list since the list opened.
    bool pushedDown() const { return m_pushedDown; }
    // The item ids of the selected data rows, top to bottom; never the 合计 row.
    QList<qint64> selectedItems() const;

    void refresh();
    void filter();
    void exportToExcel();
    void MenuRestoreColWidth_Click();
    void MenuEditDown_Click();
    ListPrinter& printer() { return *m_printer; }

    ui::KeyedToolBar* Toolbar1 = nullptr;
    QLabel* Label1 = nullptr;
    ui::FlexGrid* vsf1 = nullptr;
    ui::StatusPanels* stb1 = nullptr;
    QMenu* MenuEdit = nullptr;
    QAction* menu(const QString& name) const { return m_menus.value(name); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    bool run(TimeStockGrid::Layout layout, const QList<QueryConditions::Row>& conditions);

    Mode m_mode;
    std::unique_ptr<listwindow::SavedWidths> m_widths;
    std::unique_ptr<frmTimeStockFind> m_find;
    std::unique_ptr<ListPrinter> m_printer;
    QHash<QString, QAction*> m_menus;
    QList<QueryConditions::Row> m_conditions;
    int m_dataRows = 0;
    TimeStockGrid::Layout m_layout = TimeStockGrid::Layout::PerItem;
    bool m_pushedDown = false;
};
