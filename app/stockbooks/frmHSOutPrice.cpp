/*
 * Runs weighted-average costing of issued goods over a date range and reports which goods could
 * not be priced. The button handler confirms, calls the calculation, which checks the dates and
 * performs the run, and then shows the result it left in m_result and m_range. Those two members
 * are set only by a run that went through, so the report must follow a calculation that returned
 * true. After such a run the end date becomes the last costing date on the form and the start of
 * the next range. Goods without a price fill a second tab that can be exported.
 */
#include "app/stockbooks/frmHSOutPrice.h"

#include "common/listwindow/ListExport.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/LaterBills.h"
#include "common/Session.h"
#include "common/stockbooks/WeightedAverage.h"
#include "common/mdlMain.h"
#include "common/windows/WriteOutcome.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/input/TabKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Numbered from 1 because row 0 of the grid is its hidden heading row, which is why fps1 gets four
// rows for three lines.
enum Row { LastDate = 1, StartDate, EndDate };
// UnpricedColumns comes out as 4, the column count with the hidden column 0 included, and ends the
// loop over the columns.
enum UnpricedColumn { Code = 1, Name, Reason, UnpricedColumns };
constexpr int Caption = 1;
constexpr int Value = 2;

void tell(const QString& text, ui::Icon icon)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

} // namespace

frmHSOutPrice::frmHSOutPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHSOutPrice"));
    setWindowTitle(QStringLiteral("核算出库单价"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(3);
    fps1->setRowCount(4);
    fps1->setHeaderVisible(false);
    fps1->setRowHeaderVisible(false);
    fps1->setColumnWidth(Caption, 20);
    fps1->setColumnWidth(Value, 16);
    fps1->setColumnLocked(Caption, true);
    fps1->setText(LastDate, Caption, QStringLiteral("最近一次核算日期："));
    fps1->setText(StartDate, Caption, QStringLiteral("本次核算单据日期："));
    fps1->setText(EndDate, Caption, QStringLiteral("至："));
    // Only the last costing date is locked among the values; the two dates of the range stay open
    // for typing.
    fps1->setCellLocked(LastDate, Value, true);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(fps1, QStringLiteral("核算单价"));
    SSTab1->addTab(buildUnpricedPage(), QStringLiteral("未核算的") + session().gItemAllName);
    ui::TabKeys::install(SSTab1);

    cmdXPOK = new QPushButton(QStringLiteral("核算(&H)"), this);
    cmdXPOK->setObjectName(QStringLiteral("cmdXPOK"));
    cmdXPClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    cmdXPClose->setObjectName(QStringLiteral("cmdXPClose"));
    connect(cmdXPOK, &QPushButton::clicked, this, [this] { cmdXPOK_Click(); });
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdXPOK);
    buttons->addWidget(cmdXPClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    resize(460, 220);
    ui::DialogKeys::install(this, cmdXPOK);

    // Needs fps1, so it comes after the grid is built. When the read fails the dates stay blank,
    // and calcWeightedAverage refuses a blank end date until one is typed.
    showLastCostDate();
}

QWidget* frmHSOutPrice::buildUnpricedPage()
{
    auto* page = new QWidget(this);
    fpsUnpriced = new ui::SpreadGrid(page);
    fpsUnpriced->setObjectName(QStringLiteral("fpsUnpriced"));
    fpsUnpriced->setColumnCount(UnpricedColumns);
    // The heading row alone; listUnpriced sets the real count after a run.
    fpsUnpriced->setRowCount(1);
    fpsUnpriced->setRowHeaderVisible(false);
    fpsUnpriced->setColumnHidden(0, true);
    fpsUnpriced->setReadOnly(true);
    const QString goods = session().gItemAllName;
    fpsUnpriced->setText(0, Code, goods + QStringLiteral("代码"));
    fpsUnpriced->setText(0, Name, goods + QStringLiteral("名称"));
    fpsUnpriced->setText(0, Reason, QStringLiteral("原因"));
    for (int col = Code; col < UnpricedColumns; ++col) {
        fpsUnpriced->setColumnLocked(col, true);
        fpsUnpriced->setColumnWidth(col, col == Reason ? 40 : 12);
    }
    fpsUnpriced->fitColumnsToContents();
    fpsUnpriced->view()->horizontalHeader()->setStretchLastSection(true);
    cmdExport = new QPushButton(QStringLiteral("导出到Excel(&E)"), page);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    // listUnpriced enables it once there are rows to export.
    cmdExport->setEnabled(false);
    connect(cmdExport, &QPushButton::clicked, this,
            [this] { ListExport::exportToExcel(*fpsUnpriced, session().msgTitle, QStringLiteral("未核算的") + session().gItemAllName); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fpsUnpriced, 1);
    layout->addLayout(buttons);
    return page;
}

bool frmHSOutPrice::showLastCostDate()
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    QDate last;
    try {
        last = LastCostDate::read(*db);
    } catch (const db::DbError& e) {
        tell(QStringLiteral("读取最后一次核算日期失败。\n") + e.message(), ui::Icon::Critical);
        return false;
    }
    fps1->setCellFormat(StartDate, Value, ui::CellFormat::date());
    fps1->setCellFormat(EndDate, Value, ui::CellFormat::date());
    showLastDate(last);
    // To the current period's last day, so that no bill of the period is left out.
    const QDate periodEnd = LaterBills::periodLastDay(session());
    // Written in ISO form because calcWeightedAverage parses the cell's text back in that same
    // form.
    fps1->setText(EndDate, Value, (periodEnd.isValid() ? periodEnd : QDate::currentDate()).toString(Qt::ISODate));
    return true;
}

// The next range starts on the last costing date.
void frmHSOutPrice::showLastDate(QDate last)
{
    // Without an earlier costing the start cell is left alone. Blank, it means a range with no
    // lower bound.
    if (!last.isValid()) {
        fps1->setText(LastDate, Caption, QStringLiteral("您没有做过出库核算！"));
        return;
    }
    fps1->setText(LastDate, Caption, QStringLiteral("最近一次核算日期："));
    fps1->setCellFormat(LastDate, Value, ui::CellFormat::date());
    fps1->setText(LastDate, Value, last.toString(Qt::ISODate));
    // The same day, not the day after: a last costing on 2024-05-31 proposes 2024-05-31 as the
    // next start.
    fps1->setText(StartDate, Value, last.toString(Qt::ISODate));
}

bool frmHSOutPrice::cmdXPOK_Click()
{
    if (fps1->isEditing() && !fps1->commitEdit())   // a date typed that does not exist is refused first
        return false;
    if (ui::prompts().message(QStringLiteral("确定要核算吗？"), session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return false;
    // False covers a refused range, a question not answered with Yes and a failed run; whatever
    // had to be told has been told by then.
    if (!calcWeightedAverage())
        return false;
    showResult(m_result);
    return true;
}

// Sums the run up; the goods it could not price are read whole on their own tab.
void frmHSOutPrice::showResult(const WeightedAverage::Result& result)
{
    // Filled even when the list is empty, so that rows of an earlier run disappear and the export
    // is switched off again.
    listUnpriced(result.unpriced);
    const QString goods = session().gItemAllName;
    if (result.unpriced.isEmpty()) {
        // Nothing unpriced and nothing priced means that the range held no lines to cost, which is
        // told apart from a success.
        if (result.pricedLines > 0)
            tell(QStringLiteral("核算成功！"), ui::Icon::Information);
        else
            tell(QStringLiteral("%1没有出库单据，没有单价需要核算。").arg(m_range), ui::Icon::Information);
        return;
    }
    // Index 1 is the unpriced page, by the order in which the constructor adds the tabs.
    SSTab1->setCurrentIndex(1);
    // Grows the window but never shrinks it: 460 x 220 becomes 900 x 480, while a width of 1000
    // stays 1000.
    resize(std::max(width(), 900), std::max(height(), 480));
    // rect().center() is half the window's size, so the difference is the top left corner that
    // centres it on the screen.
    move(screen()->availableGeometry().center() - rect().center());
    // One arg() call replaces each occurrence of its marker, so goods is passed once for all the
    // %2. The order of the calls must follow the numbers.
    tell(QStringLiteral("核算完成：%1个%2的%3行出库单价已按加权平均计算；另有%4个%2无法按加权平均计算单价，其出库单价保持原样。\n\n"
                        "每个%2的原因列在“未核算的%2”页，可导出到Excel。请先补录或修正入库、盘点单据（或初始数据），再重新核算。")
             .arg(result.pricedItems)
             .arg(goods)
             .arg(result.pricedLines)
             .arg(result.unpriced.size()),
         ui::Icon::Warning);
}

void frmHSOutPrice::listUnpriced(const QList<WeightedAverage::Unpriced>& unpriced)
{
    fpsUnpriced->setRowCount(int(unpriced.size()) + 1);
    for (int i = 0; i < unpriced.size(); ++i) {
        const WeightedAverage::Unpriced& item = unpriced.at(i);
        // Goods without a code are listed by their id, so that the row can still be traced.
        fpsUnpriced->setText(i + 1, Code, item.number.isEmpty() ? QString::number(item.id) : item.number);
        fpsUnpriced->setText(i + 1, Name, item.name);
        fpsUnpriced->setText(i + 1, Reason, unpricedReason(item));
    }
    cmdExport->setEnabled(!unpriced.isEmpty());
}

QString frmHSOutPrice::unpricedReason(const WeightedAverage::Unpriced& item)
{
    // Tested first, so that the division below is reached only for goods that have stock to
    // average over.
    if (!item.hasStock())
        return QStringLiteral("期初数量加入库数量为 %1，没有可供平均的库存").arg(QString::number(item.qty, 'g', 12));
    // Without a bill number the negative value is put down to the initial data, otherwise to the
    // bill named here with its date.
    const QString cause = item.billNo.isEmpty()
        ? QStringLiteral("初始数据")
        : QStringLiteral("单据%1（%2）").arg(item.billNo, item.billDate.toString(Qt::ISODate));
    // An amount of -30 over a quantity of 4 gives an average of -7.5, which is shown with the bill
    // to correct.
    return QStringLiteral("平均单价为 %1，小于零，请先修正%2的金额")
        .arg(ui::DisplayFormat::fixed(item.amount / item.qty, 2), cause);
}

bool frmHSOutPrice::calcWeightedAverage()
{
    // Repeated here because this method is public and can run without the button handler; a date
    // still being typed must reach the cell before it is read.
    fps1->commitEdit();
    const QString startText = fps1->text(StartDate, Value).trimmed();
    const QDate from = QDate::fromString(startText, Qt::ISODate);
    const QDate to = QDate::fromString(fps1->text(EndDate, Value).trimmed(), Qt::ISODate);
    // A blank start is allowed and leaves from invalid, which stands for no lower bound. A start
    // with text that does not parse is refused, and so is a blank end.
    if ((!startText.isEmpty() && !from.isValid()) || !to.isValid()) {
        tell(QStringLiteral("核算日期不是有效的日期(格式为 年-月-日，如 2024-05-31)，请重新输入！"), ui::Icon::Warning);
        return false;
    }
    if (from.isValid() && from > to) {
        tell(QStringLiteral("核算起始日期不能大于截止日期!"), ui::Icon::Warning);
        return false;
    }
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        // Asked before the run and before the busy cursor, so declining leaves nothing to undo.
        const QString question = LaterBills::question(*db, to);
        if (!question.isEmpty()
            && ui::prompts().message(question, session().msgTitle, ui::Icon::Question, ui::Buttons::YesNoDefaultNo)
                   != ui::Answer::Yes)
            return false;
        // Lives until the end of the try block, so the messages of the catch below appear after it
        // is gone.
        ui::BusyCursor busy;
        m_result = WeightedAverage::run(*db, from, to, session().intZeroNumber);
    } catch (const db::DbError& e) {
        // An empty text means the run did go through although its answer was lost. False is
        // returned all the same: m_result was not assigned and still holds the run before, so
        // there is nothing right to show.
        const QString text = WriteOutcome::afterFailure(this, *db, e, QStringLiteral("核算"),
                                                        QStringLiteral("核算失败，单据单价与即时库存保持原样。"));
        if (text.isEmpty())
            tell(QStringLiteral("核算已经完成。与数据库服务器的连接中断过，没有收到核算结果的明细；要查看明细，可以再核算一次。"),
                 ui::Icon::Information);
        else
            tell(text, ui::Icon::Critical);
        return false;
    }
    // A refusal comes back in the result rather than as an exception, so it has to be tested
    // before the run is reported as done.
    if (!m_result.refusal.isEmpty()) {
        tell(m_result.refusal, ui::Icon::Warning);
        return false;
    }
    // Done, though the server did not confirm in time that it keeps it safe.
    if (const QString caution = db->takeCommitCaution(); !caution.isEmpty())
        tell(caution, ui::Icon::Warning);
    // Kept for showResult, which names the range when it held nothing to cost. With a blank start
    // only the end date is named.
    m_range = from.isValid() ? QStringLiteral("%1至%2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                             : QStringLiteral("截至%1").arg(to.toString(Qt::ISODate));
    // Moves both the last date and the next start to the end of this run without reading the
    // database again.
    showLastDate(to);
    return true;
}
