/*
 * Lists the goods issued or found short between two dates and works out the issue costs of the
 * ticked ones, first in first out, with a FifoRun. cmdHS_Click takes the costing lock, runs
 * costTicked, sums up and rebuilds the current stock. costTicked sends each ticked row through
 * costRow, commits in batches and counts in a Tally, while each row's result is kept in the list
 * itself. Grid row r stands for m_items[r - 1] below the title row, so the two must keep the same
 * order. Events are pumped during a run, and m_running guards the dialog meanwhile.
 */
#include "app/stockbooks/frmFIFO.h"

#include "app/stockbooks/StockBookCommands.h"
#include "common/listwindow/ListExport.h"
#include "common/stockbooks/FifoRun.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/windows/WriteOutcome.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Starts at 1 because column 0 is hidden and unused. Columns comes to 7 with column 0 counted, and
// the titles and widths in buildList need that many entries.
enum Column { Tick = 1, Done, Code, Name, Model, Outcome, Columns };

void tell(const QString& text, ui::Icon icon)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

frmFIFO::frmFIFO(QDate from, QDate to, QWidget* parent) : QDialog(parent), m_from(from), m_to(to)
{
    setObjectName(QStringLiteral("frmFIFO"));
    setWindowTitle(QStringLiteral("先进先出法计算出库成本"));
    Command2 = button(this, "Command2", QStringLiteral("全选(&A)"));
    Command3 = button(this, "Command3", QStringLiteral("全撤(&U)"));
    Command4 = button(this, "Command4", QStringLiteral("反选(&F)"));
    Command1 = button(this, "Command1", QStringLiteral("关闭(&Q)"));
    cmdHS = button(this, "cmdHS", QStringLiteral("开始核算(&H)"));
    cmdExport = button(this, "cmdExport", QStringLiteral("导出到Excel(&E)"));
    Label1 = new QLabel(QStringLiteral("提示："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    connect(Command2, &QPushButton::clicked, this, [this] { setAllTicks(1); });
    connect(Command3, &QPushButton::clicked, this, [this] { setAllTicks(0); });
    connect(Command4, &QPushButton::clicked, this, [this] { setAllTicks(-1); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdHS, &QPushButton::clicked, this, &frmFIFO::cmdHS_Click);
    connect(cmdExport, &QPushButton::clicked, this, [this] { ListExport::exportToExcel(*fps1, session().msgTitle, windowTitle()); });
    auto* top = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command3, Command4, Command1, cmdHS, cmdExport})
        top->addWidget(b);
    top->addWidget(Label1, 1);

    pb = new ui::ProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    buildList();
    txtOutcome = new QPlainTextEdit(this);
    txtOutcome->setObjectName(QStringLiteral("txtOutcome"));
    txtOutcome->setReadOnly(true);
    txtOutcome->setFixedHeight(txtOutcome->fontMetrics().lineSpacing() * 4 + 12);
    txtOutcome->setPlaceholderText(QStringLiteral("核算后，选中一行即可在此看到该行核算说明的全文。"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("SSTab1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* framed = new QVBoxLayout(frame);
    framed->addWidget(fps1, 1);
    framed->addWidget(txtOutcome);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pb);
    layout->addWidget(frame, 1);
    resize(1000, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Comes last: the slots connected in buildList write to txtOutcome, which has to exist before
    // rows are added.
    loadIssuedItems();
}

void frmFIFO::buildList()
{
    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(Columns);
    fps1->setRowHeaderVisible(false);
    const QString goods = session().gItemAllName;
    const QStringList titles = {QString(), QStringLiteral("选择"), QStringLiteral("核算标志"), goods + QStringLiteral("代码"),
                                goods + QStringLiteral("名称"), QStringLiteral("规格型号"), QStringLiteral("核算说明")};
    const double widths[] = {0, 5, 8, 12, 14, 14, 30};
    for (int col = Tick; col < Columns; ++col) {
        fps1->setText(0, col, titles.at(col));
        fps1->setColumnWidth(col, widths[col]);
        // Only the tick can be edited; the other columns show what was read or worked out.
        fps1->setColumnLocked(col, col != Tick);
    }
    fps1->setColumnHidden(0, true);
    fps1->setColumnFormat(Tick, ui::CellFormat::check());
    fps1->setLockColor(QColor(244, 244, 217));
    // The other columns fit their texts; the reasons take the room that is left and are read
    // whole below the list.
    fps1->fitColumnsToContents({Outcome});
    fps1->view()->horizontalHeader()->setStretchLastSection(true);
    connect(fps1, &ui::SpreadGrid::leavingCell, this, [this](int, int, int newRow, int, bool*) { showCurrentOutcome(newRow); });
    fps1->setTipsEnabled(true);
    connect(fps1, &ui::SpreadGrid::tipRequested, this, [this](int row, int col, QString* text, bool* show) {
        *show = col == Outcome && row > 0 && !fps1->text(row, Outcome).isEmpty();
        if (*show)
            *text = fps1->text(row, Outcome);
    });
}

void frmFIFO::loadIssuedItems()
{
    mdlMain::DbScope db;
    if (!db)
        return;
    try {
        m_items = FifoCosting::issuedItems(*db, m_from, m_to);
    } catch (const db::DbError& e) {
        tell(QStringLiteral("读取出库或盘亏的物料失败。\n") + e.message(), ui::Icon::Critical);
        return;
    }
    // One row more than there are goods, for the titles: 20 goods make 21 rows.
    fps1->setRowCount(int(m_items.size()) + 1);
    for (int i = 0; i < m_items.size(); ++i) {
        const FifoCosting::Item& item = m_items.at(i);
        fps1->setCell(i + 1, Tick, ui::CellData{QString(), QString(), QString::number(item.id)});
        fps1->setText(i + 1, Code, item.number);
        fps1->setText(i + 1, Name, item.name);
        fps1->setText(i + 1, Model, item.model);
    }
}

// Mode 1 ticks every row, 0 clears every row and a negative mode turns each one over, so that 1,
// 0, 1 becomes 0, 1, 0. A cell with no text yet counts as not ticked.
void frmFIFO::setAllTicks(int mode)
{
    for (int row = 1; row < fps1->rowCount(); ++row) {
        const bool ticked = fps1->text(row, Tick) == QLatin1String("1");
        const bool next = mode < 0 ? !ticked : mode == 1;
        fps1->setText(row, Tick, next ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void frmFIFO::setRunning(bool running)
{
    m_running = running;
    // The close button is disabled as well; the window's close box and Esc are held back by
    // closeEvent and reject.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, cmdHS, cmdExport})
        b->setEnabled(!running);
    fps1->setReadOnly(running);
}

// Costs one row's item and enters the result in the list and the tally. A refusal or a database
// error here costs only this row: it returns false and costTicked goes on with the next. A noted
// outcome is a success that counts in both priced and noted.
bool frmFIFO::costRow(FifoRun& run, int row, const QString& progressText, Tally& tally)
{
    Label1->setText(QStringLiteral("提示：") + progressText);
    ui::prompts().pumpEvents();
    try {
        const FifoRun::Outcome outcome = run.cost(m_items.at(row - 1).id);
        if (outcome.kind == FifoRun::Outcome::Refused) {
            ++tally.failed;
            showOutcome(row, QStringLiteral("失败"), outcome.text);
            return false;
        }
        ++tally.priced;
        tally.noted += outcome.kind == FifoRun::Outcome::Noted;
        showOutcome(row, QStringLiteral("完成"), outcome.text);
        return true;
    } catch (const db::DbError& e) {
        ++tally.failed;
        showOutcome(row, QStringLiteral("失败"), QStringLiteral("保存时出错，单据保持原样，请重新核算：") + e.message());
        return false;
    }
}

void frmFIFO::showOutcome(int row, const QString& flag, const QString& text)
{
    fps1->setText(row, Done, flag);
    fps1->setText(row, Outcome, text);
    // The box below the list shows the active row, so it has to follow when that row's result
    // changes.
    if (row == fps1->activeRow())
        showCurrentOutcome(row);
}

// The item and what the run did with it, however long.
void frmFIFO::showCurrentOutcome(int row)
{
    // A title row, a row past the end or one without a flag has nothing to show. The test also
    // keeps row - 1 inside m_items.
    if (row < 1 || row >= fps1->rowCount() || fps1->text(row, Done).isEmpty()) {
        txtOutcome->clear();
        return;
    }
    const FifoCosting::Item& item = m_items.at(row - 1);
    QString heading = item.number + QLatin1Char(' ') + item.name;
    if (!item.model.isEmpty())
        heading += QStringLiteral("（%1）").arg(item.model);
    const QString text = fps1->text(row, Outcome);
    // The texts go in with a single arg call, so a percent sign in a goods name is not taken for a
    // placeholder. Goods A1 named Bolt, without a model or a reason, read A1 Bolt：完成.
    txtOutcome->setPlainText(QStringLiteral("%1：%2%3").arg(heading, fps1->text(row, Done), text.isEmpty() ? QString() : QStringLiteral("。") + text));
}

// Grid row numbers from 1 up, in list order; the run works on this copy.
QList<int> frmFIFO::tickedRows() const
{
    QList<int> ticked;
    for (int row = 1; row < fps1->rowCount(); ++row)
        if (fps1->text(row, Tick) == QLatin1String("1"))
            ticked << row;
    return ticked;
}

// Costs the ticked rows and returns the counts; an error that ends the run early is kept in
// m_runError for sumUp. When the account set cannot be opened, all counts are zero and no row is
// touched.
frmFIFO::Tally frmFIFO::costTicked(const QList<int>& ticked)
{
    Tally tally;
    mdlMain::DbScope db;
    if (!db)
        return tally;
    const int total = int(ticked.size());
    pb->setMaximumValue(total);
    pb->setCurrentValue(0);
    Label1->setText(QStringLiteral("提示：正在读取%1个物料的收发记录…").arg(total));
    // Wipes the results of an earlier run, so that an old 完成 is not taken for one of this run.
    for (int row : ticked)
        showOutcome(row, QString(), QString());
    m_runError.clear();
    QList<int> unsaved;   // rows priced in the batch not yet committed
    bool finishing = false;   // every ticked row was gone through: only the last commit is left
    // Declared outside the try so that the catch can ask how far the run got, and after db so that
    // it is destroyed before the connection it works on.
    std::optional<FifoRun> run;
    try {
        ui::BusyCursor busy;
        ui::prompts().pumpEvents();
        QList<qint64> ids;
        for (int row : ticked)
            ids << m_items.at(row - 1).id;
        // The run is given all the items at the start; the loop then costs them one at a time.
        run.emplace(*db, m_from, m_to, ids);
        for (int row : ticked) {
            const FifoCosting::Item& item = m_items.at(row - 1);
            const QString text = QStringLiteral("共%1个物料,现在正在核算第 %2 个物料,物料代码：%3,物料名称：%4,规格型号：%5")
                                     .arg(total).arg(tally.priced + 1).arg(item.number, item.name, item.model);
            if (costRow(*run, row, text, tally)) {
                pb->advance();
                unsaved << row;
            }
            // Rows priced up to a commit are out of reach of a later error. With five rows priced
            // and a commit after the third, unsaved holds the last two.
            if (run->commitIfDue())
                unsaved.clear();
            ui::prompts().pumpEvents();
        }
        // Set before finish, so that the catch can tell an error in the last saving from one in
        // the middle of the rows.
        finishing = true;
        run->finish([this](qsizetype done, qsizetype lines) { showSaving(done, lines); });
        // Asked only after finish, because a row already counted as priced can still be refused
        // while its lines are being saved.
        showFailures(run->failures(), ticked, tally);
    } catch (const db::DbError& e) {
        const QString inPart = QStringLiteral("核算未能完成：本次核算的单据只改写了一部分，最后一次核算日期未变。这些物料已记为须从%1起重新核算，请从%1起重新核算。")
                                   .arg(m_from.toString(Qt::ISODate));
        m_runError = WriteOutcome::afterFailure(
            this, *db, e, QStringLiteral("核算"),
            run && run->leftInPart(false) ? inPart : QStringLiteral("核算未能完成：尚未保存的物料保持原样，最后一次核算日期未变，请重新核算。"));
        // Its last commit's answer was lost, yet it is in the set.
        if (m_runError.isEmpty() && (!run || !run->leftInPart(true))) {
            // The rows keep the flags costRow gave them. Before the last step, rows not yet
            // reached still need costing, which is why the two texts differ.
            m_runError = finishing
                ? QStringLiteral("核算已经完成。与数据库服务器的连接中断过，程序已查明核算的结果都已保存，不必重新核算。")
                : QStringLiteral("核算中与数据库服务器的连接中断过：标为“完成”的物料已经保存，其余的请重新核算。");
            tally.caution = db->takeCommitCaution();
            return tally;
        }
        // Some of a server's steps are in the set: each of its items is to be costed again.
        const bool partly = run && run->leftInPart(m_runError.isEmpty());
        // Still empty here only if the run was left in part, so the operator gets that reason.
        if (m_runError.isEmpty())
            m_runError = inPart;
        for (int row : std::as_const(unsaved))
            showOutcome(row, QStringLiteral("失败"),
                        partly ? QStringLiteral("单据只改写了一部分，请从%1起重新核算。").arg(m_from.toString(Qt::ISODate))
                               : QStringLiteral("未能保存，单据保持原样，请重新核算。"));
        // costRow had counted these rows as priced, so they move over: 5 priced and 1 failed with
        // 2 unsaved become 3 and 3.
        tally.priced -= int(unsaved.size());
        tally.failed += int(unsaved.size());
    }
    tally.caution = db->takeCommitCaution();
    return tally;
}

// A server's run writes its lines after every item was worked out, a step at a time.
void frmFIFO::showSaving(qsizetype done, qsizetype lines)
{
    Label1->setText(QStringLiteral("提示：正在保存核算结果，已改写%1行单据，共%2行…").arg(done).arg(lines));
    // From here the bar counts lines instead of goods. It takes an int, so larger numbers are
    // capped: 3,000,000,000 lines become 2,147,483,647.
    pb->setMaximumValue(int(std::min<qsizetype>(lines, INT_MAX)));
    pb->setCurrentValue(int(std::min<qsizetype>(done, INT_MAX)));
    ui::prompts().pumpEvents();
}

// The items whose lines the server refused to write as the run saved them.
void frmFIFO::showFailures(const QList<FifoSteps::Failure>& failures, const QList<int>& ticked, Tally& tally)
{
    for (const FifoSteps::Failure& failure : failures) {
        // A failure names its item, not its row, so the row is searched among the ticked ones; a
        // failure that matches none is passed over.
        const auto row = std::find_if(ticked.begin(), ticked.end(), [&](int r) { return m_items.at(r - 1).id == failure.item; });
        if (row == ticked.end())
            continue;
        // Must read the row's note before showOutcome overwrites it. For a noted row, 4 priced, 1
        // noted and 0 failed become 3, 0 and 1.
        tally.noted -= fps1->text(*row, Outcome).isEmpty() ? 0 : 1;
        --tally.priced;
        ++tally.failed;
        showOutcome(*row, QStringLiteral("失败"), QStringLiteral("保存时出错，请从%1起重新核算：%2")
                                                    .arg(m_from.toString(Qt::ISODate), failure.error.message()));
    }
}

// Told after the run, so that no window waits for the operator while a batch holds the account
// set. The reasons stay in the list, where every one can be read whole.
void frmFIFO::sumUp(const Tally& tally, int total)
{
    QStringList lines;
    if (!m_runError.isEmpty())
        lines << m_runError;
    if (!tally.caution.isEmpty())
        lines << tally.caution;
    if (tally.failed > 0)
        lines << QStringLiteral("共%1个物料，%2个物料核算失败，其单据保持原样。").arg(total).arg(tally.failed);
    if (tally.noted > 0)
        lines << QStringLiteral("%1个物料核算完成，但截至%2库存数量为零而金额不为零，这部分金额将计入以后入库的货品。")
                     .arg(tally.noted)
                     .arg(m_to.toString(Qt::ISODate));
    // A run without failures, notes or cautions gets no message of its own; Label1 already gives
    // the counts.
    if (lines.isEmpty())
        return;
    lines << QStringLiteral("每个物料的原因和要做的事写在列表的“核算说明”一栏；选中一行，可在列表下方看到全文，也可导出到Excel。");
    // A failure or a run error makes the message critical even beside a caution; a caution without
    // them makes it a warning, and notes alone stay information.
    const ui::Icon icon = tally.failed > 0 || !m_runError.isEmpty() ? ui::Icon::Critical
                          : tally.caution.isEmpty()                   ? ui::Icon::Information
                                                                      : ui::Icon::Warning;
    tell(lines.join(QStringLiteral("\n\n")), icon);
}

void frmFIFO::cmdHS_Click()
{
    if (m_running)
        return;
    // A tick still being edited has to reach its cell first, or tickedRows would miss it.
    fps1->commitEdit();
    const QList<int> ticked = tickedRows();
    if (ticked.isEmpty()) {
        tell(QStringLiteral("请选择需核算的物料!"), ui::Icon::Warning);
        return;
    }
    QString refusal;
    // Held until this method returns, so it covers the stock rebuild below as well as the costing.
    // If it is refused, nothing has been changed yet.
    const std::unique_ptr<db::AccountSetLock> costing =
        db::AccountSetLock::take(session().stockFile(), db::AccountSetLock::Kind::Costing, &refusal);
    if (!costing) {
        tell(refusal, ui::Icon::Warning);
        return;
    }
    const int total = int(ticked.size());
    setRunning(true);
    const Tally tally = costTicked(ticked);
    pb->setMaximumValue(total);   // the run has ended, whatever came of it
    pb->setCurrentValue(total);
    Label1->setStyleSheet(tally.priced < total ? QStringLiteral("color: rgb(255,0,0);") : QString());
    // Everything not priced counts as failed here, rows that a broken run never reached included:
    // with 10 ticked, 6 priced and 1 failed this shows 4, while sumUp speaks of 1.
    Label1->setText(QStringLiteral("提示：共计核算%1个物料，其中%2个物料成功，%3个物料失败！,请重新调整即时库存！")
                        .arg(total).arg(tally.priced).arg(total - tally.priced));
    sumUp(tally, total);
    // Runs even after failures, since other items may have been rewritten. The dialog is still
    // locked, so it cannot be closed while it is the parent of the progress window.
    StockBookCommands::updateStock(this);
    setRunning(false);
}

// A close request can arrive through the pumped events while costTicked still uses this dialog's
// widgets. It is dropped, not put off until the run ends.
void frmFIFO::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Esc calls reject without a close event, so it needs the same guard.
void frmFIFO::reject()
{
    if (!m_running)
        QDialog::reject();
}
