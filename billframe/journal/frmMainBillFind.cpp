/*
 * Collects what the operator wants to see of one bill kind and hands it to the journal. The
 * constructor builds both condition frames and the lists, then reads the setup once, which the
 * grid's fields come from and which the journal takes over through setup(). OK gathers all
 * controls with conditions() and has the journal fill itself; the dialog closes only when that
 * succeeds, so setJournal must come before any OK. Conditions live only in the controls, which is
 * why reopening the same dialog shows them again.
 */
#include "billframe/journal/frmMainBillFind.h"

#include "basedata/GoodsBarcode.h"
#include "basedata/ItemClass.h"
#include "basedata/clsBaseItem.h"
#include "billframe/BillModuleState.h"
#include "billframe/journal/frmMainBillResult.h"
#include "common/listwindow/ListWindowParts.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/DateRangeRefusal.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/input/FocusChain.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Classes whose records the simple boxes can pick: customers to employees.
bool boxCanPick(int classId)
{
    return (classId >= 1 && classId <= 6) || classId == 9;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

frmMainBillFind::frmMainBillFind(BillModuleState& state, const JournalProfile& profile, QWidget* parent)
    : QDialog(parent), m_state(state), m_profile(profile),
      m_baseItem(std::make_unique<clsBaseItem>())
{
    setObjectName(QStringLiteral("frmMainBillFind"));
    setWindowTitle(m_state.gBillName + QStringLiteral("查询"));
    auto* layout = new QVBoxLayout(this);
    Check1 = new QCheckBox(QStringLiteral("高级查询"), this);
    layout->addWidget(Check1);
    layout->addWidget(simpleFrame = buildSimpleFrame(), 1);
    layout->addWidget(conditionFrame = buildConditionFrame(), 1);
    layout->addWidget(buildLists());
    const listwindow::QueryButtons buttons = listwindow::addQueryButtons(this, layout);
    cmdClearSeek = buttons.clear;
    cmdXPOK = buttons.ok;
    cmdXPClose = buttons.cancel;
    // Check1 starts unchecked and toggled fires only on a change, so the first state has to be set
    // by hand.
    conditionFrame->hide();
    ui::DialogKeys::install(this, cmdXPOK);

    connect(Check1, &QCheckBox::toggled, this, [this](bool advanced) {
        simpleFrame->setVisible(!advanced);
        conditionFrame->setVisible(advanced);
    });
    connect(cmdClearSeek, &QPushButton::clicked, this, &frmMainBillFind::clearConditions);
    connect(cmdXPOK, &QPushButton::clicked, this, &frmMainBillFind::cmdXPOK_Click);
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);

    // Both calls fill widgets made by the build functions above, so they cannot move ahead of
    // them.
    loadConditionGrid();
    initConditionCombos();
    // addMonths falls back to a month's last day: on 31 March the range starts on 28 or 29
    // February.
    dtp[0]->setDate(QDate::currentDate().addMonths(-1));
    dtp[1]->setDate(QDate::currentDate());
    resize(640, 420);
}

frmMainBillFind::~frmMainBillFind() = default;

QWidget* frmMainBillFind::buildSimpleFrame()
{
    auto* frame = new QWidget(this);
    auto* grid = new QGridLayout(frame);
    dtp[0] = new ui::DatePicker(frame);
    dtp[1] = new ui::DatePicker(frame);
    grid->addWidget(label(QStringLiteral("日   期："), frame), 0, 0);
    grid->addWidget(dtp[0], 0, 1);
    grid->addWidget(label(QStringLiteral("至"), frame), 0, 2, Qt::AlignCenter);
    grid->addWidget(dtp[1], 0, 3);
    for (int i = 0; i < int(m_profile.boxes.size()); ++i) {
        const JournalProfile::TextBox& box = m_profile.boxes.at(i);
        // txt and ImgSeek grow in step with the profile's boxes. Index i means the same box in all
        // three, which pickTextValue and conditions() rely on.
        txt << new QLineEdit(frame);
        ImgSeek << new QToolButton(frame);
        txt[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        txt[i]->installEventFilter(this);
        ImgSeek[i]->setText(QStringLiteral("…"));
        // Without focus of its own the button leaves the cursor in the box when clicked, and Tab
        // skips it.
        ImgSeek[i]->setFocusPolicy(Qt::NoFocus);
        ImgSeek[i]->setVisible(box.pickerClass != 0);
        connect(ImgSeek[i], &QToolButton::clicked, this, [this, i] {
            pickTextValue(i);
            txt[i]->setFocus();
        });
        // A scanner ends with Enter, a hand with Tab or a click elsewhere: either way a scanned
        // barcode reads as its goods item's code, or its name where the box compares names.
        if (box.pickerClass == basedata::ItemClass::Goods)
            connect(txt[i], &QLineEdit::editingFinished, this, [this, i, byName = box.pickName] {
                // eventFilter swallows Enter before the line edit sees it, so here the signal
                // comes from the box losing focus. Calling setText does not emit editingFinished
                // again, so the replacement cannot loop.
                const QString goods = basedata::GoodsBarcode::codeForTyped(txt[i]->text(), byName);
                if (goods != txt[i]->text())
                    txt[i]->setText(goods);
            });
        // Two boxes share a row below the dates in row 0: box 0 goes to row 1, column 0, box 1 to
        // row 1, column 3, and box 2 to row 2, column 0. The input spans the two columns after its
        // label.
        const int row = 1 + i / 2;
        const int col = (i % 2) * 3;
        auto* cell = new QHBoxLayout;
        cell->addWidget(txt[i]);
        cell->addWidget(ImgSeek[i]);
        grid->addWidget(label(box.label, frame), row, col);
        grid->addLayout(cell, row, col + 1, 1, 2);
    }
    // rowCount() is the index just past the last used row, so the spare height goes below the
    // boxes.
    grid->setRowStretch(grid->rowCount(), 1);
    return frame;
}

QWidget* frmMainBillFind::buildConditionFrame()
{
    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(QStringLiteral("请从下面表格中选择查询条件"), frame));
    fps1 = new ConditionGrid(frame);
    fps1->setObjectName(QStringLiteral("fps1"));
    layout->addWidget(fps1);
    return frame;
}

QWidget* frmMainBillFind::buildLists()
{
    const BillProfile& bill = m_state.profile;
    const QStringList captions = {QString(), QStringLiteral("月    份："), QStringLiteral("审核标志："),
                                  QStringLiteral("作废标志："), bill.blueCaption() + QLatin1Char('/') + bill.redCaption() + QStringLiteral("：")};
    auto* frame = new QWidget(this);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    // PC[0] stays null and its caption empty, so every loop over the lists starts at 1. List 1
    // lands in row 0, columns 0 and 1, and list 4 in row 1, columns 2 and 3.
    for (int i = 1; i < int(PC.size()); ++i) {
        PC[i] = new ui::CodeCombo(frame);
        PC[i]->setObjectName(QStringLiteral("PC%1").arg(i));
        QLabel* caption = label(captions.at(i), frame);
        grid->addWidget(caption, (i - 1) / 2, ((i - 1) % 2) * 2);
        grid->addWidget(PC[i], (i - 1) / 2, ((i - 1) % 2) * 2 + 1);
        // The list is hidden but still created, because initConditionCombos fills and sets all
        // four. conditions() then ignores what it holds.
        if (i == 4 && !bill.billKind().namesDirection()) {
            caption->hide();
            PC[i]->hide();
        }
    }
    return frame;
}

void frmMainBillFind::loadConditionGrid()
{
    fps1->setPickerContext(m_state.gSeekItem, m_state.gUserRight);
    try {
        mdlMain::DbScope scope;
        if (scope) {
            // If this read fails, m_setup stays empty and the dialog still opens with the simple
            // conditions. The journal notices the empty viewColumns and is built from the kind and
            // view instead.
            m_setup = JournalSetup::read(*scope, m_state.gBillKind, m_state.gBillView, m_profile.widthKey(m_state.gBillKind));
            fps1->setFields(m_setup.fields);
        }
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
    }
}

void frmMainBillFind::initConditionCombos()
{
    const BillProfile& bill = m_state.profile;
    // The outer index is the list number in PC. The second cell of a row is the code conditions()
    // reads, matching the values in QueryConditions, with 10 for all. The order of rows matters as
    // well, since the defaults below and the saved period are positions.
    const QList<QList<QStringList>> entries = {
        {},
        {{QStringLiteral("今天"), QStringLiteral("1")}, {QStringLiteral("本月"), QStringLiteral("2")},
         {QStringLiteral("今年"), QStringLiteral("3")}, {QStringLiteral("全部"), QStringLiteral("10")}},
        {{QStringLiteral("审核"), QStringLiteral("1")}, {QStringLiteral("未审核"), QStringLiteral("2")},
         {QStringLiteral("全部"), QStringLiteral("10")}},
        {{QStringLiteral("作废"), QStringLiteral("1")}, {QStringLiteral("正常"), QStringLiteral("2")},
         {QStringLiteral("全部"), QStringLiteral("10")}},
        {{bill.redCaption(), QStringLiteral("1")}, {bill.blueCaption(), QStringLiteral("0")},
         {QStringLiteral("全部"), QStringLiteral("10")}},
    };
    for (int i = 1; i < int(PC.size()); ++i)
        for (const QStringList& row : entries.at(i))
            PC[i]->addRow(row);
    bool whole = false;
    // The setting holds a list position, not a code: "2" selects 今年, whose code is 3. Text that is
    // no number, or a value outside 0 to 3 such as "7", falls back to position 3, 全部.
    const int period = mdlMain::GetIniS(QStringLiteral("QvStock"), m_profile.periodKey, QStringLiteral("3")).trimmed().toInt(&whole);
    PC[1]->setCurrentIndex(whole && period >= 0 && period <= 3 ? period : 3);
    PC[2]->setCurrentIndex(2);
    PC[3]->setCurrentIndex(1);
    PC[4]->setCurrentIndex(2);
    // Runs last because it overrides two of the defaults just set.
    applySelectionMode();
}

void frmMainBillFind::applySelectionMode()
{
    if (!m_profile.selectionPresets || (m_state.SelectionMode != 1 && m_state.SelectionMode != 2))
        return;
    // Bills chosen for another module are limited to checked and not cancelled ones; disabling
    // both lists keeps the operator from widening that.
    PC[2]->setCurrentIndex(0);
    PC[3]->setCurrentIndex(1);
    PC[2]->setEnabled(false);
    PC[3]->setEnabled(false);
}

void frmMainBillFind::pickConditionValue()
{
    fps1->pickValue();
}

void frmMainBillFind::pickTextValue(int box)
{
    const JournalProfile::TextBox& setup = m_profile.boxes.at(box);
    if (!boxCanPick(setup.pickerClass))
        return;
    m_baseItem->ShowItems(setup.pickerClass, QStringLiteral("fNumber"), QString(), session().connection,
                          clsBaseItem::PickMode, QLatin1String(clsBaseItem::CallerCode), 0, QString());
    // An empty ItemId means nothing was picked, and the text already in the box stays.
    if (m_baseItem->ItemId.isEmpty())
        return;
    txt[box]->setText(setup.pickName ? m_baseItem->ItemName : m_baseItem->ItemNumber);
}

bool frmMainBillFind::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // For an object that is not a condition box, find returns the end and box equals txt.size(),
    // so both tests below fail and the event goes on to QDialog.
    const int box = int(std::find(txt.begin(), txt.end(), watched) - txt.begin());
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (box < int(txt.size()) && key == Qt::Key_F7) {
        pickTextValue(box);
        txt[box]->selectAll();
        return true;
    }
    // Enter moves to the next control and is consumed here, so it does not travel on to the dialog
    // as a press of OK.
    if (box < int(txt.size()) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ui::FocusChain::next(txt[box]);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmMainBillFind::clearConditions()
{
    // The dates, the four lists and the choice between simple and advanced keep their values.
    fps1->clearConditions();
    for (QLineEdit* box : txt)
        box->clear();
}

QueryConditions frmMainBillFind::conditions() const
{
    QueryConditions c;
    // Both sets of conditions are always gathered; this flag tells the reader of the result which
    // one counts.
    c.advanced = Check1->isChecked();
    c.from = dtp[0]->date();
    c.to = dtp[1]->date();
    for (int i = 0; i < int(txt.size()); ++i)
        c.boxes.append({m_profile.boxes.at(i).column, txt[i]->text()});
    c.rows = fps1->conditionRows();
    c.period = PC[1]->currentCell(1).toInt();
    c.checkState = PC[2]->currentCell(1).toInt();
    c.cancelState = PC[3]->currentCell(1).toInt();
    // For a kind without a direction the list is hidden, so its setting must not narrow the query.
    c.direction = m_state.profile.billKind().namesDirection() ? PC[4]->currentCell(1).toInt() : int(QueryConditions::All);
    return c;
}

void frmMainBillFind::cmdXPOK_Click()
{
    // The dates belong to the simple frame, so a reversed range there must not block an advanced
    // query that does not show them.
    if (!Check1->isChecked() && ui::refusesReversedRange(dtp[0]->date(), dtp[1]->date(), m_state.msgTitle))
        return;
    bool filled = false;
    {
        // The inner block ends the busy cursor before the dialog closes.
        ui::BusyCursor busy;
        // With no journal set, or after a failed fill, filled stays false and the dialog remains
        // open with its conditions intact.
        filled = m_journal && m_journal->fill(conditions());
    }
    if (filled)
        accept();
}

void frmMainBillFind::saveChoices() const
{
    // Stores the position that initConditionCombos reads back. Reordering the period rows would
    // change the meaning of settings already saved.
    mdlMain::SetIniS(QStringLiteral("QvStock"), m_profile.periodKey, QString::number(PC[1]->currentIndex()));
}
