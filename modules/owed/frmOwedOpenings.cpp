/*
 * Lets the operator type opening balances, and credit limits for customers, into a grid with one
 * party to a row, and writes back just the rows that were edited. load() fills the grid and m_rows
 * together. The grid's edited signal then gathers row numbers in two sets, one for limits and one
 * for openings and notes, and save() turns each set into records for its own store. The row
 * numbers point into m_rows, so both sets are emptied when rows are loaded anew. Querying and
 * closing pass mayLeaveRows() first, so that typed figures are not dropped without a question.
 */
#include "modules/owed/frmOwedOpenings.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/prompts/SaveQuestion.h"
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What an opening or a limit may be: a shop's figure, far below what the books keep exactly.
constexpr double kLargest = 999999999999.99;

void showError(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Critical);
}

QString openingCaption(owed::Side side)
{
    return side == owed::Side::Receivable ? QStringLiteral("期初应收") : QStringLiteral("期初应付");
}

} // namespace

frmOwedOpenings::frmOwedOpenings(owed::Side side, QWidget* parent) : QDialog(parent), m_side(side)
{
    const QString partner = owed::partnerName(side);
    setObjectName(QStringLiteral("frmOwedOpenings"));
    setWindowTitle(openingCaption(side) + (customers() ? QStringLiteral("及信用额度") : QString()));

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    QAction* exit = file->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    Toolbar1->setShortcut(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The success message belongs to the button: save() itself says nothing when it succeeds, so
    // saving from the question on leaving shows no extra message.
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Exit"))
            reject();
        else if (key == QLatin1String("Save") && save())
            ui::prompts().message(QStringLiteral("保存成功！"), session().msgTitle, ui::Icon::Information);
    });

    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setToolTip(QStringLiteral("只列出代码中含有此文字的%1；空着列出全部").arg(partner));
    cmdQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    connect(cmdQuery, &QPushButton::clicked, this, [this] {
        if (mayLeaveRows())
            load(txtCode->text());
    });
    ui::DialogKeys::install(this, cmdQuery);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(partner + QStringLiteral("代码："), this));
    filterRow->addWidget(txtCode);
    filterRow->addWidget(cmdQuery);
    filterRow->addStretch();

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(Note + 1);
    fps1->setRowHeaderVisible(false);
    // Titles and widths are both indexed by the Column enum, with a blank entry for the hidden Id,
    // so a new column needs its entry at the same place in each.
    const QStringList titles{QString(), partner + QStringLiteral("代码"), partner + QStringLiteral("名称"), openingCaption(side),
                             QStringLiteral("信用额度"), QStringLiteral("备注")};
    const double widths[] = {0, 14, 24, 16, 16, 24};
    for (int col = Code; col <= Note; ++col) {
        fps1->setText(0, col, titles.at(col));
        fps1->setColumnWidth(col, widths[col]);
    }
    // The limit column is hidden for suppliers rather than left out, which keeps the column
    // numbers the same on both sides.
    fps1->setColumnHidden(Id, true);
    fps1->setColumnHidden(Limit, !customers());
    fps1->fitColumnsToContents();
    fps1->setColumnLocked(Code, true);
    fps1->setColumnLocked(Name, true);
    // A list of balances is typed down the column, amount after amount.
    fps1->setEnterGoesDown(true);
    // A negative opening is money the party paid ahead (预收 / 预付).
    fps1->setColumnFormat(Opening, ui::CellFormat::number(2, -kLargest, kLargest));
    // The lower bound is 0, which the hint below explains as no limit; unlike an opening, a limit
    // cannot be negative.
    fps1->setColumnFormat(Limit, ui::CellFormat::number(2, 0.0, kLargest));
    fps1->setColumnFormat(Note, ui::CellFormat::text());
    // Row 0 holds the titles, and save() looks each marked row up at row - 1 in m_rows, so a row
    // outside 1 to m_rows.size() is never marked. A limit typed in row 3 puts 3 into
    // m_limitChanged; an opening or a note there puts it into m_changed. Being sets, they hold a
    // row once however often it is edited.
    connect(fps1, &ui::SpreadGrid::edited, this, [this](int row, int col) {
        if (row < 1 || row > m_rows.size())
            return;
        (col == Limit ? m_limitChanged : m_changed).insert(row);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Toolbar1);
    layout->addLayout(filterRow);
    auto* hint = new QLabel(QStringLiteral("%1：%2；负数表示%3。").arg(openingCaption(side),
                                                               customers() ? QStringLiteral("启用账套时客户还欠的金额")
                                                                           : QStringLiteral("启用账套时还欠供应商的金额"),
                                                               customers() ? QStringLiteral("客户预付的款") : QStringLiteral("预付给供应商的款"))
                                + (customers() ? QStringLiteral("信用额度为 0 表示不限。") : QString()),
                            this);
    hint->setObjectName(QStringLiteral("lblHint"));
    layout->addWidget(hint);
    layout->addWidget(fps1, 1);
    resize(900, 600);

    load(QString());
}

// Everything is read before the grid is touched, so a failed read leaves the rows shown, m_rows
// and the change marks as they were.
bool frmOwedOpenings::load(const QString& codePart)
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    QList<owed::OwedOpenings::OpeningRow> rows;
    // Keyed by customer id, because the limits come as a list of their own. A customer missing
    // from it gets 0 from value() below.
    QHash<qint64, double> limits;
    try {
        rows = owed::OwedOpenings::load(*db, m_side, codePart);
        if (customers())
            for (const owed::CreditCheck::Limit& l : owed::CreditCheck::limits(*db))
                limits.insert(l.customerId, l.limit);
    } catch (const db::DbError& e) {
        showError(QStringLiteral("读取%1失败。\n").arg(openingCaption(m_side)) + e.message());
        return false;
    }
    // With the grid's signals blocked, filling the cells cannot reach the edited handler and mark
    // loaded rows as changed.
    const QSignalBlocker quiet(fps1);
    fps1->setRowCount(1);
    // One row more than the parties, for the titles: 5 parties need 6 rows, and the party at index
    // 0 stands in row 1.
    fps1->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const owed::OwedOpenings::OpeningRow& r = rows.at(i);
        const int row = i + 1;
        fps1->setText(row, Id, QString::number(r.partnerId));
        fps1->setText(row, Code, r.number);
        fps1->setText(row, Name, r.name);
        fps1->setNumber(row, Opening, r.amount);
        if (customers())
            fps1->setNumber(row, Limit, limits.value(r.partnerId));
        fps1->setText(row, Note, r.note);
    }
    // Replaced together with the grid's rows; the marks go too, since an old row number would now
    // name another party.
    m_rows = rows;
    m_codePart = codePart;
    m_changed.clear();
    m_limitChanged.clear();
    return true;
}

// Openings and limits are two separate writes, openings first. Each set of marks is cleared only
// after its own write succeeded, so when the limits fail, the next save sends the limits alone.
bool frmOwedOpenings::save()
{
    // Takes in the cell still being typed, so that its row is marked before the sets are read.
    fps1->commitEdit();
    QList<owed::OwedOpenings::OpeningRow> openings;
    for (int row : std::as_const(m_changed)) {
        // Starts from the row as loaded, so the party's id and the other fields go back as they
        // were read; amount and note come from the grid.
        owed::OwedOpenings::OpeningRow r = m_rows.at(row - 1);
        r.amount = fps1->number(row, Opening);
        r.note = fps1->text(row, Note).trimmed();
        openings << r;
    }
    QList<owed::CreditCheck::Limit> limits;
    for (int row : std::as_const(m_limitChanged)) {
        owed::CreditCheck::Limit l;
        l.customerId = m_rows.at(row - 1).partnerId;
        l.limit = fps1->number(row, Limit);
        limits << l;
    }
    if (openings.isEmpty() && limits.isEmpty())
        return true;
    // Credit limits are the customers' basic data.
    if (!limits.isEmpty() && !mdlMain::isHaveRight(QStringLiteral("Y20")))
        return false;
    // A missing right to the limits has already ended the save above, before either write, so the
    // openings are not stored without them.
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        if (!openings.isEmpty())
            owed::OwedOpenings::save(*db, m_side, openings);
    } catch (const db::DbError& e) {
        showError(QStringLiteral("保存%1失败，账套未作任何改动。\n").arg(openingCaption(m_side)) + e.message());
        return false;
    }
    m_changed.clear();
    try {
        if (!limits.isEmpty())
            owed::CreditCheck::saveLimits(*db, limits);
    } catch (const db::DbError& e) {
        showError(QStringLiteral("期初余额已保存，信用额度保存失败，未作改动。\n") + e.message());
        return false;
    }
    m_limitChanged.clear();
    return true;
}

void frmOwedOpenings::reject()
{
    if (mayLeaveRows())
        QDialog::reject();
}

// The open cell is committed first, so that a figure still in the editor counts as a change. The
// question is handed save() to run, along with its result.
bool frmOwedOpenings::mayLeaveRows()
{
    fps1->commitEdit();
    return (m_changed.isEmpty() && m_limitChanged.isEmpty())
           || ui::maySetChangesAside(QStringLiteral("%1已经改变，是否保存？").arg(openingCaption(m_side)), session().msgTitle,
                                     [this] { return save(); });
}
