/*
 * Builds a report from a stored or default template and feeds it the rows of a list grid. Preview
 * and print both go through prepare(), which reads the template, adds the header, footer and title
 * texts and connects the grid as the record source; they stop when it returns null. The grid is
 * held by reference and read when the report fetches its records, so it must outlive the printer.
 */
#include "common/listwindow/ListPrinter.h"

#include "common/PrintTemplateStore.h"
#include "common/Session.h"
#include "common/windows/frmUserDesign.h"
#include "common/mdlMain.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/GridFeed.h"
#include "platform/report/GridSource.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

namespace {

// Keeps the template's own caption in front: a control reading "Date:" given "2024" becomes "Date:
// 2024".
void appendText(rk::Report& report, bool header, int n, const QString& text)
{
    if (header)
        report.setHeaderText(n, report.headerText(n) + QLatin1Char(' ') + text);
    else
        report.setFooterText(n, report.footerText(n) + QLatin1Char(' ') + text);
}

} // namespace

ListPrinter::ListPrinter(const ui::FlexGrid& grid, int reportId, QWidget* owner)
    : m_grid(grid), m_reportId(reportId), m_owner(owner)
{
}

ListPrinter::~ListPrinter() = default;

void ListPrinter::setStatusBar(ui::StatusPanels* status, int panel)
{
    // The panel is optional and not owned; prepare() skips the notice while it is null.
    m_status = status;
    m_panel = panel;
}

rk::Report* ListPrinter::prepare()
{
    std::optional<QByteArray> stored;
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return nullptr;
        // An empty result means no template is stored and leads to the default below; a failed
        // read throws instead and ends the preparation, so a database error is not mistaken for a
        // missing template.
        stored = PrintTemplateStore::storedContent(*scope, PrintTemplateStore::Table::Report, m_reportId);
    } catch (const std::exception& e) {
        ui::prompts().message(QStringLiteral("读取打印模板失败，无法打印:") + QString::fromUtf8(e.what()),
                              session().msgTitle, ui::Icon::Critical);
        return nullptr;
    }
    // Replacing the report comes after the read, so a failed preparation leaves the previous
    // report in place. A pointer obtained from an earlier prepare() or report() is invalid from
    // here on.
    m_report = std::make_unique<rk::Report>();
    rk::Report& report = *m_report;
    // Never another report's file: a report without a stored template prints with its default.
    if (stored)
        report.loadFromBytes(*stored);
    else
        report.setTemplate(rk::DefaultTemplates::report(m_reportId));
    // An empty text clears the notice a previous run may have left.
    if (m_status)
        m_status->setPanelText(m_panel, stored ? QString() : QStringLiteral("未找到报表打印模板，已使用默认模板。"));
    // The first text goes to header control 2, the second to 3, so control 1 is left untouched.
    for (int i = 0; i < m_headerTexts.size(); ++i)
        appendText(report, true, i + 2, m_headerTexts.at(i));
    appendText(report, false, 2, session().gLoginUserName);
    if (!m_title.isEmpty())
        report.setTitle(m_title);
    // The report is also the connection's context object, so the handler goes away with the report
    // it captures by reference. Feeding starts at fixedRows(), which skips the title rows.
    QObject::connect(&report, &rk::Report::fetchRecord, &report, [this, &report] {
        rk::feedGrid(report, *rk::gridSource(m_grid), m_grid.fixedRows(), rk::WidthMode::ScaleToTemplate);
    });
    return m_report.get();
}

bool ListPrinter::preview()
{
    rk::Report* report = prepare();
    return report && report->printPreview(m_owner);
}

bool ListPrinter::print()
{
    rk::Report* report = prepare();
    return report && report->print(m_owner, true);
}

void ListPrinter::design()
{
    frmUserDesign::design(frmUserDesign::Edition::Report, m_reportId, m_owner);
}
