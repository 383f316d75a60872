#pragma once

#include "platform/report/PageSource.h"
#include "platform/report/Template.h"

#include <QPageLayout>

class QPrinter;
class QWidget;

namespace rk {

QPageLayout toPageLayout(const PageSetup& page);
// Shows the printer dialog through the prompt service; false when cancelled.
bool runPrintDialog(QPrinter& printer, QWidget* parent);
// `page` on the paper and in the orientation the printer dialog picked, its margins kept.
PageSetup printerPaper(const PageSetup& page, const QPrinter& printer);
// Paints the pages onto an accepted printer, honouring its page range and copies.
bool printPages(const PageSource& source, QPrinter& printer);
// A PDF at 1440 dpi, so one device unit is one twip.
bool writePdf(const PageSource& source, const QString& path, const QString& title);
// Paper, orientation and margins; copied back only on OK.
bool pageSetupDialog(PageSetup& page, QWidget* parent);

} // namespace rk
