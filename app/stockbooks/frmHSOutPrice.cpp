#include "app/stockbooks/frmHSOutPrice.h"

#include "common/stockbooks/LastCostDate.h"
#include "common/Session.h"
#include "common/stockbooks/WeightedAverage.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/CellFormat.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/SpreadGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

enum Row { LastDate = 1, StartDate, EndDate };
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
    fps1->setCellLocked(LastDate, Value, true);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->addTab(fps1, QStringLiteral("核算单价"));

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
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(460, 220);

    showLastCostDate();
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
    fps1->setCellFormat(EndDate, Value, ui::CellFormat::date());
    showLastDate(last);
    fps1->setText(EndDate, Value, QDate::currentDate().toString(Qt::ISODate));
    return true;
}

// The next range starts on the last costing date.
void frmHSOutPrice::showLastDate(QDate last)
{
    if (!last.isValid()) {
        fps1->setText(LastDate, Caption, QStringLiteral("您没有做过出库核算！"));
        return;
    }
    fps1->setText(LastDate, Caption, QStringLiteral("最近一次核算日期："));
    fps1->setCellFormat(LastDate, Value, ui::CellFormat::date());
    fps1->setCellFormat(StartDate, Value, ui::CellFormat::date());
    fps1->setText(LastDate, Value, last.toString(Qt::ISODate));
    fps1->setText(StartDate, Value, last.toString(Qt::ISODate));
}

bool frmHSOutPrice::cmdXPOK_Click()
{
    if (ui::prompts().message(QStringLiteral("确定要核算吗？"), session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return false;
    if (!calcWeightedAverage())
        return false;
    if (m_unpriced.isEmpty())
        tell(QStringLiteral("核算成功！"), ui::Icon::Information);
    else
        tell(unpricedText(), ui::Icon::Warning);
    return true;
}

// The first few items in full; a long list would otherwise fill the screen.
QString frmHSOutPrice::unpricedText() const
{
    constexpr int kShown = 10;
    const QString word = session().gItemAllName;
    QStringList lines;
    for (const WeightedAverage::Unpriced& item : m_unpriced.mid(0, kShown))
        lines << QStringLiteral("%1 %2：%3")
                     .arg(item.number.isEmpty() ? QString::number(item.id) : item.number, item.name, unpricedReason(item));
    if (m_unpriced.size() > kShown)
        lines << QStringLiteral("……另有%1个%2。").arg(m_unpriced.size() - kShown).arg(word);
    return QStringLiteral("核算完成，但以下%1%2无法按加权平均计算单价，其出库单价保持原样：\n\n%3\n\n"
                          "请先补录或修正入库、盘点单据（或初始数据），再重新核算。")
        .arg(m_unpriced.size())
        .arg(QStringLiteral("个") + word, lines.join(QLatin1Char('\n')));
}

QString frmHSOutPrice::unpricedReason(const WeightedAverage::Unpriced& item)
{
    if (!item.hasStock())
        return QStringLiteral("期初数量加入库数量为 %1，没有可供平均的库存").arg(QString::number(item.qty, 'g', 12));
    const QString cause = item.billNo.isEmpty()
        ? QStringLiteral("初始数据")
        : QStringLiteral("单据%1（%2）").arg(item.billNo, item.billDate.toString(Qt::ISODate));
    return QStringLiteral("平均单价为 %1，小于零，请先修正%2的金额")
        .arg(QString::number(item.amount / item.qty, 'f', 2), cause);
}

bool frmHSOutPrice::calcWeightedAverage()
{
    fps1->commitEdit();
    const QString startText = fps1->text(StartDate, Value).trimmed();
    const QDate from = QDate::fromString(startText, Qt::ISODate);
    const QDate to = QDate::fromString(fps1->text(EndDate, Value).trimmed(), Qt::ISODate);
    if ((!startText.isEmpty() && !from.isValid()) || !to.isValid()) {
        tell(QStringLiteral("核算日期不是有效的日期(格式为 年-月-日，如 2024-05-31)，请重新输入！"), ui::Icon::Warning);
        return false;
    }
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        ui::BusyCursor busy;
        m_unpriced = WeightedAverage::run(*db, from, to, session().intZeroNumber).unpriced;
    } catch (const db::DbError& e) {
        tell(QStringLiteral("核算失败，单据单价与即时库存保持原样。\n") + e.message(), ui::Icon::Critical);
        return false;
    }
    showLastDate(to);
    return true;
}
