/*
 * Holds a template and the records fetched for it, and turns them into pages for preview, printing
 * and PDF. generate emits initialize and then fetchRecord, whose listeners add rows with
 * appendRecord and postRecord. layout paginates on first need and keeps the result, so changes
 * that affect pagination must call invalidate. A failed load is remembered, and the output methods
 * then refuse to run.
 */
#include "platform/report/Report.h"

#include "platform/os/SystemReason.h"
#include "platform/report/Output.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/TemplateIo.h"
#include "platform/report/Texts.h"
#include "platform/ui/prompts/PromptService.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

namespace rk {

Report::Report(QObject* parent) : QObject(parent)
{
}

bool Report::loadFromBytes(const QByteArray& bytes)
{
    // A failed load leaves the template and records in place but marks the report, so printing,
    // preview and export refuse until a template is set.
    std::optional<Template> t = TemplateIo::fromJson(bytes, &m_error);
    m_loadFailed = !t;
    if (!t)
        return false;
    m_error.clear();
    setTemplate(*t);
    return true;
}

bool Report::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = os::systemReason(file);
        m_loadFailed = true;
        return false;
    }
    // Read one byte past the limit so an oversized file is refused without reading it all.
    return loadFromBytes(file.read(TemplateIo::kMaxBytes + 1));
}

bool Report::saveToFile(const QString& path) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves the old file whole.
    return file.open(QIODevice::WriteOnly) && file.write(toBytes()) >= 0 && file.commit();
}

QByteArray Report::toBytes() const
{
    QByteArray bytes = TemplateIo::toJson(m_t);
    Q_EMIT saved();
    return bytes;
}

// The layout is dropped before the caller makes its change. Changes through a reference kept past
// the next layout go unnoticed, so call tmpl again for each round of changes.
Template& Report::tmpl()
{
    invalidate();
    return m_t;
}

void Report::setTemplate(const Template& t)
{
    m_loadFailed = false;
    m_t = t;
    m_t.declareUsedFields();
    // Records hold values by field position, which a new template need not share.
    clearRecords();
    Q_EMIT templateChanged();
}

void Report::setTitle(const QString& title)
{
    // Needs no new layout: the title reaches the page through context() when it is painted.
    m_t.title = title;
}

// ---- numbered controls

const Box* Report::control(BandKind band, int n) const
{
    // Numbers start at 1, so 1 is boxes[0]; 0, a negative number or one past the end gives null,
    // which the text getters answer with an empty string and the setters ignore.
    const auto& boxes = m_t.band(band).boxes;
    return n >= 1 && n <= int(boxes.size()) ? &boxes[size_t(n - 1)] : nullptr;
}

Box* Report::control(BandKind band, int n)
{
    return const_cast<Box*>(std::as_const(*this).control(band, n));
}

int Report::headerControlCount() const
{
    return int(m_t.band(BandKind::ReportHeader).boxes.size());
}

QString Report::headerText(int n) const
{
    const Box* b = control(BandKind::ReportHeader, n);
    return b ? b->text : QString();
}

void Report::setHeaderText(int n, const QString& text)
{
    if (Box* b = control(BandKind::ReportHeader, n))
        b->text = text;
}

int Report::footerControlCount() const
{
    return int(m_t.band(BandKind::ReportFooter).boxes.size());
}

QString Report::footerText(int n) const
{
    const Box* b = control(BandKind::ReportFooter, n);
    return b ? b->text : QString();
}

void Report::setFooterText(int n, const QString& text)
{
    if (Box* b = control(BandKind::ReportFooter, n))
        b->text = text;
}

// ---- detail columns

GridColumn* Report::column(int n)
{
    auto& columns = m_t.grid.columns;
    return n >= 1 && n <= int(columns.size()) ? &columns[size_t(n - 1)] : nullptr;
}

int Report::columnCount() const
{
    return int(m_t.grid.columns.size());
}

int Report::columnWidth(int n) const
{
    // column() is not const, so the const getters repeat its range check. A missing column reads
    // as width 0.
    const auto& columns = m_t.grid.columns;
    return n >= 1 && n <= int(columns.size()) ? columns[size_t(n - 1)].width : 0;
}

void Report::setColumnWidth(int n, int twips)
{
    if (GridColumn* c = column(n)) {
        c->width = qBound(0, twips, kMaxCoordinate);
        invalidate();
    }
}

QString Report::columnFormat(int n) const
{
    const auto& columns = m_t.grid.columns;
    return n >= 1 && n <= int(columns.size()) ? columns[size_t(n - 1)].format : QString();
}

void Report::setColumnFormat(int n, const QString& format)
{
    if (GridColumn* c = column(n)) {
        c->format = format;
        invalidate();
    }
}

// ---- fields and records

int Report::fieldCount() const
{
    return int(m_t.fields.size());
}

Field Report::field(int n)
{
    // Fields are numbered from 1 for callers and from 0 inside. fieldByName passes on a negative
    // index for an unknown name, which pendingValue and setPendingValue ignore.
    return Field(this, n - 1);
}

Field Report::fieldByName(const QString& name)
{
    return Field(this, m_t.fieldIndex(name));
}

void Report::addField(const QString& name, FieldType type)
{
    // An empty name or one already declared is ignored, so the first declaration keeps its type.
    if (!name.isEmpty() && m_t.fieldIndex(name) < 0) {
        m_t.fields.push_back({name, type});
        invalidate();
    }
}

bool Report::autoColumns() const
{
    return m_t.grid.autoColumns;
}

void Report::appendRecord()
{
    // Starts a record with one empty value per field. A pending record that was never posted is
    // replaced and lost.
    m_pending.emplace(m_t.fields.size());
}

void Report::postRecord()
{
    if (!m_pending)
        return;
    m_records.rows.push_back(std::move(*m_pending));
    m_pending.reset();
    invalidate();
}

int Report::recordCount() const
{
    return m_records.count();
}

void Report::clearRecords()
{
    m_records.rows.clear();
    m_pending.reset();
    invalidate();
}

QVariant Report::pendingValue(int index) const
{
    return m_pending && index >= 0 && index < int(m_pending->size()) ? (*m_pending)[size_t(index)] : QVariant();
}

void Report::setPendingValue(int index, const QVariant& value)
{
    if (!m_pending || index < 0)
        return;
    // A field declared after appendRecord lies beyond the record's end: with 3 values, setting
    // index 4 grows it to 5 and leaves index 3 empty.
    if (index >= int(m_pending->size()))
        m_pending->resize(size_t(index) + 1);
    (*m_pending)[size_t(index)] = value;
}

void Report::setParameter(const QString& name, const QString& value)
{
    // Lower case makes names match regardless of case; context() does the same to the template's
    // own parameters.
    m_parameters.insert(name.toLower(), value);
}

// ---- generation and pages

void Report::generate()
{
    // Keeps a listener that calls generate from starting it again while the signals are being
    // handled.
    if (m_generating)
        return;
    m_generating = true;
    Q_EMIT initialize();
    // Cleared between the two signals: initialize may load a template or declare fields, but rows
    // posted there are dropped, and only those from fetchRecord remain.
    clearRecords();
    Q_EMIT fetchRecord();
    m_generating = false;
    // Taken once, so every page, and each later repaint, carries the same time.
    m_now = QDateTime::currentDateTime();
    repaginate();
}

void Report::repaginate()
{
    invalidate();
    layout();
}

// The reference stays good only until the next invalidate, so don't hold it across a change to the
// report.
const Layout& Report::layout() const
{
    if (!m_layout) {
        m_records.fields = m_t.fields;
        m_layout = Engine::paginate(m_t, m_records, m_t.page.pageSize());
    }
    return *m_layout;
}

int Report::pageCount() const
{
    return int(layout().pages.size());
}

// The page number is ignored because all pages of a layout share one size.
QSize Report::pageSizeTwips(int) const
{
    return layout().page;
}

RenderContext Report::context() const
{
    RenderContext ctx;
    ctx.title = m_t.title;
    for (const Param& p : m_t.parameters)
        ctx.parameters.insert(p.name.toLower(), p.value);
    // Inserted after the template's parameters, so a value given through setParameter replaces the
    // template's value of the same name.
    for (auto it = m_parameters.begin(); it != m_parameters.end(); ++it)
        ctx.parameters.insert(it.key(), it.value());
    ctx.now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    return ctx;
}

// The caller must have scaled the painter to twips without rotating it. At 600 dots an inch the
// scale is 600/1440, about 0.4167, and multiplying by 1440 gives the 600 back.
void Report::renderPage(QPainter& painter, int page) const
{
    const Layout& l = layout();
    RenderContext ctx = context();
    // The painter draws twips: its scale is the output's dots a twip.
    ctx.dotsPerInch = painter.worldTransform().m11() * 1440;
    Engine::paint(painter, Engine::pageOps(m_t, m_records, l, page, ctx));
}

QStringList Report::narrowColumns() const
{
    return Engine::narrowColumns(m_t, m_records, layout());
}

QStringList Report::pageTexts(int page) const
{
    const Layout& l = layout();
    QStringList out;
    for (const DrawOp& op : Engine::pageOps(m_t, m_records, l, page, context()))
        if (op.kind == DrawOp::Kind::Text)
            out << op.text;
    return out;
}

// ---- output

bool Report::refusedUnreadable(const QString& action) const
{
    if (!m_loadFailed)
        return false;
    ui::prompts().error(texts::unreadableTemplate(action, m_error));
    return true;
}

bool Report::printPreview(QWidget* parent)
{
    if (refusedUnreadable(QStringLiteral("预览")))
        return false;
    // Generated before the dialog exists, since its constructor already reads the pages, the title
    // and the narrow columns.
    generate();
    PreviewDialog dialog(*this, parent);
    ui::prompts().exec(dialog);
    return true;
}

bool Report::print(QWidget* parent, bool showPrinterDialog)
{
    return printWith(parent, showPrinterDialog, true);
}

bool Report::printGenerated(QWidget* parent, bool showPrinterDialog)
{
    return printWith(parent, showPrinterDialog, false);
}

// Shared by print, which generates first, and printGenerated, which keeps the records there are.
// Cancelling the printer dialog returns false before anything is generated or changed.
bool Report::printWith(QWidget* parent, bool showPrinterDialog, bool regenerate)
{
    if (refusedUnreadable(QStringLiteral("打印")))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    const QPageLayout offered = toPageLayout(m_t.page);
    printer.setPageLayout(offered);
    printer.setDocName(m_t.title);
    if (showPrinterDialog && !runPrintDialog(printer, parent))
        return false;
    // Only paper size and orientation count as a pick: A4 portrait turned to landscape does, a
    // change of margins alone does not.
    const QPageLayout picked = printer.pageLayout();
    const bool paperPicked =
        !picked.pageSize().isEquivalentTo(offered.pageSize()) || picked.orientation() != offered.orientation();
    // A window may load its template as the report starts: the paper picked is laid over that
    // template, and a paper left as offered takes the template's own.
    if (regenerate)
        generate();
    if (paperPicked)
        m_t.takePaper(printerPaper(m_t.page, printer));
    else
        printer.setPageLayout(toPageLayout(m_t.page));
    // Lays out again even after generate, because the paper is settled only now.
    repaginate();
    if (printPages(*this, printer))
        return true;
    ui::prompts().warn(texts::printFailed);
    return false;
}

bool Report::exportPdf(const QString& path)
{
    if (refusedUnreadable(QStringLiteral("导出")))
        return false;
    generate();
    return writePdf(*this, path, m_t.title);
}

bool Report::pageSetup(QWidget* parent)
{
    // Works on a copy, so a cancelled dialog leaves the template as it was.
    PageSetup chosen = m_t.page;
    if (!pageSetupDialog(chosen, parent))
        return false;
    m_t.takePaper(chosen);
    repaginate();
    Q_EMIT templateChanged();
    return true;
}

} // namespace rk
