/*
 * Compares stock on hand with the minimum and maximum levels, by item or by batch. The filter bar
 * (findInfo()) and the query dialog each build a notice::Query, and both end in run(), which sets
 * the report id, the texts, the tip and the columns to suit the query before reading the rows. The
 * window therefore carries no query state of its own between runs beyond what run() last set.
 */
#include "modules/report/frmNoticeResult.h"

#include "modules/report/CodeBox.h"
#include "modules/report/NoticeReport.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/frmNoticeFind.h"
#include "platform/db/Connection.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The setup starts with the id by item; run() then picks one of the two for each query.
constexpr int ByItemId = 64;
constexpr int ByBatchId = 65;

ReportWindowSetup noticeSetup()
{
    return {.name = QStringLiteral("frmNoticeResult"), .caption = QStringLiteral("存货存量比较表"),
            .title = QStringLiteral("存量比较表"), .lockKey = QStringLiteral("ReportA6"), .reportId = ByItemId};
}

// The batch column is in the list for both kinds and only its last flag changes, so the columns
// behind it keep their places: 最低库存 has index 5 either way.
QList<reportgrid::Column> noticeColumns(bool byBatch)
{
    using ui::Align;
    const ReportModule& m = reportModule();
    const QString qty = reportgrid::quantityFormat(m.intZeroNumber);
    return {
        {QString(), QString(), 900, Align::General, QString(), true},
        {m.gItemAllName + QStringLiteral("代码"), QString(), 1350, Align::Left},
        {m.gItemAllName + QStringLiteral("名称"), QString(), 1920, Align::Left},
        {QStringLiteral("规格型号"), QString(), 1665, Align::Left},
        {QStringLiteral("批次"), QString(), 1695, Align::Left, QString(), !byBatch},
        {QStringLiteral("最低库存"), QString(), 1965, Align::Right, qty},
        {QStringLiteral("最高库存"), QString(), 1200, Align::General, qty},
        {QStringLiteral("实存数量"), QString(), 1200, Align::General, qty},
        {QStringLiteral("超出"), QString(), 1200, Align::General, qty},
        {QStringLiteral("缺少"), QString(), 1200, Align::Right, qty},
        {QStringLiteral("计量单位"), QString(), 1200, Align::Left},
    };
}

QCheckBox* addCheck(QHBoxLayout& row, QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    // Ticked from the start, so a first 查询 with the boxes untouched asks for short, excess and
    // normal items alike.
    box->setChecked(true);
    row.addWidget(box);
    return box;
}

} // namespace

frmNoticeResult::frmNoticeResult(QWidget* parent) : ReportResultWindow(noticeSetup(), parent)
{
    const ReportModule& m = reportModule();
    const reportquery::CodeBoxes boxes =
        reportquery::addCodeBoxes(*filterBar(), this, m.gItemAllName + QStringLiteral("代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    filterBar()->addSpacing(12);
    Check2 = addCheck(*filterBar(), this, QStringLiteral("Check2"), QStringLiteral("缺少"));
    Check3 = addCheck(*filterBar(), this, QStringLiteral("Check3"), QStringLiteral("超出"));
    Check4 = addCheck(*filterBar(), this, QStringLiteral("Check4"), QStringLiteral("正常"));
    filterBar()->addSpacing(12);
    cmdXPOK = reportquery::addButton(*filterBar(), this, QStringLiteral("cmdXPOK"), QStringLiteral("查询(&Q)"));
    cmdXPClose = reportquery::addButton(*filterBar(), this, QStringLiteral("cmdXPClose"), QStringLiteral("关闭(&C)"));
    connect(cmdXPOK, &QPushButton::clicked, this, [this] { findInfo(); });
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);
    ui::DialogKeys::install(this, cmdXPOK);   // the bar is worked as a query dialog is
    vsf1->setRowHeightTwips(0, 410);
    // Laid out by item, in step with the report id the setup starts with.
    reportgrid::layout(*vsf1, noticeColumns(false), reportgrid::Widths::Set);
}

// Needs the complete dialog type to delete m_find, hence its place here. Destroying the dialog is
// also what stores its two options.
frmNoticeResult::~frmNoticeResult() = default;

QStringList frmNoticeResult::headerTexts() const
{
    // run() fills in no dates, so the code range is the one text there is for the header.
    return {texts().itemRangeText};
}

bool frmNoticeResult::findInfo()
{
    notice::Query query;
    query.codes = CodeRange(txt[0]->text(), txt[1]->text());
    query.shortItems = Check2->isChecked();
    query.overItems = Check3->isChecked();
    query.normalItems = Check4->isChecked();
    // Set on this path only; a query from the dialog leaves the field at its default. In turn
    // byBatch is not set here, as the bar has no box for it.
    query.totalExcessAndShortfall = true;
    query.quantityDecimals = reportModule().intZeroNumber;
    return run(query, reportModule().gItemAllName + QStringLiteral("代码:") + query.codes.description());
}

bool frmNoticeResult::run(const notice::Query& query, const QString& tip)
{
    // The id and the columns both follow query.byBatch on each run, so a run by item after one by
    // batch turns both back. Changing one without the other would list one kind under the id of
    // the other.
    setReportId(query.byBatch ? ByBatchId : ByItemId);
    ReportTexts texts;
    texts.itemRangeText = query.codes.description();
    setTexts(texts);
    lblTip->setText(tip);
    reportgrid::layout(*vsf1, noticeColumns(query.byBatch));
    // `query` belongs to the caller and is captured by reference, which holds because both callers
    // keep it alive until run() returns.
    return showRows([&query](db::Connection& connection) { return notice::read(connection, query); });
}

frmNoticeFind& frmNoticeResult::findDialog()
{
    // One dialog serves the whole life of the window, so its codes and options are still there at
    // the next 过滤.
    if (!m_find)
        m_find = std::make_unique<frmNoticeFind>(*this);
    return *m_find;
}

void frmNoticeResult::filter()
{
    ui::prompts().exec(findDialog());
}
