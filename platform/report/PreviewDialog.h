#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;

namespace rk {

class PageView;
class Report;

// The modal print preview of a generated report: print, page setup, PDF export, paging, zoom.
// Nothing here raises the report's events again.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(Report& report, QWidget* parent = nullptr);

    PageView* view() const { return m_view; }
    QAction* action(const QString& name) const;   // print, pageSetup, exportPdf, first, previous, next, last, close
    QString pageLabel() const;
    // Which columns to widen, when some figure prints as "###"; empty otherwise.
    QString notice() const;
    void done(int result) override;   // remembers the size the operator gave the preview

private:
    void restoreSize();
    QAction* addAction(QWidget* bar, const QString& name, const QString& text, void (PreviewDialog::*slot)());
    void buildZoomBox();
    void print();
    void pageSetup();
    void exportPdf();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomChosen(int index);
    void showPage(int page);
    void showNotice();

    Report& m_report;
    PageView* m_view;
    QComboBox* m_zoom = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_notice = nullptr;
};

} // namespace rk
