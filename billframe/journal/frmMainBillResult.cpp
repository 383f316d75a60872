/*
 * Lists the bills that match the query dialog's conditions and acts on the lines selected there.
 * fill() is the one way rows get in: it also keeps the conditions and bill ids, from which
 * refresh() repeats the query and the editor gets its list of bills. Actions on bills all pass
 * through runAction, which checks the right, writes, reports and refreshes. When another module is
 * choosing bills, the editing commands are hidden and choose() leaves the selection in m_selection
 * before closing. Column layout is restored on first show and saved on every close.
 */
#include "billframe/journal/frmMainBillResult.h"

#include "billframe/editor/frmTip.h"
#include "billframe/store/BillActions.h"
#include "billframe/journal/BillCondition.h"
#include "billframe/journal/BillJournal.h"
#include "billframe/BillModuleState.h"
#include "billframe/journal/JournalGrid.h"
#include "billframe/editor/MessageIcon.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/frmMainBillFind.h"
#include "common/listwindow/GridWidths.h"
#include "common/listwindow/ListExport.h"
#include "common/listwindow/ListWindowParts.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/windows/WriteOutcome.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/EnterOpensRow.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/NewEntryKeys.h"
#include "platform/ui/prompts/PromptService.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// What differs between the actions, so that runAction can treat them all alike. The texts are
// UTF-8 and must be read with fromUtf8.
struct ActionCommand {
    BillAction action;
    const char* menuName;
    const char* right;     // suffix of the module's rights letter
    const char* success;
    const char* verb;      // what was not done, when negative stock refuses it
};

const ActionCommand& commandOf(BillAction action)
{
    static const ActionCommand commands[] = {
        {BillAction::Check, "MenuEditCheck", "02", "审核成功!", "审核"},
        {BillAction::Uncheck, "MenuEditUnCheck", "02", "反审核成功!", "反审核"},
        {BillAction::Cancel, "MenuEditCancel", "01", "作废成功!", "作废"},
        {BillAction::Uncancel, "MenuEditUnCancel", "01", "反作废成功!", "反作废"},
        {BillAction::Delete, "MenuEditDelete", "01", "删除成功!", "删除"},
    };
    // The result is dereferenced without a check against the end, so a new BillAction needs its
    // row in the table before it is used.
    return *std::find_if(std::begin(commands), std::end(commands),
                         [action](const ActionCommand& c) { return c.action == action; });
}

// One arg() call replaces both %1 marks with the same number.
const QString TruncatedNotice = QStringLiteral("查询结果超过%1条，只列出了前%1条，合计只包括列出的行。");

} // namespace

frmMainBillResult::frmMainBillResult(BillModuleState& state, const JournalProfile& profile, frmMainBillFind& find,
                                     QWidget* parent)
    : QDialog(parent), m_state(state), m_profile(profile), m_find(find)
{
    setObjectName(QStringLiteral("frmMainBillResult"));
    setWindowTitle(m_state.gBillName);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Menus and toolbar must exist before applySelectionMode below, which looks up their items to
    // show or hide them.
    buildMenus();
    buildToolbar();
    layout->addWidget(Toolbar1);
    auto* titles = new QHBoxLayout;
    titles->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(m_state.gBillName, this);
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    Label1->setFont(big);
    lblTitle = new QLabel(this);
    titles->addWidget(Label1);
    titles->addStretch();
    titles->addWidget(lblTitle);
    layout->addLayout(titles);
    vsf1 = new ui::FlexGrid(this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    listwindow::applyListLook(*vsf1);
    vsf1->setMultiSelect(true);
    layout->addWidget(vsf1, 1);
    // Double click and Enter share one handler, so both follow the same rules on rights and
    // selecting.
    connect(vsf1, &ui::FlexGrid::doubleClicked, this, [this] { vsf1_DblClick(); });
    ui::enterOpensRow(*vsf1, this, [this] { vsf1_DblClick(); });
    // gSelecting is read at the moment of the click, so the popup is the editing menu or the
    // selection menu to suit the current use.
    connect(vsf1, &ui::FlexGrid::contextMenuRequested, this,
            [this](QPoint at) { (m_state.gSelecting == 0 ? MenuEdit : MenuEdit1)->popup(at); });
    applySelectionMode();
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);
}

frmMainBillResult::~frmMainBillResult() = default;

QAction* frmMainBillResult::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    return listwindow::addItem(menu, m_menus, name, caption, shortcut);
}

void frmMainBillResult::buildMenus()
{
    auto* bar = new QMenuBar(this);
    // Needs the window's layout, so the constructor creates that before calling buildMenus.
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    connect(addItem(file, QStringLiteral("MenuFileExit"), QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &QDialog::reject);

    MenuEdit = bar->addMenu(QStringLiteral("编辑(&E)"));
    QAction* add = addItem(MenuEdit, QStringLiteral("MenuEditAdd"), QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_A));
    // The item's own shortcut is passed in because setShortcuts replaces the whole list.
    add->setShortcuts(ui::newEntryKeys(add->shortcut()));
    connect(add, &QAction::triggered, this, &frmMainBillResult::MenuEditAdd_Click);
    connect(addItem(MenuEdit, QStringLiteral("MenuEditUpdate"), QStringLiteral("修改"), QKeySequence(Qt::CTRL | Qt::Key_U)),
            &QAction::triggered, this, &frmMainBillResult::MenuEditUpdate_Click);
    // The item's name comes from the command table, so menu(...) lookups and runAction refer to
    // the same entry. The action is captured by value, as the lambda outlives this call.
    const auto addAction = [this](const QString& caption, BillAction action, const QKeySequence& shortcut = {}) {
        connect(addItem(MenuEdit, QLatin1String(commandOf(action).menuName), caption, shortcut), &QAction::triggered, this,
                [this, action] { runAction(action); });
    };
    addAction(QStringLiteral("删除"), BillAction::Delete);
    MenuEdit->addSeparator();
    addAction(QStringLiteral("审核"), BillAction::Check, QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(QStringLiteral("反审核"), BillAction::Uncheck);
    MenuEdit->addSeparator();
    addAction(QStringLiteral("作废"), BillAction::Cancel);
    addAction(QStringLiteral("反作废"), BillAction::Uncancel, QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuEdit->addSeparator();
    connect(addItem(MenuEdit, QStringLiteral("MenuExcel"), QStringLiteral("导出到Excel")), &QAction::triggered, this,
            &frmMainBillResult::exportToExcel);
    connect(addItem(MenuEdit, QStringLiteral("MenuLockCol"), QStringLiteral("设置锁定列"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &frmMainBillResult::MenuLockCol_Click);
    MenuEdit->addSeparator();
    connect(addItem(MenuEdit, QStringLiteral("MenuRestoreColWidth"), QStringLiteral("恢复默认列宽")), &QAction::triggered,
            this, &frmMainBillResult::MenuRestoreColWidth_Click);

    // Has the same caption as the editing menu; applySelectionMode shows only one of the two at a
    // time.
    MenuEdit1 = bar->addMenu(QStringLiteral("编辑(&E)"));
    connect(addItem(MenuEdit1, QStringLiteral("MenuEditAppend"), QStringLiteral("追加"), QKeySequence(Qt::CTRL | Qt::Key_Z)),
            &QAction::triggered, this, &frmMainBillResult::MenuEditAppend_Click);
    connect(addItem(MenuEdit1, QStringLiteral("MenuEditDown"), QStringLiteral("下推"), QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, &frmMainBillResult::MenuEditDown_Click);
}

void frmMainBillResult::buildToolbar()
{
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar1->addButton(QStringLiteral("New"), QStringLiteral("新增"));
    Toolbar1->addButton(QStringLiteral("Update"), QStringLiteral("修改"));
    Toolbar1->addButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Refresh"), QStringLiteral("刷新"));
    Toolbar1->addButton(QStringLiteral("Filter"), QStringLiteral("过滤"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Check"), QStringLiteral("审核"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // The keys must match those given to addButton above; a key with no branch here does nothing.
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("New"))
            MenuEditAdd_Click();
        else if (key == QLatin1String("Update"))
            MenuEditUpdate_Click();
        else if (key == QLatin1String("Delete"))
            runAction(BillAction::Delete);
        else if (key == QLatin1String("Refresh"))
            refresh();
        else if (key == QLatin1String("Filter"))
            filter();
        else if (key == QLatin1String("Check"))
            runAction(BillAction::Check);
        else if (key == QLatin1String("Exit"))
            reject();
    });
}

// Choosing bills for another module leaves only 关闭 and the one selection command.
void frmMainBillResult::applySelectionMode()
{
    const bool selecting = m_state.gSelecting != 0;
    // The loop stops short of the last position, which is 关闭. A button added after it in
    // buildToolbar would stay visible while selecting, and 关闭 would be hidden.
    for (int position = 1; position < Toolbar1->count(); ++position)
        Toolbar1->at(position)->setVisible(!selecting);
    MenuEdit->menuAction()->setVisible(!selecting);
    MenuEdit1->menuAction()->setVisible(selecting);
    // Mode 1 leaves only 追加 and mode 2 only 下推. In any other mode both show, provided the profile
    // offers appending.
    menu(QStringLiteral("MenuEditAppend"))->setVisible(m_profile.offersAppend && m_state.SelectionMode != 2);
    menu(QStringLiteral("MenuEditDown"))->setVisible(m_state.SelectionMode != 1);
}

QString frmMainBillResult::widthKey() const
{
    // The query dialog reads the widths under this same key, so restoring, saving and resetting
    // must all go through it.
    return m_profile.widthKey(m_state.gBillKind);
}

void frmMainBillResult::showEvent(QShowEvent* event)
{
    // A window can receive several show events; the restored() test keeps a later one from undoing
    // widths the operator has changed since.
    QDialog::showEvent(event);
    // The widths came with the query dialog's setup, where it read one.
    if (!m_layout.restored())
        m_layout.restore(widthKey(), *vsf1, m_find.setup().widths);
}

void frmMainBillResult::done(int result)
{
    // accept(), reject() and the window's close button all end in done(), so saving here covers
    // each way out.
    m_layout.save(widthKey(), *vsf1);
    QDialog::done(result);
}

bool frmMainBillResult::fill(const QueryConditions& conditions)
{
    QElapsedTimer timer;
    timer.start();
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        // The dialog's setup saves a second read of the columns. It is empty when its read failed,
        // and then the journal is built from the kind and view.
        const BillJournal journal = m_find.setup().viewColumns.isEmpty()
                                        ? BillJournal(*scope, m_state.gBillKind, m_state.gBillView)
                                        : BillJournal(*scope, m_state.gBillView, m_find.setup());
        // The date is passed anew on each run, so a list left open overnight and refreshed is
        // asked for with the new day, not the day of the first query.
        const SqlWhere where = BillCondition(journal.viewColumns()).where(conditions, QDate::currentDate());
        const JournalData data = journal.load(where, m_state.gExtraWhere);
        JournalGrid::show(*vsf1, data);
        // Kept only once the rows are shown: after a failed query refresh() still repeats the last
        // one that worked. refresh() passes m_conditions itself, so this can be a self-assignment,
        // which is harmless.
        m_conditions = conditions;
        m_billIds.clear();
        for (qint64 id : data.billIds)
            m_billIds << QString::number(id);
        // The time covers opening the connection, the query and filling the grid, since the timer
        // started at the top.
        showCaption(data, timer.elapsed());
        // Comes after the list and caption are in place, so the operator sees the shortened list
        // behind the message.
        if (data.truncated)
            ui::prompts().message(TruncatedNotice.arg(BillJournal::RowCap), m_state.msgTitle, ui::Icon::Information);
        return true;
    } catch (const std::exception& e) {
        // An error in the read leaves the earlier rows, conditions and bill ids as they were,
        // because they are replaced only after load returns.
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return false;
    }
}

void frmMainBillResult::showCaption(const JournalData& data, qint64 elapsedMs)
{
    // Rounds to hundredths of a second: 1234 ms becomes 123.4, then 123, then 1.23, which the
    // caption prints with three decimals as 1.230.
    const double seconds = std::round(double(elapsedMs) / 10.0) / 100.0;
    lblTitle->setText(QStringLiteral("共计:%1张单据,%2条信息(取数时间%3秒)")
                          .arg(data.billCount())
                          .arg(data.rowCount())
                          .arg(QString::number(seconds, 'f', 3)));
}

bool frmMainBillResult::isDataRow(int row) const
{
    // Leaves out the header rows at the top and the total in the last row. With one header row and
    // 12 rows in all, rows 1 to 10 are data; with just a header and a total, none are.
    return row >= vsf1->fixedRows() && row < vsf1->rowCount() - 1;
}

// The selected lines, the 合计 row never among them.
QList<BillSelection::Line> frmMainBillResult::selectedLines() const
{
    QList<BillSelection::Line> lines;
    // With the current row in the header or nowhere, nothing counts as selected, whatever
    // selectedRows() holds.
    if (vsf1->currentRow() < vsf1->fixedRows())
        return lines;
    // Columns 0 and 1 hold the keys of a line, the first being the bill id that currentBill also
    // reads. A selection that covers the total row simply loses it here.
    for (int row : vsf1->selectedRows())
        if (isDataRow(row))
            lines.append({vsf1->text(row, 0).toLongLong(), vsf1->text(row, 1).toLongLong()});
    return lines;
}

frmMainBillResult::Place frmMainBillResult::place() const
{
    // These are row numbers, not bill ids, so after a deletion the same place can hold another
    // bill.
    return {vsf1->currentRow(), vsf1->topRow()};
}

void frmMainBillResult::restore(Place place)
{
    // The new list may be shorter. With 20 rows now, a current row of 40 is skipped and the grid's
    // own choice stands; 19, the total row, is still accepted as current but not as the top row.
    if (place.current < vsf1->rowCount())
        vsf1->setCurrentRow(place.current);
    if (place.top < vsf1->rowCount() - 1)
        vsf1->setTopRow(place.top);
}

// Re-runs the conditions the list was filled with and keeps the operator's place.
void frmMainBillResult::refresh()
{
    // Taken before fill(), which replaces the rows and with them the position.
    const Place before = place();
    if (fill(m_conditions))
        restore(before);
}

void frmMainBillResult::filter()
{
    const Place before = place();
    // The dialog's OK has already filled the journal by the time exec returns, so only the place
    // is left to restore. A cancelled dialog leaves the list untouched.
    if (ui::prompts().exec(m_find) == QDialog::Accepted)
        restore(before);
}

void frmMainBillResult::runAction(BillAction action)
{
    const ActionCommand& command = commandOf(action);
    if (!mdlMain::isHaveRight(m_state.profile.right(command.right)))
        return;
    // Only deleting asks first; the other actions have a counterpart that reverses them.
    if (action == BillAction::Delete) {
        if (!isDataRow(vsf1->currentRow()))
            return;
        if (ui::prompts().message(QStringLiteral("确定要删除所选定的单据吗?"), m_state.msgTitle, ui::Icon::Question,
                                  ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
    }
    // Append serves only to reduce the lines to bill ids here; m_selection is not touched. An
    // empty selection ends the action without a message.
    const QList<qint64> bills = BillSelection(BillSelection::Use::Append, selectedLines()).bills();
    if (bills.isEmpty())
        return;
    // Declared outside the block because the connection's scope ends before the result is
    // reported, so it is not held while the operator reads a message.
    ActionResult result;
    QString caution;
    {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        const auto negativeStock =
            m_state.gYXFKC == 1 ? BillActions::NegativeStock::Refused : BillActions::NegativeStock::Allowed;
        result = BillActions(*scope, m_state.profile.billKind(), session().loginUserId(), negativeStock).run(action, bills);
        // A key here means the connection was lost before the outcome of the write was known. It
        // is looked up now, while the scope is still open, so a stored change is not reported as a
        // failure.
        if (!result.unsettledKey.isEmpty())
            result = settled(*scope, result, QString::fromUtf8(command.verb));
        // Has to be taken before the scope closes; it is shown further down, after the success
        // message.
        caution = scope->takeCommitCaution();
    }
    // Shortages are tested before done, so a refusal over stock gets its own window with the
    // details instead of the plain message.
    if (!result.shortages.isEmpty()) {
        frmTip::refuse(m_state, result.shortages, QString::fromUtf8(command.verb));
        return;
    }
    if (!result.done) {
        ui::prompts().message(result.message, m_state.msgTitle, iconOf(result.kind));
        return;
    }
    ui::prompts().message(QString::fromUtf8(command.success), m_state.msgTitle, ui::Icon::Information);
    // Done, though the server did not confirm in time that it keeps it safe.
    if (!caution.isEmpty())
        ui::prompts().message(caution, m_state.msgTitle, ui::Icon::Warning);
    // Reached only after success, so a refused or failed action leaves the list and selection
    // alone.
    refresh();
}

// Settles a write whose answer never arrived. Except when the write is found stored, lost goes
// back with only its message replaced, so its kind still decides the icon in runAction.
ActionResult frmMainBillResult::settled(db::Connection& connection, ActionResult lost, const QString& verb)
{
    switch (WriteOutcome::learn(this, connection, lost.unsettledKey, verb)) {
    case WriteOutcome::Found::Stored:
        return ActionResult::success();
    case WriteOutcome::Found::NotStored:
        lost.message = db::DbError::advice(db::DbError::Kind::Disconnected);
        break;
    case WriteOutcome::Found::Unknown:
        lost.message = WriteOutcome::unknownText(verb, connection);
        break;
    }
    return lost;
}

void frmMainBillResult::choose(BillSelection::Use use)
{
    const QList<BillSelection::Line> lines = selectedLines();
    if (lines.isEmpty())
        return;
    // Set before accept(), so the selection is ready when the caller's exec returns. With no lines
    // selected the window stays open.
    m_selection = BillSelection(use, lines);
    accept();
}

void frmMainBillResult::MenuEditAppend_Click()
{
    choose(BillSelection::Use::Append);
}

void frmMainBillResult::MenuEditDown_Click()
{
    choose(BillSelection::Use::PushDown);
}

std::optional<EditorOpening> frmMainBillResult::currentBill() const
{
    // Only the current row counts here, however many are selected. On the header or the total
    // there is no bill, and callers must handle the empty result.
    const int row = vsf1->currentRow();
    if (!isDataRow(row))
        return std::nullopt;
    // Besides its own id, the editor gets the ids of every bill from the last fill, as strings.
    return EditorOpening{.mode = EditorOpening::Modify, .billId = vsf1->text(row, 0).toLongLong(),
                         .billIds = m_billIds, .fromJournal = true};
}

void frmMainBillResult::openEditor(EditorOpening opening)
{
    // The editor lives on the stack and exec blocks until it closes, so the refresh callback's
    // pointer to this window stays valid throughout.
    frmMainBill editor(m_state, std::move(opening));
    // The editor refreshes the list when it closes after work that can change it.
    editor.setJournalRefresh([this] { refresh(); });
    ui::prompts().exec(editor);
}

void frmMainBillResult::MenuEditAdd_Click()
{
    if (!mdlMain::isHaveRight(m_state.profile.right("01")))
        return;
    openEditor(EditorOpening{.mode = EditorOpening::New, .fromJournal = true});
}

void frmMainBillResult::MenuEditUpdate_Click()
{
    // Unlike a double click, this command stops when the edit right is missing instead of opening
    // the bill for viewing.
    if (!mdlMain::isHaveRight(m_state.profile.right("01")) || m_state.gSelecting == 1)
        return;
    if (std::optional<EditorOpening> opening = currentBill())
        openEditor(std::move(*opening));
}

// Without the edit right the bill opens for viewing only.
void frmMainBillResult::vsf1_DblClick()
{
    std::optional<EditorOpening> opening = currentBill();
    // While bills are being chosen with gSelecting at 1, a double click or Enter does nothing, so
    // no editor opens over the selection.
    if (m_state.gSelecting == 1 || !opening)
        return;
    const Session& s = session();
    // The right only decides the mode here: currentBill() asks for Modify, and a user without the
    // right gets View.
    if (!mdlMain::hasRight(s.rights, s.isAdmin(), m_state.profile.right("01")))
        opening->mode = EditorOpening::View;
    openEditor(std::move(*opening));
}

void frmMainBillResult::exportToExcel()
{
    // Works from the grid and runs no query, so a list cut off at the row cap is exported without
    // the missing rows.
    ListExport::exportToExcel(*vsf1, m_state.msgTitle, windowTitle());
}

void frmMainBillResult::MenuLockCol_Click()
{
    m_layout.askFrozen(*vsf1, m_state.msgTitle);
}

void frmMainBillResult::MenuRestoreColWidth_Click()
{
    // done() later saves the grid's widths under the same key, so the reset outlasts this window.
    gridwidths::getWidth(widthKey(), *vsf1, 0);
}
