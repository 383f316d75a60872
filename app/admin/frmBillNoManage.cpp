/*
 * Shows the number formats of the bill kinds in a grid, one row per kind, and saves them together.
 * Loading fills the grid and ties each row to its kind; saving reads the rows back, checks each,
 * and hands the list to NumberingAdmin. A change flag, set by edits and cleared by a successful
 * save, decides whether closing has to ask first.
 */
#include "app/admin/frmBillNoManage.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/DialogButtons.h"
#include "app/admin/NumberingAdmin.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/prompts/SaveQuestion.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Starts at 1 because grid column 0 is the row header, hidden in the constructor. The headings
// list has an empty first entry for the same reason.
enum Col { KindName = 1, Pattern, LastNumber, Length, Name };

} // namespace

frmBillNoManage::frmBillNoManage(QWidget* parent) : QDialog(parent), m_grid(new ui::SpreadGrid(this))
{
    setObjectName(QStringLiteral("frmBillNoManage"));
    setWindowTitle(QStringLiteral("单据编号管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_grid->setObjectName(QStringLiteral("fps1"));
    // Column 0 and the five named columns.
    m_grid->setColumnCount(6);
    m_grid->setRowCount(1);
    const QStringList headings{QString(), QStringLiteral("单据类型"), QStringLiteral("前缀"), QStringLiteral("最大编号"),
                               QStringLiteral("序号长度"), QStringLiteral("单据名称")};
    for (int col = KindName; col <= Name; ++col)
        m_grid->setText(0, col, headings.at(col));
    // The kind's default name is for reading only, and saveFormats does not write it.
    m_grid->setColumnLocked(KindName, true);
    m_grid->setColumnFormat(LastNumber, ui::CellFormat::number(0, 0, 99999999.99));
    // The same range of 1 to 10 is checked again in saveNumbering, which also catches an empty
    // cell.
    m_grid->setColumnFormat(Length, ui::CellFormat::number(0, 1, 10));
    m_grid->setColumnWidth(KindName, 14);
    m_grid->setColumnWidth(Pattern, 18);
    m_grid->setColumnWidth(LastNumber, 12);
    m_grid->setColumnWidth(Length, 10);
    m_grid->setColumnWidth(Name, 18);
    m_grid->setRowHeaderVisible(false);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_grid, QStringLiteral("编号设置"));
    DialogButtons buttons(this);
    QPushButton* save = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("保存"));
    QPushButton* close = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("关闭"));
    // Tab stays in the grid, so the keyboard saves with a key of its own.
    auto* saveKey = new QAction(this);
    saveKey->setShortcut(QKeySequence::Save);
    addAction(saveKey);
    save->setToolTip(QStringLiteral("保存 (%1)").arg(saveKey->shortcut().toString(QKeySequence::NativeText)));
    // The key and the button share one slot, so both go through the same checks and messages.
    connect(saveKey, &QAction::triggered, this, &frmBillNoManage::cmdXPOK_Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons.row());
    resize(760, 240);
    connect(save, &QPushButton::clicked, this, &frmBillNoManage::cmdXPOK_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ui::SpreadGrid::edited, this, [this] { m_changed = true; });
    loadBillNumbering();
}

bool frmBillNoManage::loadBillNumbering()
{
    return onAccountSet(QStringLiteral("读取单据编号失败。"), [this](db::Connection& c) {
        const QList<NumberingAdmin::Format> rows = NumberingAdmin::formats(c);
        // One row more than there are formats, as row 0 holds the headings; format i therefore
        // stands in row i + 1.
        m_grid->setRowCount(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            const NumberingAdmin::Format& f = rows.at(i);
            const int row = i + 1;
            m_grid->setText(row, KindName, f.defaultName);
            m_grid->setText(row, Pattern, f.pattern);
            // Converted to an integer first, because Qt prints a double with six significant
            // digits: 1234567 would show as 1.23457e+06.
            m_grid->setText(row, LastNumber, QString::number(qint64(f.lastNumber)));
            m_grid->setText(row, Length, QString::number(f.length));
            m_grid->setText(row, Name, f.name);
            // The kind travels as the id of the row's first cell, where the operator does not see
            // it, and saveNumbering reads it back from there to know which record to update.
            m_grid->setId(row, KindName, QString::number(f.kind));
        }
    });
}

void frmBillNoManage::cmdXPOK_Click()
{
    if (saveNumbering())
        ui::prompts().message(QStringLiteral("数据保存成功!"), session().msgTitle, ui::Icon::Information);
}

// QDialog sends Esc and the window's own close button here too, so every one of these ways out
// meets the question.
void frmBillNoManage::reject()
{
    // A cell still being edited is committed before the flag is read, so that its text counts as a
    // change.
    m_grid->commitEdit();
    // The question gets the save itself as a callback; the dialog stays open unless it answers
    // that the changes may be left.
    if (!m_changed || ui::maySetChangesAside(QStringLiteral("单据编号已经改变，是否保存？"), session().msgTitle,
                                             [this] { return saveNumbering(); }))
        QDialog::reject();
}

// Every row is checked before the first write, so one bad row keeps the whole list from being
// stored. False means the operator has been told and the dialog should stay open.
bool frmBillNoManage::saveNumbering()
{
    m_grid->commitEdit();
    QList<NumberingAdmin::Format> rows;
    for (int row = 1; row < m_grid->rowCount(); ++row) {
        if (m_grid->text(row, Name).trimmed().isEmpty()) {
            ui::prompts().message(QStringLiteral("请输入单据名称"), session().msgTitle, ui::Icon::Information);
            m_grid->setFocus();
            m_grid->setActiveCell(row, Name, ui::Notify::No);
            return false;
        }
        bool numberOk = false;
        bool lengthOk = false;
        NumberingAdmin::Format f;
        f.kind = m_grid->id(row, KindName).toInt();
        f.pattern = m_grid->text(row, Pattern);
        // Empty text does not convert, so a cleared cell is caught by the flag rather than being
        // saved as 0.
        f.lastNumber = m_grid->text(row, LastNumber).toDouble(&numberOk);
        f.length = m_grid->text(row, Length).toInt(&lengthOk);
        f.name = m_grid->text(row, Name);
        // An empty number would store nothing usable; the operator fills it first.
        if (!numberOk || !lengthOk || f.length < 1 || f.length > 10) {
            ui::prompts().message(QStringLiteral("请输入最大编号和1到10位的序号长度"), session().msgTitle,
                                  ui::Icon::Information);
            m_grid->setFocus();
            // The cursor goes to the cell at fault, the last number first: with a valid number and
            // a length of 12 it lands on the length, and with both wrong on the number.
            m_grid->setActiveCell(row, numberOk ? Length : LastNumber, ui::Notify::No);
            return false;
        }
        rows << f;
    }
    if (!onAccountSet(QStringLiteral("单据编号保存失败，编号未作更改。"),
                      [&](db::Connection& c) { NumberingAdmin::saveFormats(c, rows); }))
        return false;
    // Cleared only after the rows are stored; a failed save leaves the flag set, and closing still
    // asks.
    m_changed = false;
    return true;
}
