#include "app/stockbooks/frmFIFO.h"

#include "app/stockbooks/StockBookCommands.h"
#include "common/stockbooks/FifoRun.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/CellFormat.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/SpreadGrid.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum Column { Tick = 1, Done, Code, Name, Model, Columns };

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
    Label1 = new QLabel(QStringLiteral("提示："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    connect(Command2, &QPushButton::clicked, this, [this] { setAllTicks(1); });
    connect(Command3, &QPushButton::clicked, this, [this] { setAllTicks(0); });
    connect(Command4, &QPushButton::clicked, this, [this] { setAllTicks(-1); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdHS, &QPushButton::clicked, this, &frmFIFO::cmdHS_Click);
    auto* top = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Command2), static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command1), static_cast<QWidget*>(cmdHS)})
        top->addWidget(w);
    top->addWidget(Label1, 1);

    pb = new ui::ProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(Columns);
    fps1->setRowHeaderVisible(false);
    const QString goods = session().gItemAllName;
    const QStringList titles = {QString(), QStringLiteral("选择"), QStringLiteral("核算标志"), goods + QStringLiteral("代码"),
                                goods + QStringLiteral("名称"), QStringLiteral("规格型号")};
    const double widths[] = {0, 11.5, 12.25, 17.12, 14.08, 13.83};
    for (int col = Tick; col < Columns; ++col) {
        fps1->setText(0, col, titles.at(col));
        fps1->setColumnWidth(col, widths[col]);
        fps1->setColumnLocked(col, col != Tick);
    }
    fps1->setColumnHidden(0, true);
    fps1->setColumnFormat(Tick, ui::CellFormat::check());
    fps1->setLockColor(QColor(244, 244, 217));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("SSTab1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* framed = new QVBoxLayout(frame);
    framed->addWidget(fps1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pb);
    layout->addWidget(frame, 1);
    resize(1000, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
    loadIssuedItems();
}

void frmFIFO::loadIssuedItems()
{
    mdlMain::DbScope db;
    if (!db)
        return;
    try {
        m_items = FifoCosting::issuedItems(*db, m_from, m_to);
    } catch (const db::DbError& e) {
        tell(QStringLiteral("读取领用物料失败。\n") + e.message(), ui::Icon::Critical);
        return;
    }
    fps1->setRowCount(int(m_items.size()) + 1);
    for (int i = 0; i < m_items.size(); ++i) {
        const FifoCosting::Item& item = m_items.at(i);
        fps1->setCell(i + 1, Tick, ui::CellData{QString(), QString(), QString::number(item.id)});
        fps1->setText(i + 1, Code, item.number);
        fps1->setText(i + 1, Name, item.name);
        fps1->setText(i + 1, Model, item.model);
    }
}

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
    for (QPushButton* b : {Command1, Command2, Command3, Command4, cmdHS})
        b->setEnabled(!running);
    fps1->setReadOnly(running);
}

bool frmFIFO::costRow(FifoRun& run, int row, const QString& progressText)
{
    Label1->setText(QStringLiteral("提示：") + progressText);
    ui::prompts().pumpEvents();
    const FifoCosting::Item& item = m_items.at(row - 1);
    // Told after the run, so that no window waits for the operator while the batch holds the account set.
    const QString failed = QStringLiteral("%1 %2 核算失败，其单据保持原样：")
                               .arg(session().gItemAllName, item.number.isEmpty() ? QString::number(item.id) : item.number);
    try {
        const QString reason = run.cost(item.id);
        if (!reason.isEmpty()) {
            m_failures << failed + reason;
            return false;
        }
    } catch (const db::DbError& e) {
        m_failures << failed + QStringLiteral("保存时出错。\n") + e.message();
        return false;
    }
    fps1->setText(row, Done, QStringLiteral("完成"));
    return true;
}

QList<int> frmFIFO::tickedRows() const
{
    QList<int> ticked;
    for (int row = 1; row < fps1->rowCount(); ++row)
        if (fps1->text(row, Tick) == QLatin1String("1"))
            ticked << row;
    return ticked;
}

int frmFIFO::costTicked(const QList<int>& ticked)
{
    mdlMain::DbScope db;
    if (!db)
        return 0;
    const int total = int(ticked.size());
    int succeeded = 0;
    pb->setMaximumValue(total);
    pb->setCurrentValue(0);
    Label1->setText(QStringLiteral("提示：正在读取%1个物料的收发记录…").arg(total));
    m_failures.clear();
    QList<int> unsaved;   // rows priced in the batch not yet committed
    try {
        ui::BusyCursor busy;
        ui::prompts().pumpEvents();
        QList<qint64> ids;
        for (int row : ticked)
            ids << m_items.at(row - 1).id;
        FifoRun run(*db, m_from, m_to, ids);
        for (int row : ticked) {
            const FifoCosting::Item& item = m_items.at(row - 1);
            const QString text = QStringLiteral("共%1个物料,现在正在核算第 %2 个物料,物料代码：%3,物料名称：%4,规格型号：%5")
                                     .arg(total).arg(succeeded + 1).arg(item.number, item.name, item.model);
            if (costRow(run, row, text)) {
                ++succeeded;
                pb->advance();
                unsaved << row;
            }
            if (run.commitIfDue())
                unsaved.clear();
            ui::prompts().pumpEvents();
        }
        run.finish();
    } catch (const db::DbError& e) {
        m_failures << QStringLiteral("核算未能完成：尚未保存的物料保持原样，最后一次核算日期未变，请重新核算。\n") + e.message();
        for (int row : std::as_const(unsaved))
            fps1->setText(row, Done, QString());
        succeeded -= int(unsaved.size());
        pb->setCurrentValue(succeeded);
    }
    if (!m_failures.isEmpty())
        tell(failureText(), ui::Icon::Critical);
    return succeeded;
}

// The first few failures in full; a long run would otherwise fill the screen.
QString frmFIFO::failureText() const
{
    constexpr int kShown = 10;
    QString text = m_failures.mid(0, kShown).join(QStringLiteral("\n\n"));
    if (m_failures.size() > kShown)
        text += QStringLiteral("\n\n……另有%1个物料核算失败。").arg(m_failures.size() - kShown);
    return text;
}

void frmFIFO::cmdHS_Click()
{
    if (m_running)
        return;
    fps1->commitEdit();
    const QList<int> ticked = tickedRows();
    if (ticked.isEmpty()) {
        tell(QStringLiteral("请选择需核算的物料!"), ui::Icon::Warning);
        return;
    }
    const int total = int(ticked.size());
    setRunning(true);
    const int succeeded = costTicked(ticked);
    Label1->setStyleSheet(succeeded < total ? QStringLiteral("color: rgb(255,0,0);") : QString());
    Label1->setText(QStringLiteral("提示：共计核算%1个物料，其中%2个物料成功，%3个物料失败！,请重新调整即时库存！")
                        .arg(total).arg(succeeded).arg(total - succeeded));
    StockBookCommands::updateStock(this);
    setRunning(false);
}

void frmFIFO::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void frmFIFO::reject()
{
    if (!m_running)
        QDialog::reject();
}
