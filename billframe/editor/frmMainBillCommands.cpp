// The bill editor's commands: the tool bar and the menus bound to the same actions, options and settings.
#include "billframe/editor/frmMainBill.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/BillHeadPanel.h"
#include "common/Session.h"
#include "billframe/editor/EditorNumbering.h"
#include "billframe/editor/MessageIcon.h"
#include "billframe/store/BillActions.h"
#include "common/mdlMain.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/DeliberateOptions.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace {

// Text colour of the lines on a red bill; setDirection puts black back for a blue one.
const QColor kRed(255, 0, 0);

// One entry of the tool bar table. A null key stands for a separator. The null captions of Red and
// Blue are never read, as those two take their wording from the profile.
struct ButtonDef {
    const char* key;
    const char* caption;
};

} // namespace

// Walks one table from left to right, so its order is the order on screen. Buttons are found again
// by key through byKey and by position through setButtonEnabled, so moving an entry also concerns
// the position constants used there. This must run before buildMenus, which puts the Red and Blue
// actions into the edit menu.
void frmMainBill::buildToolbar()
{
    const ButtonDef buttons[] = {
        {"New", "新增"}, {"Copy", "复制"}, {"Save", "保存"}, {nullptr, nullptr}, {"Check", "审核"},
        {nullptr, nullptr}, {"View", "查看"}, {nullptr, nullptr}, {"Previ", "预览"}, {nullptr, nullptr},
        {"First", "首页"}, {"Back", "后退"}, {"Next", "前进"}, {"End", "末页"}, {nullptr, nullptr},
        {"Red", nullptr}, {"Blue", nullptr}, {nullptr, nullptr}, {"InsertRow", "添加"}, {"DeleteRow", "删除"},
        {nullptr, nullptr}, {"Preview", "预览"}, {"Print", "打印"}, {nullptr, nullptr}, {"Exit", "关闭"}};
    for (const ButtonDef& b : buttons) {
        if (!b.key) {
            Toolbar1->addSeparatorItem();
            continue;
        }
        const QString key = QLatin1String(b.key);
        // The pair shows the bill's direction, so its wording depends on the profile and Blue
        // starts checked; setDirection keeps the two opposite from then on.
        if (key == QLatin1String("Red"))
            Toolbar1->addButton(key, m_state.profile.redCaption(), {}, true);
        else if (key == QLatin1String("Blue"))
            Toolbar1->addButton(key, m_state.profile.blueCaption(), {}, true)->setChecked(true);
        else
            Toolbar1->addButton(key, QString::fromUtf8(b.caption));
    }
    // The button without a command would stand beside 预览 under the same caption.
    Toolbar1->byKey(QStringLiteral("Previ"))->setVisible(false);
    const std::pair<const char*, QKeySequence> keys[] = {
        {"New", QKeySequence(Qt::CTRL | Qt::Key_N)}, {"Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Check", QKeySequence(Qt::Key_F9)}, {"Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Red", QKeySequence(Qt::CTRL | Qt::Key_R)}, {"Blue", QKeySequence(Qt::CTRL | Qt::Key_B)}};
    for (const auto& [key, sequence] : keys)
        Toolbar1->setShortcut(QLatin1String(key), sequence);
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, &frmMainBill::Toolbar1_ButtonClick);
}

// Files the action under its name as well as adding it to the menu. connectCommands and
// setRowCommandsEnabled look entries up by these names, so renaming an entry means renaming it in
// their tables too.
QAction* frmMainBill::addMenuItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    m_menus.insert(name, action);
    return action;
}

void frmMainBill::buildMenus(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    QAction* defaultPrint = addMenuItem(file, QStringLiteral("MenuDefaultPrint"), QStringLiteral("使用默认打印机打印"));
    defaultPrint->setCheckable(true);
    defaultPrint->setChecked(true);
    defaultPrint->setVisible(false);
    addMenuItem(file, QStringLiteral("MenuDesignModle"), QStringLiteral("设计单据打印模板"));
    file->addSeparator();
    QAction* exit = addMenuItem(file, QStringLiteral("MenuExit"), QStringLiteral("关闭"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    // The row entries start disabled; fps1_GotFocus enables them once the cursor enters a grid
    // that is not read-only.
    for (const auto& [name, caption] : {std::pair{"MenuInsertRow", "插入行"}, std::pair{"MenuDelRow", "删除行"}})
        addMenuItem(edit, QLatin1String(name), QString::fromUtf8(caption))->setEnabled(false);
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("MenuCopyRow"), QStringLiteral("行复制"))->setEnabled(false);
    addMenuItem(edit, QStringLiteral("MenuNewAfterSave"), QStringLiteral("保存后新增"))->setCheckable(true);
    QMenu* copy = edit->addMenu(QStringLiteral("单据复制"));
    copy->setObjectName(QStringLiteral("MenuBillCopy"));
    for (const auto& [name, caption] : {std::pair{"MenuBillHead", "表头"}, std::pair{"MenuBillEntry", "表体"}}) {
        QAction* item = addMenuItem(copy, QLatin1String(name), QString::fromUtf8(caption));
        item->setCheckable(true);
        item->setChecked(true);
    }
    edit->addSeparator()->setVisible(false);
    QAction* notice = addMenuItem(edit, QStringLiteral("MenuItemNotice"), QStringLiteral("新增时录入相同物料提示"));
    notice->setCheckable(true);
    notice->setChecked(true);
    notice->setVisible(false);
    addMenuItem(edit, QStringLiteral("MenuEditResColWidth"), QStringLiteral("恢复默认列宽"))->setVisible(false);
    edit->addSeparator()->setVisible(false);
    addMenuItem(edit, QStringLiteral("MenuPurchaseOrder"), QStringLiteral("采购订单"))->setVisible(false);
    addMenuItem(edit, QStringLiteral("MenuPurNotice"), QStringLiteral("收料通知单"))->setVisible(false);
    edit->addSeparator();
    QAction* stock = addMenuItem(edit, QStringLiteral("MenuTimeStock"), QStringLiteral("即时库存查询"));
    stock->setShortcut(QKeySequence(Qt::Key_F12));
    stock->setVisible(false);
    addMenuItem(edit, QStringLiteral("MenuLockCols"), QStringLiteral("设置锁定列"));
    // The direction is the tool bar's own pair of buttons, with their keys and their state.
    edit->addSeparator();
    edit->addAction(Toolbar1->byKey(QStringLiteral("Red")));
    edit->addAction(Toolbar1->byKey(QStringLiteral("Blue")));
    // The commands are filtered before anything is added, so that the separator appears only when
    // at least one remains. A profile whose commands are all marked allKindsOnly adds nothing in a
    // session without all kinds.
    QList<BillProfile::EditCommand> commands;
    for (const BillProfile::EditCommand& command : m_state.profile.editCommands)
        if (!command.allKindsOnly || session().allKinds())
            commands << command;
    if (!commands.isEmpty())
        edit->addSeparator();
    for (const BillProfile::EditCommand& command : commands) {
        // The lambda takes its own copy of run, because the local list of commands is gone by the
        // time the entry is clicked.
        connect(addMenuItem(edit, command.name, command.caption), &QAction::triggered, this,
                [this, run = command.run] { run(*this); });
    }
    m_menus.insert(QStringLiteral("MenuEdit"), edit->menuAction());
    ui::DeliberateOptions::install(edit);
    ui::DeliberateOptions::install(copy);

    QMenu* tools = bar->addMenu(QStringLiteral("工具条"));
    tools->menuAction()->setVisible(false);
    // The menu holding these entries is hidden, yet the actions must exist: connectCommands finds
    // them by name and binds them to the same slots the tool bar calls.
    const std::pair<const char*, const char*> toolItems[] = {
        {"MenuRed", "红字"}, {"MenuBlue", "蓝字"}, {"MenuPre", "前一个"}, {"MenuNext", "后一个"},
        {"MenuFirst", "最前"}, {"MenuLast", "最后"}, {"MenuNew", "新增"}, {"MenuCopy", "复制"},
        {"MenuCheck", "审核"}, {"MenuPreview", "打印预览"}, {"MenuPrint", "打印"}, {"MenuSave", "单据保存"}};
    for (const auto& [name, caption] : toolItems)
        addMenuItem(tools, QLatin1String(name), QString::fromUtf8(caption));
    connectCommands();
}


// Called at the end of buildMenus, because the names in both tables must already stand for
// actions. The binding is to triggered, which Qt emits for a user's choice but not for setChecked,
// so ticking an option from code leaves its int unchanged.
void frmMainBill::connectCommands()
{
    const std::pair<const char*, void (frmMainBill::*)()> commands[] = {
        {"MenuSave", &frmMainBill::MenuSave_Click}, {"MenuNew", &frmMainBill::MenuNew_Click},
        {"MenuCopy", &frmMainBill::MenuCopy_Click}, {"MenuRed", &frmMainBill::MenuRed_Click},
        {"MenuBlue", &frmMainBill::MenuBlue_Click}, {"MenuCheck", &frmMainBill::MenuCheck_Click},
        {"MenuFirst", &frmMainBill::MenuFirst_Click}, {"MenuPre", &frmMainBill::MenuPre_Click},
        {"MenuNext", &frmMainBill::MenuNext_Click}, {"MenuLast", &frmMainBill::MenuLast_Click},
        {"MenuInsertRow", &frmMainBill::MenuInsertRow_Click}, {"MenuDelRow", &frmMainBill::MenuDelRow_Click},
        {"MenuCopyRow", &frmMainBill::MenuCopyRow_Click}, {"MenuLockCols", &frmMainBill::MenuLockCols_Click},
        {"MenuPreview", &frmMainBill::MenuPreview_Click}, {"MenuPrint", &frmMainBill::MenuPrint_Click},
        {"MenuDesignModle", &frmMainBill::MenuDesignModle_Click},
        {"MenuDefaultPrint", &frmMainBill::MenuDefaultPrint_Click}};
    for (const auto& [name, slot] : commands)
        connect(menu(QLatin1String(name)), &QAction::triggered, this, slot);
    const std::pair<const char*, int frmMainBill::*> options[] = {
        {"MenuNewAfterSave", &frmMainBill::AfterSaveNew}, {"MenuBillHead", &frmMainBill::CopyHeader},
        {"MenuBillEntry", &frmMainBill::CopyEntry}, {"MenuItemNotice", &frmMainBill::ItemNotice}};
    // The captures copy the name and the member pointer, since the table they come from ends with
    // this method.
    for (const auto& [name, option] : options)
        connect(menu(QLatin1String(name)), &QAction::triggered, this,
                [this, name = QLatin1String(name), option = option] { toggleOption(name, this->*option); });
}

// A checked entry stands for the value 0. The status bar says what the window now does.
void frmMainBill::toggleOption(const QString& menuName, int& option)
{
    const QAction* entry = menu(menuName);
    // Unticking 表体, for instance, sets CopyEntry to 1, and copyBill then empties the lines instead
    // of keeping them.
    option = entry->isChecked() ? 0 : 1;
    stb1->setPanelText(1, (entry->isChecked() ? QStringLiteral("“%1”已勾选。") : QStringLiteral("“%1”已取消勾选。"))
                              .arg(entry->text()));
}

void frmMainBill::Toolbar1_ButtonClick(const QString& key)
{
    // The buttons call the same slots as the menu entries, so a check placed in a slot holds for
    // both ways in. View has no menu entry here and goes to the picker of the field in focus.
    const std::pair<const char*, void (frmMainBill::*)()> commands[] = {
        {"Blue", &frmMainBill::MenuBlue_Click}, {"Red", &frmMainBill::MenuRed_Click},
        {"View", &frmMainBill::pickForActiveControl}, {"InsertRow", &frmMainBill::MenuInsertRow_Click},
        {"DeleteRow", &frmMainBill::MenuDelRow_Click}, {"Save", &frmMainBill::MenuSave_Click},
        {"Check", &frmMainBill::MenuCheck_Click}, {"Next", &frmMainBill::MenuNext_Click},
        {"Back", &frmMainBill::MenuPre_Click}, {"First", &frmMainBill::MenuFirst_Click},
        {"End", &frmMainBill::MenuLast_Click}, {"New", &frmMainBill::MenuNew_Click},
        {"Copy", &frmMainBill::MenuCopy_Click}, {"Preview", &frmMainBill::MenuPreview_Click},
        {"Print", &frmMainBill::MenuPrint_Click}};
    // Exit stands apart because close() returns a bool and so does not fit the table's member
    // type.
    if (key == QLatin1String("Exit")) {
        close();
        return;
    }
    // A key without an entry, such as that of the hidden Previ button, falls through and does
    // nothing.
    for (const auto& [name, command] : commands)
        if (key == QLatin1String(name)) {
            (this->*command)();
            return;
        }
}

void frmMainBill::MenuNew_Click()
{
    if (askSaveChanges())
        newBill();
}

// Turns the window into an empty blue bill without asking, so unsaved work must be settled first,
// as MenuNew_Click does through askSaveChanges. Mode New together with bill id 0 marks a bill that
// is not stored yet; MenuCheck_Click refuses to check in that mode.
void frmMainBill::newBill()
{
    emptyHead();
    setFieldsEnabled(true);
    txtChecker->clear();
    emptyLines();
    ImgCheck->hide();
    m_mode = EditorOpening::New;
    m_billId = 0;
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(true);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(true);
    setRowCommandsEnabled(true);
    setDirection(false);
    fps1->setActiveCell(1, 1, ui::Notify::No);
    initNewBill();
    // Cleared after the head and lines have been emptied and prefilled, so that the fresh bill
    // starts out unchanged whatever those steps did to the flag.
    m_isChanged = false;
    m_unsettled.reset();
    m_savedAway.clear();
    focusFirstField();
}

void frmMainBill::MenuCopy_Click()
{
    if (askSaveChanges())
        copyBill();
}

// Makes a new bill out of the one on screen: the contents stay, while the checker, the check mark
// and the bill id go. Unlike newBill it keeps the direction.
void frmMainBill::copyBill()
{
    // The ids held in column 0 are blanked so that the copy does not carry those of the source
    // bill. Row 0 is left out.
    for (int row = 1; row < fps1->rowCount(); ++row)
        fps1->setId(row, 0, QString());
    // A value of 1 means the option is unticked, so that part is emptied rather than copied.
    if (CopyHeader == 1)
        emptyHead();
    if (CopyEntry == 1)
        emptyLines();
    setNavigationVisible(false);
    setFieldsEnabled(true);
    txtBiller->setText(m_state.gLoginUserName);
    txtChecker->clear();
    ImgCheck->hide();
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(true);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(true);
    setDirection(m_red);
    setRowCommandsEnabled(true);
    m_mode = EditorOpening::New;
    m_billId = 0;
    setCaptionFor(QStringLiteral("新增"));
    dateToday();
    // A copy counts as changed at once, since nothing of it is stored yet; newBill ends with the
    // flag cleared.
    m_isChanged = true;
    m_savedAway.clear();
}

void frmMainBill::MenuRed_Click()
{
    setDirection(true);
    keepFocusInBill();
}

void frmMainBill::MenuBlue_Click()
{
    setDirection(false);
    keepFocusInBill();
}

// A command given from the tool bar leaves the cursor in the bill, where the clerk goes on typing.
void frmMainBill::keepFocusInBill()
{
    const QWidget* now = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, hence the separate comparison. With no focus
    // widget at all, the lines grid takes the focus.
    for (const QWidget* part : {static_cast<QWidget*>(m_head), static_cast<QWidget*>(fps1), static_cast<QWidget*>(fps2)})
        if (now && (now == part || part->isAncestorOf(now)))
            return;
    fps1->setFocus(Qt::OtherFocusReason);
}

// The one place that keeps the two buttons, m_red, the text colour of the lines and the red mark
// in step. Setting m_red elsewhere would leave the window showing the other direction.
void frmMainBill::setDirection(bool red)
{
    Toolbar1->byKey(QStringLiteral("Red"))->setChecked(red);
    Toolbar1->byKey(QStringLiteral("Blue"))->setChecked(!red);
    m_red = red;
    fps1->setTextColor(red ? kRed : QColor(Qt::black));
    ImgRed->setVisible(red);
}

// Checks the bill in stages: it must be stored, then unchanged or saved now, then the user needs
// the right, and last the store has to accept it. The window is marked as checked and locked only
// after that acceptance.
void frmMainBill::MenuCheck_Click()
{
    if (m_mode == EditorOpening::New) {
        ui::prompts().message(QStringLiteral("请先保存单据!") + savedAwayNote(), m_state.msgTitle, ui::Icon::Warning);
        return;
    }
    // The check acts on the stored bill: what is on screen must be stored first.
    if (m_isChanged) {
        if (ui::prompts().message(QStringLiteral("单据已经改变，是否保存？"), m_state.msgTitle, ui::Icon::None,
                                  ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
        MenuSave_Click();
        // A save may also open a new bill afterwards. m_billId then no longer means the bill the
        // clerk wanted checked, so the command stops here just as it does after a failed save.
        if (!m_saveSucceeded || m_mode == EditorOpening::New)
            return;
    }
    // The right is tested first, so without it the store is not asked. checkStoredBill shows its
    // own message on a refusal, which is why nothing is said here.
    if (!mdlMain::isHaveRight(m_state.profile.right("02")) || !checkStoredBill())
        return;
    ui::prompts().message(QStringLiteral("审核成功!"), m_state.msgTitle, ui::Icon::Information);
    txtChecker->setText(m_state.gLoginUserName);
    ImgCheck->show();
    setFieldsEnabled(false);
    setRowCommandsEnabled(false);
}

// Right after a save that opened a new bill, the bill just saved is no longer on screen: the
// clerk who meant to check it is told where it went.
QString frmMainBill::savedAwayNote() const
{
    // Once something is entered in the new bill, the clerk is taken to mean that one, and the note
    // about the earlier bill is dropped.
    if (m_savedAway.isEmpty() || m_isChanged)
        return {};
    return QStringLiteral("\n\n刚保存的 %1 已不在窗口中：编辑菜单中的“保存后新增”已勾选，保存后窗口开始了一张新单据。"
                          "要审核它，请在单据查询或“本月未审核的单据”中打开它。")
        .arg(m_savedAway);
}

// Runs the check on the bill with id m_billId as the store holds it, taking nothing from the
// screen. Returns false when there is no connection or the action is refused; the icon of the
// message follows the kind of refusal.
bool frmMainBill::checkStoredBill()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    const ActionResult result =
        BillActions(*scope, m_state.profile.billKind(), m_state.gLoginUserId.toInt()).run(BillAction::Check, {m_billId});
    if (!result.done)
        ui::prompts().message(result.message, m_state.msgTitle, iconOf(result.kind));
    return result.done;
}
