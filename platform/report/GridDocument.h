#pragma once

#include "platform/report/PageSource.h"
#include "platform/report/Template.h"

#include <QFont>
#include <QMargins>
#include <QString>
#include <vector>

class QWidget;

namespace rk {

class GridSource;

// Plain printing of a list grid without a template: the grid cut into pages that run down,
// then across, header rows repeated, with a three-part page header and a page-number line
// near the foot of each page.
class GridDocument : public PageSource {
public:
    GridDocument();

    void setMargins(int left, int top, int right, int bottom);
    QMargins margins() const { return m_page.margins; }
    void setOrientation(int orientation);   // 0 portrait, 1 landscape
    int orientation() const;
    void setPageHeader(const QString& leftCentreRight);
    // The line centred near each page's foot: %1 the page's number, %2 the pages'.
    void setPageFooter(const QString& pattern);

    void startDoc();
    void drawGrid(const GridSource& grid);   // snapshots the grid; it may change afterwards

    int pageCount() const override;
    int pageWidth() const;
    int pageHeight() const;
    QStringList pageTexts(int page) const;

    bool pageSetupDialog(QWidget* parent);   // false on cancel; margins and orientation as they now are
    // Prints on the paper the printer dialog picked, cut into pages anew for it; false with no
    // pages or on cancel.
    bool print(QWidget* parent);
    bool exportPdf(const QString& path, const QString& title = {}) const;

    // Titles of the columns where some figure prints as "###" ("upper-lower" title when the
    // two header rows differ).
    QStringList narrowColumns() const;

    QSize pageSizeTwips(int page) const override;
    void renderPage(QPainter& painter, int page) const override;

private:
    struct Cell {
        QString text;
        Qt::Alignment align;
        QColor background;
        QRect span;   // in visible rows and columns: (col, row, cols, rows); header cells only
    };
    struct Page {
        int firstCol, endCol, firstRow, endRow;   // visible columns; visible data rows
    };
    struct Op {
        enum class Kind { Header, Cell, Footer };
        Kind kind;
        QRect rect;
        QString text;
        Qt::Alignment align;
        QColor background;
        QFont font;   // cells: the grid's, smaller for a figure that needed it
    };

    void snapshot(const GridSource& grid);
    void cutPages();
    std::vector<Op> pageOps(int page) const;
    void headerOps(std::vector<Op>& ops) const;
    void cellOps(std::vector<Op>& ops, const Page& p) const;
    int spanWidth(const QRect& span, const Page& p) const;
    int spanHeight(const QRect& span) const;

    PageSetup m_page;
    QStringList m_header{QString(), QString(), QString()};
    QString m_footer;
    QFont m_font;
    std::vector<int> m_widths;       // visible columns
    std::vector<bool> m_figures;     // visible columns: of figures, printed whole or as "###"
    std::vector<int> m_heights;      // visible rows, header rows first
    int m_fixed = 0;                 // visible header rows
    std::vector<std::vector<Cell>> m_cells;
    std::vector<Page> m_pages;
};

} // namespace rk
