/*
 * Prints the grid exactly as it stands: both paths give it to frmReportPrint with the window's
 * title and print id, and end quietly when printReport returns false.
 */
#include "modules/report/inoutbalance/PlainPrintResult.h"

#include "modules/report/frmReportPrint.h"

#include <QAction>

PlainPrintResult::PlainPrintResult(const ReportWindowSetup& setup, QWidget* parent) : ReportResultWindow(setup, parent)
{
    menu(QStringLiteral("MenuPrintModle"))->setVisible(false);
}

void PlainPrintResult::preview()
{
    // Closing deletes a shown window; one that was never shown gets no close, so the failure
    // branch deletes it.
    auto* window = new frmReportPrint(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (window->printReport(*vsf1, setup().title, reportId()))
        window->show();
    else
        delete window;
}

void PlainPrintResult::print()
{
    frmReportPrint window;
    if (window.printReport(*vsf1, setup().title, reportId()))
        window.print();
}
