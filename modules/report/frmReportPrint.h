#pragma once

#include "modules/report/PrintMargins.h"

#include <QMainWindow>
#include <memory>

namespace rk {
class GridDocument;
class PageView;
}
namespace ui {
class FlexGrid;
class KeyedToolBar;
}

// The plain print preview of a report grid: the grid on pages with its title above and the
// page line below, with the page settings stored per print id. Modeless; closing it stores
// the settings under its own print id.
class frmReportPrint : public QMainWindow {
    Q_OBJECT
public:
    explicit frmReportPrint(QWidget* parent = nullptr);
    ~frmReportPrint() override;

    // Draws `grid` under `title` with the settings stored for `printId`; false when they could
    // not be read (the error has been shown).
    bool printReport(const ui::FlexGrid& grid, const QString& title, int printId);
    void pageSetup();
    bool print();

    rk::GridDocument& document() const { return *m_document; }
    PageSettings settings() const { return m_settings; }
    ui::KeyedToolBar* Toolbar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void redraw();

    std::unique_ptr<rk::GridDocument> m_document;
    rk::PageView* m_view;
    const ui::FlexGrid* m_grid = nullptr;
    QString m_title;
    int m_printId = 0;
    PageSettings m_settings;
};
