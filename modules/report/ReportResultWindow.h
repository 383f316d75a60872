#pragma once

#include "common/listwindow/ListLayout.h"
#include "modules/report/ReportTexts.h"
#include "platform/db/Recordset.h"
#include "platform/report/GridFeed.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
struct ReportRows;
namespace db { class Connection; }
namespace rk { class Report; }
namespace ui {
class FlexGrid;
class KeyedToolBar;
class StatusPanels;
}

// What a report's result window is: captions, its template id, where it keeps its widths and
// frozen columns, its header rows and whether it drills down.
struct ReportWindowSetup {
    QString name;          // object name, and key of the saved widths unless widthKey is given
    QString caption;
    QString title;         // the printed report's title
    QString lockKey;       // key in section LockCols of the settings file
    int reportId = 0;
    int fixedRows = 1;
    bool hasFilterDialog = true;
    bool drillsDown = false;
    QString widthKey = {};
    rk::WidthMode printWidths = rk::WidthMode::ScaleToTemplate;   // AsGrid: printed at screen widths
    bool printsKeyColumn = false;   // column 0, hidden on screen, is the print's first field
    // The menu of the row command (double-click, Enter, right click) and its entry.
    QString relationMenuTitle = QStringLiteral("关联报表(&R)");
    QString relationCaption = QStringLiteral("关联报表查看");
    Qt::Key relationKey = Qt::Key_R;   // with Ctrl
};

// The frame of every report: a grid with its toolbar (过滤, 预览, 打印, 关闭), menus, filter bar
// and status bar; printing and preview through the report's template, template design,
// .xlsx export, frozen columns and widths kept per window. A report fills the grid, sets its
// texts and, where it has them, opens its query dialog and its drill-down.
class ReportResultWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportResultWindow(const ReportWindowSetup& setup, QWidget* parent = nullptr);
    ~ReportResultWindow() override;

    const ReportWindowSetup& setup() const { return m_setup; }
    int reportId() const { return m_setup.reportId; }
    void setReportId(int id) { m_setup.reportId = id; }
    QString widthKey() const { return m_setup.widthKey.isEmpty() ? m_setup.name : m_setup.widthKey; }
    void setWidthKey(const QString& key) { m_setup.widthKey = key; }
    const ReportTexts& texts() const { return m_texts; }
    void setTexts(const ReportTexts& texts) { m_texts = texts; }
    int firstDataRow() const { return m_setup.fixedRows; }
    bool hasDataRows() const;
    // The trimmed text of `column` in the current row, "" when no data row is current.
    QString currentDataText(int column) const;
    QString lockColumnsText() const { return m_layout.frozenText(); }

    // Runs a report's query on one connection held for the whole run and shows its rows.
    // An error is shown and gives false, the grid keeping only its header.
    bool showRows(const std::function<ReportRows(db::Connection&)>& read);
    // The same for a report too large to gather first: `fill` appends its rows to the emptied
    // grid while it reads them; on an error the grid is emptied again.
    bool streamRows(const std::function<void(db::Connection&, ui::FlexGrid&)>& fill);

    // A new report object of the window's template, filled from the grid when it prints.
    std::unique_ptr<rk::Report> createReport();
    virtual void preview();
    virtual void print();
    void designTemplate();
    void restoreWidths();
    // False when nothing was written (cancelled, or an error that has been shown).
    bool exportToExcel();
    void lockColumns();

    ui::FlexGrid* vsf1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;
    QLabel* lblTip = nullptr;
    ui::StatusPanels* stb1 = nullptr;
    QAction* menu(const QString& name) const { return m_menus.value(name); }
    QMenu* relationMenu() const { return m_relationMenu; }

    void done(int result) override;

protected:
    // The strip above the grid where a report puts its filter controls.
    QHBoxLayout* filterBar() const { return m_filterBar; }
    // The texts appended to report-header controls 2, 3, ...
    virtual QStringList headerTexts() const;
    // Last touches of a report whose texts are set, before it takes its records.
    virtual void finishReport(rk::Report&) {}
    virtual void filter() {}
    virtual void relationReport() {}
    void showEvent(QShowEvent* event) override;
    // The widths the operator left on the grid (gridwidths::reading of widthKey(), type 1),
    // read along with the report's rows, for the first show to apply.
    void setStoredWidths(const db::Recordset& stored) { m_storedWidths = stored; }
    // The commands every report's tool bar has: Exit, Filter, Preview, Print.
    void onToolbar(const QString& key);

private:
    void buildMenus();
    void buildToolbar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    void initializeReport(rk::Report& report);
    // Runs `run` on one connection held for it; an error is shown and gives false.
    bool runQuery(const std::function<void(db::Connection&)>& run);

    ReportWindowSetup m_setup;
    ReportTexts m_texts;
    QHash<QString, QAction*> m_menus;
    QMenu* m_relationMenu = nullptr;
    QHBoxLayout* m_filterBar = nullptr;
    ListLayout m_layout{m_setup.lockKey, 0};
    std::optional<db::Recordset> m_storedWidths;
};
