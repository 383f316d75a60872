/*
 * Runs the bill editor window: it builds the head fields and the lines grid from the stored
 * layout, then creates, loads, changes, copies, checks and prints one bill at a time. BillMode in
 * the module state decides what a command may do, and gBillId names the stored bill. A save
 * gathers the widgets into a BillData, passes the checks and goes to BillSaver; a load comes back
 * through BillReader, showBill and showBillState, with gLoadingBill keeping the change handlers
 * quiet. m_isChanged records unsaved edits, and askSaveChanges is asked before they are given up.
 */
#include "billframe/frmMainBill.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "billframe/BillActions.h"
#include "billframe/BillGrids.h"
#include "billframe/BillBrowsing.h"
#include "billframe/BillChecks.h"
#include "billframe/BillData.h"
#include "billframe/BillHeadPanel.h"
#include "billframe/BillModuleState.h"
#include "billframe/BillNumbering.h"
#include "billframe/BillPrinting.h"
#include "billframe/BillReader.h"
#include "billframe/BillSaver.h"
#include "billframe/EditorOptions.h"
#include "billframe/HeadLookup.h"
#include "billframe/LookupLists.h"
#include "billframe/PickedGoods.h"
#include "common/frmBatchno.h"
#include "common/frmUserDesign.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/mdlStock.h"
#include "platform/report/Report.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GridLink.h"
#include "platform/ui/GridUnits.h"
#include "platform/ui/KeyedToolBar.h"
#include "platform/ui/ListPopup.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/SearchCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "platform/ui/StatusPanels.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStartRows = 30;
const char* const kDescriptorProperty = "descriptor";
const QColor kActiveRow(188, 244, 254);
const QColor kRed(255, 0, 0);
// Popup widths in twips; the goods list gets the wider one.
constexpr int kGoodsPopupTwips = 8265;
constexpr int kOtherPopupTwips = 3645;
// Toolbar positions in the order of buildToolbar: First is 11, End is 14, and 15 is the separator
// after it.
constexpr int kNavigationFirst = 11;
constexpr int kNavigationLast = 15;
// Position 24 is the separator before Exit, so a loop up to here leaves Exit, at 25, alone.
constexpr int kLastCommandButton = 24;

QFont fontOf(const QString& family, double points, bool bold = false, bool underline = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// One toolbar entry. A null key stands for a separator, a null caption for a button whose text
// comes from the profile.
struct ButtonDef {
    const char* key;
    const char* caption;
};

} // namespace

frmMainBill::frmMainBill(BillModuleState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmMainBill"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    Form_Load();
}

// Defined here, where clsBaseItem and clsOtherBase are complete types, as the destructors of the
// smart pointers to them require.
frmMainBill::~frmMainBill() = default;

void frmMainBill::Form_Load()
{
    // A new editor starts on the blue side, in step with the Blue button that buildToolbar checks.
    // Loading a bill sets the direction again.
    m_state.gRedBill = 0;
    // The frame comes first, since setupBillForm fills and places widgets that buildFrame creates.
    buildFrame();
    setupBillForm();
}

// Creates the fixed widgets from top to bottom. What depends on the bill kind's layout, the head
// fields and the grid columns, follows in setupBillForm.
void frmMainBill::buildFrame()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QMenuBar(this);
    buildMenus(bar);
    layout->setMenuBar(bar);
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    buildToolbar();
    layout->addWidget(Toolbar1);

    m_head = new BillHeadPanel(this);
    lblTitle = new QLabel(m_head);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(fontOf(QStringLiteral("宋体"), 18, true));
    txtBillNo = new QLineEdit(m_head);
    txtBillNo->setObjectName(QStringLiteral("txtBillNo"));
    txtBillNo->setReadOnly(true);
    thdate = new ui::DatePicker(m_head);
    thdate->setObjectName(QStringLiteral("thdate"));
    ImgCheck = new QLabel(QStringLiteral("已审核"), m_head);
    ImgCheck->setObjectName(QStringLiteral("ImgCheck"));
    ImgCheck->setStyleSheet(QStringLiteral("color: rgb(255,0,0); border: 2px solid rgb(255,0,0); padding: 2px;"));
    ImgCheck->hide();
    ImgRed = new QLabel(m_state.profile.redCaption, m_head);
    ImgRed->setObjectName(QStringLiteral("ImgRed"));
    ImgRed->setFont(fontOf(QStringLiteral("宋体"), 15, true, true));
    ImgRed->hide();
    layout->addWidget(m_head);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps2 = new ui::SpreadGrid(this);
    fps2->setObjectName(QStringLiteral("fps2"));
    fps2->setFixedHeight(ui::GridUnits::twipsToPixels(585, ui::GridUnits::screenDpi()));
    // Only the lines grid has a stretch factor, so it takes the spare height while the totals grid
    // keeps its fixed one.
    layout->addWidget(fps1, 1);
    layout->addWidget(fps2);

    auto* people = new QHBoxLayout;
    people->setContentsMargins(8, 4, 8, 4);
    txtChecker = new QLineEdit(this);
    txtChecker->setObjectName(QStringLiteral("txtChecker"));
    txtChecker->setReadOnly(true);
    txtBiller = new QLineEdit(this);
    txtBiller->setObjectName(QStringLiteral("txtBiller"));
    txtBiller->setReadOnly(true);
    people->addWidget(new QLabel(QStringLiteral("审核："), this));
    people->addWidget(txtChecker);
    people->addSpacing(40);
    people->addWidget(new QLabel(QStringLiteral("制单："), this));
    people->addWidget(txtBiller);
    people->addStretch(1);
    layout->addLayout(people);

    stb1 = new ui::StatusPanels(this);
    stb1->setObjectName(QStringLiteral("stb1"));
    stb1->setPanelCount(1);
    layout->addWidget(stb1);

    // Connected before the first date is set, which is why initNewBill raises m_filling around its
    // setDate.
    connect(thdate, &QDateEdit::dateChanged, this, &frmMainBill::thdate_Change);
    thdate->installEventFilter(this);
    cmbEntry = new ui::ListPopup(this);
    cmbEntry->setObjectName(QStringLiteral("cmbEntry"));
    cmbEntry->hide();
    connect(cmbEntry, &ui::ListPopup::chosen, this, &frmMainBill::cmbEntry_ItemChosen);
    connectGrid();
    resize(1000, 680);
}

void frmMainBill::buildToolbar()
{
    // Each entry takes one position, separators included: New is 1, Save is 3, View is 7 and Exit
    // is 25. Other methods address buttons by these numbers, so an entry added in the middle
    // shifts those after it and the constants must follow.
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
        // Red and Blue are the checkable buttons. Blue starts checked, and setDirection later
        // keeps exactly one of the two down.
        if (key == QLatin1String("Red"))
            Toolbar1->addButton(key, m_state.profile.redCaption, {}, true);
        else if (key == QLatin1String("Blue"))
            Toolbar1->addButton(key, m_state.profile.blueCaption, {}, true)->setChecked(true);
        else
            Toolbar1->addButton(key, QString::fromUtf8(b.caption));
    }
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, &frmMainBill::Toolbar1_ButtonClick);
}

// Files the action in m_menus under its name, so that the rest of the editor can reach it by name
// instead of through a member of its own.
QAction* frmMainBill::addMenuItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    m_menus.insert(name, action);
    return action;
}

// Adds the entries first and connects them at the end, because connectCommands looks them up by
// name. Entries that are not offered are hidden rather than left out, so code that reads or sets
// them by name still finds them.
void frmMainBill::buildMenus(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    // Hidden, yet its check mark is still read and written as the print setting of this bill kind.
    QAction* defaultPrint = addMenuItem(file, QStringLiteral("MenuDefaultPrint"), QStringLiteral("使用默认打印机打印"));
    defaultPrint->setCheckable(true);
    defaultPrint->setChecked(true);
    defaultPrint->setVisible(false);
    addMenuItem(file, QStringLiteral("MenuDesignModle"), QStringLiteral("设计单据打印模板"));
    file->addSeparator();
    QAction* exit = addMenuItem(file, QStringLiteral("MenuExit"), QStringLiteral("关闭"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // close ends in done, so leaving by this entry still asks about unsaved changes.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    // The row commands start disabled; setRowCommandsEnabled turns them on once the lines grid has
    // the focus or an open bill is shown.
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
    // Filed by hand, as addMenuItem files only single entries. Split and view mode hide the whole
    // menu through this name.
    m_menus.insert(QStringLiteral("MenuEdit"), edit->menuAction());

    QMenu* tools = bar->addMenu(QStringLiteral("工具条"));
    // The menu stays out of sight, but its actions must exist because connectCommands connects
    // them by name.
    tools->menuAction()->setVisible(false);
    const std::pair<const char*, const char*> toolItems[] = {
        {"MenuRed", "红字"}, {"MenuBlue", "蓝字"}, {"MenuPre", "前一个"}, {"MenuNext", "后一个"},
        {"MenuFirst", "最前"}, {"MenuLast", "最后"}, {"MenuNew", "新增"}, {"MenuCopy", "复制"},
        {"MenuCheck", "审核"}, {"MenuPreview", "打印预览"}, {"MenuPrint", "打印"}, {"MenuSave", "单据保存"}};
    for (const auto& [name, caption] : toolItems)
        addMenuItem(tools, QLatin1String(name), QString::fromUtf8(caption));
    connectCommands();
}

// The order matters: the two lookup helpers exist before buildBillForm hands them to the head
// fields, and runModeSetup comes last because loading a bill needs the layout, the columns and the
// row height.
void frmMainBill::setupBillForm()
{
    lblTitle->setText(m_state.gBillName);
    m_baseItem = std::make_unique<clsBaseItem>();
    m_otherBase = std::make_unique<clsOtherBase>();
    buildBillForm();
    QFont cellFont = fps1->font();
    cellFont.setPointSize(10);
    fps1->setFont(cellFont);
    fps2->setFont(cellFont);   // widths are in characters: both grids must measure alike
    // m_link is still null when buildBillForm had no connection. Otherwise the two grids are
    // brought in line again after the change of font.
    if (m_link)
        m_link->sync();
    rowHeight = 10.5;
    // Positions in the table of buildToolbar, separators counted.
    btnView = 7;
    btnInsertRow = 19;
    btnDeleteRow = 20;
    readOptions();
    fps1->setTipStyle(ui::TipStyle{250, fontOf(QStringLiteral("Arial"), 11), QColor(0, 0, 0x80), QColor(0xFF, 0xFF, 0)});
    fps1->setTipsEnabled(true);
    runModeSetup();
}

// Without a connection the form stays without fields and columns. After a failed read it is built
// from an empty layout instead, so the window opens in both cases.
void frmMainBill::buildBillForm()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        m_layout = BillLayout::read(*scope, m_state.gBillKind);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        m_layout = BillLayout();
    }
    buildHeadFields();
    buildGridColumns();
}

// Places the fixed head widgets, then makes a label and a box for each field of the layout.
// Coordinates are in twips, and a caption's left edge follows from its own width: a number label
// 600 wide lands at 9690 - 600 - 50 = 9040.
void frmMainBill::buildHeadFields()
{
    const QFont labelFont = fontOf(QStringLiteral("宋体"), 9);
    m_head->place(lblTitle, QRect(4920, 750, 0, 0));
    m_head->place(ImgCheck, QRect(6930, 780, 0, 0));
    m_head->place(ImgRed, QRect(7830, 870, 0, 0));
    auto* label4 = new QLabel(QStringLiteral("编 号："), m_head);
    auto* label3 = new QLabel(QStringLiteral("日 期："), m_head);
    const auto labelWidth = [](QLabel* l) { return ui::GridUnits::pixelsToTwips(l->sizeHint().width(), ui::GridUnits::screenDpi()); };
    m_head->place(txtBillNo, QRect(9690, 720, 1515, 345), BillHeadPanel::Anchor::Right, true);
    m_head->place(label4, QRect(9690 - labelWidth(label4) - 50, 760, labelWidth(label4), 0), BillHeadPanel::Anchor::Right, true);
    m_head->place(thdate, QRect(5520, 1260, 1425, 315), BillHeadPanel::Anchor::Scaled, true);
    m_head->place(label3, QRect(5520 - labelWidth(label3) - 50, 1280, labelWidth(label3), 0), BillHeadPanel::Anchor::Scaled, true);

    // Element 0 of each set is the hidden template the fields are made from.
    td = {new ui::SearchCombo(m_head)};
    lblA = {new QLabel(m_head)};
    teB = {new QLineEdit(m_head)};
    lblB = {new QLabel(m_head)};
    for (QWidget* w : {static_cast<QWidget*>(td[0]), static_cast<QWidget*>(lblA[0]), static_cast<QWidget*>(teB[0]),
                       static_cast<QWidget*>(lblB[0])})
        w->hide();
    td[0]->setListColumnHidden(0, true);

    auto makeLabel = [&](const HeaderField& field) {
        auto* label = new QLabel(field.caption, m_head);
        label->setFont(labelFont);
        label->setProperty(kDescriptorProperty, field.descriptor());
        return label;
    };
    // Boxes are appended in list order behind the template at 0, while setHeadTabOrder uses
    // field.index as the position. The layout must therefore number lookup fields, and likewise
    // text fields, from 1 without gaps.
    for (const HeaderField& field : std::as_const(m_layout.lookupFields)) {
        auto* box = new ui::SearchCombo(m_head);
        box->setObjectName(QStringLiteral("td%1").arg(field.index));
        box->setListColumnHidden(0, true);
        QLabel* label = makeLabel(field);
        m_head->placePair(label, box, field.left, field.top, field.width, 0);
        // m_lookups has no template element, so the lookup at position i belongs to td[i + 1].
        auto* lookup = new HeadLookup(box, field, m_state, *m_baseItem, *m_otherBase, this);
        connect(lookup, &HeadLookup::edited, this, [this] { m_isChanged = true; });
        // View acts on a head lookup while that has the focus; the row commands belong to the
        // lines grid and go off.
        connect(lookup, &HeadLookup::entered, this, [this] {
            setButtonEnabled(btnView, true);
            setRowCommandsEnabled(false);
        });
        connect(lookup, &HeadLookup::left, this, [this] { setButtonEnabled(btnView, false); });
        m_lookups << lookup;
        // A hidden field still has its box and lookup, so its value is loaded and gathered like
        // the others.
        box->setVisible(field.visible);
        label->setVisible(field.visible);
        td << box;
        lblA << label;
    }
    for (const HeaderField& field : std::as_const(m_layout.textFields)) {
        auto* box = new QLineEdit(m_head);
        box->setObjectName(QStringLiteral("teB%1").arg(field.index));
        QLabel* label = makeLabel(field);
        m_head->placePair(label, box, field.left, field.top, field.width, 20);
        // textEdited fires for typing only, so setText and clear, used when a bill is loaded or
        // the head emptied, do not mark the bill as changed.
        connect(box, &QLineEdit::textEdited, this, [this] { m_isChanged = true; });
        box->setVisible(field.visible);
        label->setVisible(field.visible);
        teB << box;
        lblB << label;
    }
    setHeadTabOrder();
}

// Chains lookup and text boxes into one order by tabIndex. Lookups numbered 1 and 3 with a text
// field numbered 2 give lookup, text, lookup. The sort is stable, so with equal numbers a lookup
// field comes before a text field.
void frmMainBill::setHeadTabOrder()
{
    QList<std::pair<int, QWidget*>> order;
    for (const HeaderField& field : std::as_const(m_layout.lookupFields))
        order.append({field.tabIndex, td[field.index]->lineEdit()});
    for (const HeaderField& field : std::as_const(m_layout.textFields))
        order.append({field.tabIndex, teB[field.index]});
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1).second, order.at(i).second);
}

void frmMainBill::buildGridColumns()
{
    m_link = BillGrids::build(*fps1, *fps2, m_layout, kStartRows, m_state.profile.negativeLines, this);
}

// Fills the menu from the stored options, where 1 is the unchecked state. setChecked does not emit
// triggered, so toggleOption is not called back from here.
void frmMainBill::readOptions()
{
    const EditorOptions o = EditorOptions::read(m_state.profile.editorSettingsKey());
    AfterSaveNew = o.AfterSaveNew;
    CopyHeader = o.CopyHeader;
    CopyEntry = o.CopyEntry;
    ItemNotice = o.ItemNotice;
    menu(QStringLiteral("MenuNewAfterSave"))->setChecked(AfterSaveNew == 0);
    menu(QStringLiteral("MenuBillHead"))->setChecked(CopyHeader != 1);
    menu(QStringLiteral("MenuBillEntry"))->setChecked(CopyEntry != 1);
    menu(QStringLiteral("MenuItemNotice"))->setChecked(ItemNotice != 1);
}

void frmMainBill::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// Runs the activation step again when the window becomes the active one, so the stored settings
// are read anew after another window was in front.
void frmMainBill::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmMainBill::Form_Activate()
{
    const QString kind = QString::number(m_state.gBillKind);
    const QString print = mdlMain::GetIniS(QStringLiteral("Print"), QStringLiteral("Print") + kind, QStringLiteral("1"));
    menu(QStringLiteral("MenuDefaultPrint"))->setChecked(print == QLatin1String("1"));
    // Kept as text, even when it is not a number, because writeSettings writes it back as it
    // stands.
    lockCols = mdlMain::GetIniS(QStringLiteral("BillMainLockCols"), QStringLiteral("Lock") + kind, QStringLiteral("0"));
    bool whole = false;
    const int frozen = lockCols.toInt(&whole);
    // Zero, a negative number or a text leaves the frozen columns as they are. With 20 columns 18
    // is the highest count accepted. Both grids get the same count so that the totals stay under
    // their columns.
    if (whole && frozen > 0 && frozen < fps1->columnCount() - 1) {
        fps1->setFrozenColumns(frozen);
        fps2->setFrozenColumns(frozen);
    }
}

// BillMode picks the start: 0 new, 1 change, 2 split, 3 view. Another value leaves the form as
// built.
void frmMainBill::runModeSetup()
{
    switch (m_state.BillMode) {
    case 0: initNewBill(); break;
    case 1: initModifyBill(); break;
    case 2: initSplitBill(); break;
    case 3: initViewBill(); break;
    default: break;
    }
}

void frmMainBill::setCaptionFor(const QString& prefix)
{
    setWindowTitle(prefix + lblTitle->text());
}

void frmMainBill::initNewBill()
{
    // m_filling stops thdate_Change from fetching a number for this date as well; the number is
    // fetched once, below, after the date is set.
    m_filling = true;
    thdate->setDate(QDate::currentDate());
    m_filling = false;
    txtBiller->setText(m_state.gLoginUserName);
    setCaptionFor(QStringLiteral("新增"));
    txtBillNo->setText(billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), 0));
    // The number can be typed only when gIsUpdateBillNo is 1.
    txtBillNo->setReadOnly(m_state.gIsUpdateBillNo != 1);
}

void frmMainBill::initModifyBill()
{
    setCaptionFor(QStringLiteral("修改"));
    loadBill();
}

void frmMainBill::initSplitBill()
{
    setCaptionFor(QStringLiteral("拆分"));
    loadBill();
    // Must follow loadBill, since showBillState makes the navigation buttons visible. Of positions
    // 1 to 23 only Save, at 3, stays; Exit lies outside the loop.
    for (int position = 1; position <= 23; ++position)
        if (QAction* button = Toolbar1->at(position))
            button->setVisible(position == 3);
    menu(QStringLiteral("MenuEdit"))->setVisible(false);
}

void frmMainBill::initViewBill()
{
    setCaptionFor(QStringLiteral("查看"));
    loadBill();
}

// The loops start at 1 to pass over the hidden templates at 0. The date and the number box are not
// touched here.
void frmMainBill::setFieldsEnabled(bool enabled)
{
    for (int i = 1; i < td.size(); ++i)
        td[i]->setEnabled(enabled);
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->setEnabled(enabled);
    fps1->setReadOnly(!enabled);
}

// A date chosen by the user brings a new bill number. Dates set by code are ignored: m_filling
// covers new and copied bills, gLoadingBill covers loading, where the stored number would
// otherwise be replaced.
void frmMainBill::thdate_Change()
{
    if (m_filling || m_state.gLoadingBill == 1)
        return;
    txtBillNo->setText(billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), m_state.BillMode == 0 ? 0 : 1));
}

// While the date has the focus, View and the row commands have nothing to act on.
void frmMainBill::thdate_GotFocus()
{
    setButtonEnabled(btnView, false);
    setRowCommandsEnabled(false);
}

bool frmMainBill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == thdate && event->type() == QEvent::FocusIn)
        thdate_GotFocus();
    if (watched == thdate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves on to the next field. Returning true keeps the key from the dialog, where
        // Enter presses the default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes a snapshot of the screen for the checks and the saver. Rows without an item code are
// skipped, and gridRow remembers where a line stood, so that a new line id goes back to its own
// row: if row 2 were blank, the second line would carry gridRow 3.
BillData frmMainBill::gatherBill() const
{
    BillData bill;
    for (const HeadLookup* lookup : m_lookups) {
        bill.lookupTexts << lookup->box()->text();
        bill.lookupIds << lookup->entryId();
    }
    for (int i = 1; i < teB.size(); ++i)
        bill.fieldTexts << teB[i]->text();
    bill.date = thdate->date();
    bill.numberText = txtBillNo->text();
    bill.red = m_state.gRedBill == 1;
    const int itemCode = m_layout.roles.itemCode;
    // With a gridColumnCount of 20, cells 1 to 16 go into the line.
    const int lastCol = m_layout.gridColumnCount() - 4;
    for (int row = 1; row <= fps1->lastDataRow(); ++row) {
        // In a layout without an item code column no row counts as a line.
        if (itemCode == 0 || fps1->text(row, itemCode).trimmed().isEmpty())
            continue;
        BillLine line;
        line.gridRow = row;
        // Column 0 carries the id of the stored line. An empty one reads as 0, as on rows that
        // were not saved yet.
        line.entryId = fps1->id(row, 0).toInt();
        for (int col = 1; col <= lastCol; ++col)
            line.cells.insert(col, LineCell{fps1->text(row, col), fps1->id(row, col), fps1->number(row, col), fps1->code(row, col)});
        bill.lines << line;
    }
    return bill;
}

// Returns true when there was a refusal, so callers stop on true. It shows the text and puts the
// focus where the entry is to be made. The index is used directly as a position in td or teB, so
// it counts from 1 and must name an existing field.
bool frmMainBill::refuse(const std::optional<BillRefusal>& refusal)
{
    if (!refusal)
        return false;
    ui::prompts().message(refusal->text, m_state.msgTitle, refusal->icon);
    switch (refusal->focus) {
    case BillRefusal::Focus::LookupField: td.value(refusal->index)->setFocus(); break;
    case BillRefusal::Focus::TextField: teB.value(refusal->index)->setFocus(); break;
    case BillRefusal::Focus::Cell:
        fps1->setFocus();
        fps1->setActiveCell(refusal->row, refusal->col, ui::Notify::No);
        break;
    case BillRefusal::Focus::None: break;
    }
    return true;
}

bool frmMainBill::checkRequiredCells()
{
    return !refuse(billchecks::requiredCells(m_layout, gatherBill()));
}

void frmMainBill::MenuSave_Click()
{
    // Cleared first, so that an early return below counts as a failed save for askSaveChanges and
    // MenuCheck_Click.
    m_saveSucceeded = false;
    fps1->setFocus();
    // Moving the cursor sends the cell being edited through the leave check, and if the cursor is
    // held back nothing is saved. The target is row 1, so the test for empty lines above the
    // target has none to find.
    if (!fps1->setActiveCell(1, m_layout.roles.itemName))
        return;
    // Missing cells are reported before the status line announces a save; passesChecks tests them
    // again along with the head.
    if ((m_state.BillMode == 0 || m_state.BillMode == 1) && !checkRequiredCells())
        return;
    stb1->setPanelText(1, QStringLiteral("正在保存单据信息，请稍候..."));
    bool saved = false;
    {
        ui::BusyCursor busy;
        // Mode 0 inserts and mode 1 updates. A failed insert does not go on to the update, as the
        // second branch requires mode 1.
        if (m_state.BillMode == 0 && (saved = saveNewBill()))
            ui::prompts().message(QStringLiteral("数据保存成功！"), m_state.msgTitle, ui::Icon::Information);
        else if (m_state.BillMode == 1 && (saved = saveChangedBill()))
            ui::prompts().message(QStringLiteral("数据修改成功！"), m_state.msgTitle, ui::Icon::Information);
    }
    if (saved) {
        m_saveSucceeded = true;
        m_isChanged = false;
        // With AfterSaveNew at 1 the saved bill stays open for changes and its direction is fixed.
        // Otherwise the editor goes on with an empty new bill, so callers find BillMode at 0 after
        // a successful save.
        if (AfterSaveNew == 1) {
            m_state.BillMode = 1;
            setCaptionFor(QStringLiteral("修改"));
            Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(false);
            Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(false);
        } else {
            newBill();
        }
    }
    stb1->setPanelText(1, QStringLiteral("就绪："));
}

// Stops at the first refusal, so the user sees one message at a time. The right comes first, then
// the head fields. A new bill is tested for lines and cells before its number, a changed bill for
// its number before the rest.
bool frmMainBill::passesChecks(bool newBill, const BillData& bill)
{
    if (!mdlMain::isHaveRight(m_state.profile.right("01")))
        return false;
    if (refuse(billchecks::requiredHeader(m_layout, bill)))
        return false;
    const bool typed = m_state.gIsUpdateBillNo == 1;
    if (newBill)
        return !refuse(billchecks::hasLines(bill)) && !refuse(billchecks::requiredCells(m_layout, bill))
            && !refuse(billchecks::numberGiven(bill, typed));
    return !refuse(billchecks::numberGiven(bill, typed)) && !refuse(billchecks::hasLines(bill))
        && !refuse(billchecks::requiredCells(m_layout, bill));
}

bool frmMainBill::saveNewBill()
{
    const BillData bill = gatherBill();
    return passesChecks(true, bill) && writeBill(bill, true);
}

bool frmMainBill::saveChangedBill()
{
    const BillData bill = gatherBill();
    return passesChecks(false, bill) && writeBill(bill, false);
}

// Hands the bill to BillSaver and takes over the result only on success. After a missing
// connection, an exception or a refusal it returns false before gBillId, the serial or the line
// ids change, so the screen still holds the unsaved bill.
bool frmMainBill::writeBill(const BillData& bill, bool newBill)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    SaveContext context;
    context.kind = m_state.gBillKind;
    context.userId = m_state.gLoginUserId.toLongLong();
    context.year = m_state.gCurrentYear;
    context.period = m_state.gCurrentPeriod;
    context.typedNumbers = m_state.gIsUpdateBillNo == 1;
    context.reuseFreed = m_state.gIsAddDelNumber == 1;
    context.stockSign = m_state.profile.stockSign;
    context.serial = m_state.gBillSerial;
    SaveResult result;
    try {
        BillSaver saver(*scope, m_layout);
        result = newBill ? saver.insertBill(bill, context) : saver.updateBill(m_state.gBillId, bill, context);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return false;
    }
    if (refuse(result.refusal))
        return false;
    m_state.gBillId = result.billId;
    m_state.gBillSerial = result.serial;
    txtBillNo->setText(result.billNo);
    // entryIds must match bill.lines one for one. The ids go into column 0 of the rows the lines
    // came from, so that the next gatherBill passes them on as stored lines.
    for (int i = 0; i < bill.lines.size(); ++i)
        fps1->setId(bill.lines.at(i).gridRow, 0, QString::number(result.entryIds.at(i)));
    return true;
}

// ---- lines grid -------------------------------------------------------------------------

void frmMainBill::connectGrid()
{
    connect(fps1, &ui::SpreadGrid::leavingCell, this, &frmMainBill::fps1_LeaveCell);
    connect(fps1, &ui::SpreadGrid::editing, this, &frmMainBill::fps1_EditChange);
    connect(fps1, &ui::SpreadGrid::edited, this, &frmMainBill::fps1_Change);
    connect(fps1, &ui::SpreadGrid::focusEntered, this, &frmMainBill::fps1_GotFocus);
    connect(fps1, &ui::SpreadGrid::focusLeft, this, &frmMainBill::fps1_LostFocus);
    connect(fps1, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers, bool* handled) {
        fps1_KeyDown(key, handled);
    });
    connect(fps1, &ui::SpreadGrid::tipRequested, this, &frmMainBill::fps1_TextTipFetch);
    connect(fps1, &ui::SpreadGrid::dropDownPressed, this, [this](int, int col) { pickGridValue(col); });
}

// Column 0 holds the line ids and does not count as a lookup.
bool frmMainBill::isLookupColumn(int col) const
{
    return col > 0 && m_layout.columns.value(col).lookupClass != 0;
}

// The text of the cell as typed so far: the grid only knows it once the edit is committed.
QString frmMainBill::typedText(int row, int col) const
{
    // The open editor is recognised as the focused line edit inside the grid; without one the
    // cell's own text is returned.
    if (fps1->isEditing())
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && fps1->isAncestorOf(edit))
            return edit->text();
    return fps1->text(row, col);
}

// The heading row and rows beyond the end are passed over, so callers may ask for row + 1 even on
// the last row.
void frmMainBill::paintRow(int row, bool active)
{
    if (row > 0 && row < fps1->rowCount())
        fps1->setRowBackground(row, active ? kActiveRow : QColor(Qt::white));
}

void frmMainBill::setButtonEnabled(int position, bool enabled)
{
    if (QAction* button = Toolbar1->at(position))
        button->setEnabled(enabled);
}

void frmMainBill::setRowCommandsEnabled(bool enabled)
{
    setButtonEnabled(btnInsertRow, enabled);
    setButtonEnabled(btnDeleteRow, enabled);
    for (const char* name : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
        menu(QLatin1String(name))->setEnabled(enabled);
}

// Runs when the cursor is about to leave a cell, and through commitActiveCell before a row
// command. It refuses a jump past an empty line, takes over the popup's choice, prepares the
// target cell and looks the typed code up. Setting *cancel asks the grid to stay in the cell.
void frmMainBill::fps1_LeaveCell(int row, int col, int newRow, int newCol, bool* cancel)
{
    // Without a target cell, or on a read-only grid, nothing is checked or looked up.
    if (newRow == -1 || newCol == -1 || fps1->isReadOnly())
        return;
    const ColumnRoles& roles = m_layout.roles;
    const bool lookup = isLookupColumn(col);
    // Each row above the target needs an item code, so the lines are entered without gaps. With
    // rows 1 and 2 filled, row 3 can be entered, but row 4 is refused because row 3 is empty.
    for (int r = 1; roles.itemCode != 0 && r < newRow; ++r) {
        if (fps1->text(r, roles.itemCode).trimmed().isEmpty()) {
            *cancel = true;
            // The move ends before any lookup, so the cell goes back to the code it holds instead
            // of keeping an unchecked text.
            if (lookup)
                fps1->setText(row, col, fps1->code(row, col));
            return;
        }
    }
    // An open popup decides the text: the code in its selected row replaces what was typed.
    // Without a selection -1 becomes 0, and the first row is taken.
    if (lookup && cmbEntry->isVisible() && cmbEntry->rowCount() > 0)
        fps1->setText(row, col, cmbEntry->cell(std::max(cmbEntry->selectedRow(), 0), 0));
    const bool batchTarget = roles.batch != 0 && newCol == roles.batch;
    if (newRow != row || newCol != col)
        setButtonEnabled(btnView, isLookupColumn(newCol) || batchTarget);
    if (newRow != row) {
        paintRow(row, false);
        paintRow(newRow, true);
    }
    // Hidden only after its selection has been read above.
    cmbEntry->hide();
    const QString text = fps1->text(row, col);
    // An emptied cell also loses its code and id, which gatherBill would otherwise still pick up.
    if (text.trimmed().isEmpty()) {
        fps1->setCell(row, col, ui::CellData{});
        if (col == roles.itemCode)
            clearItemCells(row, false);
    }
    // The same rejected text a second time holds the cursor without another lookup or message. The
    // memory is cleared in doing so, so a third attempt is looked up again.
    if (!text.isEmpty() && text.compare(m_lastRejected, Qt::CaseInsensitive) == 0) {
        m_lastRejected.clear();
        *cancel = true;
        return;
    }
    // The grid grows by one row when the cursor reaches the tenth row before the last: with row 30
    // as the last, entering row 20 adds row 31.
    if (fps1->rowCount() - 1 == newRow + 10) {
        fps1->setRowCount(fps1->rowCount() + 1);
        fps1->setRowHeight(fps1->rowCount() - 1, rowHeight);
    }
    // An accepted lookup cell other than the goods code shows a name but is edited by its code, so
    // the target cell switches to the code here. leaveLookupCell puts the name back.
    if (isLookupColumn(newCol)) {
        setButtonEnabled(btnView, true);
        if (!fps1->code(newRow, newCol).isEmpty())
            fps1->setText(newRow, newCol, fps1->code(newRow, newCol));
    }
    // The lookup runs on leaving the cell even if the code was not changed, which also refreshes
    // the cells derived from it.
    if (lookup && !text.trimmed().isEmpty() && !leaveLookupCell(row, col))
        *cancel = true;
    updateTotals();
}

// Looks the typed code up; false when it names no entry (the operator stays in the cell).
bool frmMainBill::leaveLookupCell(int row, int col)
{
    const BillColumn column = m_layout.columns.value(col);
    const QString text = fps1->text(row, col);
    // A reference into the module state: fillFoundGoods reads the entry from there right after the
    // lookup.
    FoundItem& found = m_state.found;
    bool known = false;
    {
        mdlMain::DbScope scope(false);
        // Without a connection, or after an error in the lookup, the result is true, so that the
        // operator is not held in the cell by a database problem.
        if (!scope)
            return true;
        try {
            known = mdlStock::checkItemNumber(*scope, column.linkKind.toInt(), column.lookupClass, text.trimmed(), found);
        } catch (const std::exception& e) {
            ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
            return true;
        }
    }
    // Goods fill several cells of the row; another entry fills its own cell with name, code and
    // id.
    if (known && column.lookupClass == mdlStock::GoodsClass) {
        fillFoundGoods(row, col);
        return true;
    }
    if (known) {
        fps1->setCell(row, col, ui::CellData{found.fname, found.fnumber, found.fitemid});
        return true;
    }
    // The code and id of the entry held before must go, or they would stay behind the rejected
    // text. m_lastRejected makes the next leave with the same text a silent one.
    fps1->setCode(row, col, QString());
    fps1->setId(row, col, QString());
    m_lastRejected = text;
    if (col == m_layout.roles.itemCode)
        clearItemCells(row, true);
    ui::prompts().message(column.caption + QStringLiteral("录入错误!"), m_state.msgTitle, ui::Icon::Critical);
    m_cellAccepted = false;
    return false;
}

// Writes the goods in m_state.found into the row. A role of 0 means that the layout has no such
// column, and the value is dropped. m_state.found must be fresh, since nothing here checks that it
// belongs to the row.
void frmMainBill::fillFoundGoods(int row, int col)
{
    const FoundItem& found = m_state.found;
    const ColumnRoles& roles = m_layout.roles;
    fps1->setCell(row, col, ui::CellData{found.fnumber, found.fnumber, found.fitemid});
    const std::pair<int, QString> derived[] = {
        {roles.itemName, found.fname}, {roles.model, found.fmodel}, {roles.unit, found.fUnit}};
    for (const auto& [target, value] : derived)
        if (target != 0)
            fps1->setText(row, target, value);
    // The goods' price is only a proposal: it is taken when gFPrice1 is 1 and the cell is empty or
    // 0. A price of 12.5 already there stays, even when the code is looked up again.
    if (roles.price != 0 && m_state.gFPrice1 == 1
        && (fps1->text(row, roles.price).trimmed().isEmpty() || fps1->number(row, roles.price) == 0))
        fps1->setText(row, roles.price, found.fInPrice);
    const QString fields[] = {found.fA1, found.fB1, found.fC1, found.fD1, found.fE1, found.fF1, found.fG1};
    // Fields 0 to 6 are plain texts. Field 7, below, is an entry with a code and id of its own.
    for (int i = 0; i < 7; ++i)
        if (roles.itemField[i] != 0)
            fps1->setText(row, roles.itemField[i], fields[i]);
    if (const int h = roles.itemField[7]; h != 0)
        fps1->setCell(row, h, ui::CellData{found.fHName1, found.fHNumber1, found.fH1});
}

// The cells a row takes from its goods item; a rejected code also loses the price and the
// goods fields, an emptied one keeps them.
void frmMainBill::clearItemCells(int row, bool rejected)
{
    const ColumnRoles& roles = m_layout.roles;
    for (int col : {roles.itemName, roles.model, roles.unit})
        if (col != 0)
            fps1->setText(row, col, QString());
    if (roles.unit != 0)
        fps1->setCode(row, roles.unit, QString());
    if (!rejected)
        return;
    if (roles.price != 0)
        fps1->setText(row, roles.price, QString());
    const int count = m_layout.gridColumnCount();
    // With a count of 20 this empties columns 16 to 19.
    for (int col = count - 4; col <= count - 1; ++col)
        fps1->setCell(row, col, ui::CellData{});
    for (int col : roles.itemField)
        if (col != 0)
            fps1->setCell(row, col, ui::CellData{});
}

void frmMainBill::fps1_EditChange(int row, int col)
{
    m_isChanged = true;
    const ColumnRoles& roles = m_layout.roles;
    // Typing in a numeric column opens no item popup, even if the layout gives the column a link.
    for (int numeric : {roles.qty, roles.price, roles.amount, roles.role7, roles.rate, roles.role10})
        if (numeric != 0 && col == numeric)
            return;
    const BillColumn column = m_layout.columns.value(col);
    // The list is read again with each edit, from the text typed so far, because the grid has not
    // committed it yet.
    if (!column.linkKind.isEmpty() && column.linkKind != QLatin1String("0"))
        fillItemPopup(col, row, column.linkKind.toInt(), column.lookupClass, typedText(row, col));
}

void frmMainBill::fps1_Change(int row, int col)
{
    // Cells filled while a bill loads are no edits and must not mark it as changed; showBillState
    // brings the totals up to date once at the end.
    if (m_state.gLoadingBill == 1)
        return;
    m_isChanged = true;
    // The price has to follow a typed amount before the totals are worked out.
    setSumCell(row, col);
    updateTotals();
}

// A typed amount gives the unit price; the amount formula then keeps quantity × price.
void frmMainBill::setSumCell(int row, int col)
{
    const ColumnRoles& roles = m_layout.roles;
    if (roles.amount == 0 || col != roles.amount || roles.qty == 0 || roles.price == 0)
        return;
    const QString qty = fps1->text(row, roles.qty).trimmed();
    const QString amount = fps1->text(row, roles.amount).trimmed();
    // An empty or zero quantity cannot divide the amount, so the price stays as it was.
    if (qty.isEmpty() || fps1->number(row, roles.qty) == 0 || amount.isEmpty())
        return;
    // An amount of 50 at a quantity of 4 gives a price of 12.5.
    fps1->setNumber(row, roles.price, fps1->number(row, roles.amount) / fps1->number(row, roles.qty));
}

void frmMainBill::updateTotals()
{
    BillGrids::updateTotals(*fps1, *fps2, m_layout);
}

// Brings back what belongs to the grid after the focus was elsewhere: the row's highlight, the row
// commands, and View if the active column has something to pick.
void frmMainBill::fps1_GotFocus()
{
    const int col = fps1->activeCol();
    paintRow(fps1->activeRow(), true);
    if (!fps1->isReadOnly())
        setRowCommandsEnabled(true);
    const bool batch = m_layout.roles.batch != 0 && col == m_layout.roles.batch;
    setButtonEnabled(btnView, batch || isLookupColumn(col));
    // The cell switches to its code as on entering it with the cursor, but not under an open
    // editor, whose text would be lost.
    if (isLookupColumn(col) && !fps1->isEditing() && !fps1->code(fps1->activeRow(), col).isEmpty())
        fps1->setText(fps1->activeRow(), col, fps1->code(fps1->activeRow(), col));
}

void frmMainBill::fps1_LostFocus(QWidget* newFocus)
{
    paintRow(fps1->activeRow(), false);
    // Focus going into the popup keeps it open; hiding it here would take the list away before a
    // row can be chosen.
    if (!newFocus || !cmbEntry->isAncestorOf(newFocus))
        cmbEntry->hide();
}

// F7 opens the column's picker; while the popup shows, the arrow keys move in it.
void frmMainBill::fps1_KeyDown(int key, bool* handled)
{
    const bool listKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (listKey && cmbEntry->isVisible())
        *handled = cmbEntry->handleKey(key);
    if (key != Qt::Key_F7)
        return;
    pickGridValue(fps1->activeCol());
    *handled = true;
}

void frmMainBill::fps1_TextTipFetch(int, int col, QString* text, bool* show)
{
    if (!isLookupColumn(col))
        return;
    *text = QStringLiteral("请按下拉按钮、F7或点击工具栏中的查看按钮进行选择(可通过代码或名称实现模糊查询)");
    *show = true;
}

// The row commands first commit the cell being edited through the leave check.
void frmMainBill::commitActiveCell()
{
    // The edit must reach the cell first, because the leave check reads the cell's text.
    fps1->commitEdit();
    bool cancel = false;
    const int row = fps1->activeRow();
    // The target is the name column of the same row, so the test for empty item codes covers the
    // rows above and not this one.
    fps1_LeaveCell(row, fps1->activeCol(), row, m_layout.roles.itemName, &cancel);
}

void frmMainBill::MenuInsertRow_Click()
{
    if (fps1->isReadOnly()
        || ui::prompts().message(QStringLiteral("确定要插入吗?"), m_state.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
        return;
    // Runs after the question and before the insertion, so that the typed value is settled in its
    // own row before that row moves.
    commitActiveCell();
    const int row = fps1->activeRow();
    // The new row takes the active position and pushes the old one down, which is why the
    // highlight is set on row and taken off row + 1.
    fps1->insertRow(row);
    fps1->setRowHeight(row, rowHeight);
    m_isChanged = true;
    paintRow(row, true);
    paintRow(row + 1, false);
    updateTotals();
}

void frmMainBill::MenuDelRow_Click()
{
    if (fps1->isReadOnly()
        || ui::prompts().message(QStringLiteral("确定要删除吗?"), m_state.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
        return;
    // Ends the open edit before its row disappears.
    fps1->commitEdit();
    const int row = fps1->activeRow();
    const int col = fps1->activeCol();
    fps1->removeRow(row);
    // The row that moved up is now under the cursor, so its lookup cell shows the code, as on
    // entering it.
    if (isLookupColumn(col))
        fps1->setText(row, col, fps1->code(row, col));
    m_isChanged = true;
    paintRow(row, true);
    paintRow(row + 1, false);
    updateTotals();
}

void frmMainBill::MenuCopyRow_Click()
{
    if (fps1->isReadOnly())
        return;
    commitActiveCell();
    const int row = fps1->activeRow();
    const int col = fps1->activeCol();
    // The source row moves down to row + 1 and is copied from there into the new row.
    fps1->insertRow(row);
    fps1->setRowHeight(row, rowHeight);
    // Starts at column 1: the line id in column 0 is not copied, or two rows would claim the same
    // stored line.
    for (int c = 1; c < fps1->columnCount(); ++c)
        fps1->setCell(row, c, fps1->cell(row + 1, c));
    m_isChanged = true;
    setSumCell(row, col);
    if (isLookupColumn(col))
        fps1->setText(row, col, fps1->code(row, col));
    paintRow(row, true);
    paintRow(row + 1, false);
    updateTotals();
}

void frmMainBill::MenuLockCols_Click()
{
    bool whole = false;
    const int current = lockCols.toInt(&whole);
    const QString answer = ui::prompts()
                               .input(QStringLiteral("请输入锁定列数(整型)"), m_state.msgTitle,
                                      whole ? QString::number(current) : QString())
                               .trimmed();
    bool number = false;
    // Read as a decimal number and rounded below: 3.6 gives 4, 2.5 gives 2 and 3.5 gives 4.
    const double value = answer.toDouble(&number);
    if (answer.isEmpty() || !number)
        return;
    const double count = std::nearbyint(value);   // halves go to the even number
    // 0 is accepted and frees the columns. The upper limit is the one Form_Activate applies to the
    // stored value.
    if (count < 0 || count >= fps1->columnCount() - 1)
        return;
    fps1->setFrozenColumns(int(count));
    fps2->setFrozenColumns(int(count));
    lockCols = QString::number(int(count));
}

// ---- popup item list and pickers -------------------------------------------------------

void frmMainBill::fillItemPopup(int col, int row, int linkKind, int classId, const QString& text)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    QList<QStringList> rows;
    try {
        rows = lookuplists::popupRows(*scope, linkKind, classId, text, m_state.intZeroNumber, m_state.intPriceNumber);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return;
    }
    // The rows are read before the popup is touched, so an error leaves the former list as it was.
    cmbEntry->setHeadings(lookuplists::popupHeadings(linkKind, classId));
    cmbEntry->setRows(rows);
    const bool goods = linkKind == 1 && classId == mdlStock::GoodsClass;
    cmbEntry->showBelow(fps1->cellRect(row, col, this), goods ? kGoodsPopupTwips : kOtherPopupTwips);
    // Column first, then row: row 5 of column 3 is kept as 3,5, and cmbEntry_ItemChosen takes it
    // apart in that order.
    m_popupCell = QStringLiteral("%1,%2").arg(col).arg(row);
}

// The chosen code goes into the cell; the leave check looks it up when the cell is left.
void frmMainBill::cmbEntry_ItemChosen(int row)
{
    if (row < 0 || m_popupCell.isEmpty())
        return;
    const QString code = cmbEntry->cell(row, 0);
    const int col = m_popupCell.section(QLatin1Char(','), 0, 0).toInt();
    const int gridRow = m_popupCell.section(QLatin1Char(','), 1, 1).toInt();
    // The code goes into the text and the code part alike, so that a later switch to the cell's
    // code does not bring back the former entry.
    fps1->setText(gridRow, col, code);
    fps1->setCode(gridRow, col, code);
    fps1->setFocus();
    fps1->setActiveCell(gridRow, col, ui::Notify::No);
    // Hidden before the cell is left, so that the leave check reads the cell and not the list.
    cmbEntry->hide();
}

// Goes by the keyboard focus: a head lookup first, then the grid's active column. With the focus
// anywhere else nothing happens.
void frmMainBill::pickForActiveControl()
{
    QWidget* focus = QApplication::focusWidget();
    for (HeadLookup* lookup : std::as_const(m_lookups))
        if (focus && lookup->box()->isAncestorOf(focus)) {
            lookup->pickHeaderValue();
            return;
        }
    if (focus && (focus == fps1 || fps1->isAncestorOf(focus)))
        pickGridValue(fps1->activeCol());
}

void frmMainBill::pickBatch()
{
    const int row = fps1->activeRow();
    const QString itemId = fps1->id(row, m_layout.roles.itemCode);
    // The batch picker works on one goods item, so without an item id it is not opened.
    if (itemId.trimmed().isEmpty())
        return;
    frmBatchno picker(itemId, this);
    ui::prompts().exec(picker);
    // An empty result leaves both the cell and the changed mark alone.
    if (!picker.pickedBatch().trimmed().isEmpty()) {
        fps1->setText(row, m_layout.roles.batch, picker.pickedBatch());
        m_isChanged = true;
    }
}

void frmMainBill::pickGridValue(int col)
{
    if (col <= 0 || fps1->isReadOnly())
        return;
    // The text typed so far must be in the cell, because it is read from there and handed to the
    // picker below.
    fps1->commitEdit();
    // A layout without a batch column has 0 as this role, which cannot match, since col is above 0
    // here.
    if (col == m_layout.roles.batch) {
        pickBatch();
        return;
    }
    const BillColumn column = m_layout.columns.value(col);
    const int kind = column.linkKind.toInt();
    // Kind 1 is picked through m_baseItem and kind 2 through m_otherBase; for another kind there
    // is no picker.
    if (column.lookupClass == 0 || (kind != 1 && kind != 2))
        return;
    const int row = fps1->activeRow();
    const db::ConnectionString connection = session().connection;
    QString id, number;
    if (kind == 1) {
        m_baseItem->ShowItems(column.lookupClass, m_state.gSeekItem, fps1->text(row, col), connection,
                              clsBaseItem::PickMode, QLatin1String(clsBaseItem::CallerCode), 1, QString());
        // The picker hands its choice over in its own members. They are emptied once read, so that
        // an old choice cannot be taken for a new one at the next call.
        id = m_baseItem->ItemId;
        number = m_baseItem->ItemNumber;
        m_baseItem->ItemId = m_baseItem->ItemNumber = m_baseItem->ItemName = QString();
    } else {
        m_otherBase->PickItem(1, column.lookupClass, connection, QLatin1String(clsOtherBase::PickCallerCode));
        id = m_otherBase->ItemId;
        number = m_otherBase->ItemNumber;
        m_otherBase->ItemId = m_otherBase->ItemNumber = m_otherBase->ItemName = QString();
    }
    // For goods the id only signals: -1 means that the picked goods are to be read from the
    // database for this user, which importPickedItems does. With another id the row stays as it
    // is.
    if (kind == 1 && column.lookupClass == mdlStock::GoodsClass) {
        if (id == QLatin1String("-1"))
            importPickedItems();
        return;
    }
    if (!id.isEmpty()) {
        fps1->setCell(row, col, ui::CellData{number, number, id});
        m_isChanged = true;
    }
}

// The goods picked at once fill the active row and new rows under it.
void frmMainBill::importPickedItems()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    cmbEntry->hide();
    QList<PickedGood> goods;
    try {
        goods = pickedgoods::read(*scope, m_state.gLoginUserId);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return;
    }
    const int first = fps1->activeRow();
    // The first goods item overwrites the active row; for each further one a row is inserted, so
    // the lines below move down instead of being overwritten. With row 4 active and three goods,
    // rows 4 to 6 are filled and the cursor goes to row 7.
    for (int n = 0; n < goods.size(); ++n) {
        if (n > 0) {
            fps1->insertRow(first + n);
            fps1->setRowHeight(first + n, rowHeight);
        }
        fillPickedRow(first + n, goods.at(n));
    }
    // Without goods nothing was written, so the bill must not be marked as changed.
    if (goods.isEmpty())
        return;
    m_isChanged = true;
    setSumCell(first, fps1->activeCol());
    updateTotals();
    fps1->setActiveCell(first + int(goods.size()), m_layout.roles.itemCode, ui::Notify::No);
}

// The counterpart of fillFoundGoods for goods picked together. It writes the quantity too, and
// with gFPrice1 at 1 it sets the price whatever the cell held before.
void frmMainBill::fillPickedRow(int row, const PickedGood& good)
{
    const ColumnRoles& roles = m_layout.roles;
    // An empty item id is stored as 0.
    if (roles.itemCode != 0)
        fps1->setCell(row, roles.itemCode, ui::CellData{good.number, good.number, good.itemId.isEmpty() ? QStringLiteral("0") : good.itemId});
    const std::pair<int, QString> texts[] = {{roles.itemName, good.name}, {roles.model, good.model}, {roles.unit, good.unit}};
    for (const auto& [col, text] : texts)
        if (col != 0)
            fps1->setText(row, col, text);
    if (roles.qty != 0)
        fps1->setNumber(row, roles.qty, good.qty);
    if (roles.price != 0 && m_state.gFPrice1 == 1)
        fps1->setNumber(row, roles.price, good.inPrice);
    // The fields run in step with the itemField roles, so both must keep the same order.
    for (size_t i = 0; i < good.fields.size(); ++i)
        if (roles.itemField[i] != 0)
            fps1->setText(row, roles.itemField[i], good.fields[i]);
    if (const int h = roles.itemField[7]; h != 0)
        fps1->setCell(row, h, ui::CellData{good.hName, good.hNumber, good.hId});
}

// ---- loading and browsing --------------------------------------------------------------

void frmMainBill::emptyHead()
{
    for (HeadLookup* lookup : std::as_const(m_lookups))
        lookup->clear();
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->clear();
}

// Every cell of the lines, hidden columns and line ids included, and the totals row.
void frmMainBill::emptyLines()
{
    fps1->clear(1, 0, fps1->rowCount() - 1, fps1->columnCount() - 1);
    fps2->clear(1, 1, 1, fps2->columnCount() - 1);
}

// Reads the bill named by gBillId and puts it on screen. False means that no bill was shown.
bool frmMainBill::loadBill()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    // Set before the widgets are filled, so that thdate_Change and fps1_Change ignore values put
    // in by code. showBillState sets it back to 0 once the bill is on screen.
    m_state.gLoadingBill = 1;
    std::optional<StoredBill> bill;
    try {
        bill = BillReader::read(*scope, m_layout, m_state.gBillView, m_state.gBillId);
    } catch (const std::exception& e) {
        m_state.gLoadingBill = 0;
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return false;
    }
    if (!bill) {
        ui::prompts().message(QStringLiteral("数据读取错误!"), m_state.msgTitle, ui::Icon::Critical);
        Toolbar1->hide();
        return false;
    }
    // showBill must run first: showBillState relies on the cells it fills and on the gRedBill it
    // sets.
    showBill(*bill);
    showBillState(*bill);
    return true;
}

void frmMainBill::showBill(const StoredBill& bill)
{
    const BillData& data = bill.data;
    txtBillNo->setText(data.numberText);
    // value gives an empty default where the stored bill has fewer entries than the layout has
    // fields, so such boxes come up empty.
    for (int i = 0; i < m_lookups.size(); ++i)
        m_lookups[i]->setEntry(data.lookupIds.value(i), data.lookupNumbers.value(i), data.lookupTexts.value(i));
    // teB counts from 1 and fieldTexts from 0, the reverse of what gatherBill does.
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->setText(data.fieldTexts.value(i - 1));
    txtBiller->setText(bill.operatorName);
    txtChecker->setText(bill.checkerName);
    thdate->setDate(data.date);
    m_state.gBillSerial = bill.serial;
    m_state.gRedBill = data.red ? 1 : 0;
    // Emptied first, or a shorter bill would leave lines of the previous one below its own, with
    // their ids.
    emptyLines();
    const int needed = int(data.lines.size()) + 3;   // three empty rows under the last line
    // Thirty lines need rows up to 33: a grid that ends at row 30 gets rows 31, 32 and 33. A grid
    // that is longer already keeps its size.
    for (int row = fps1->rowCount(); row <= needed; ++row) {
        fps1->setRowCount(row + 1);
        fps1->setRowHeight(row, rowHeight);
    }
    for (const BillLine& line : data.lines) {
        fps1->setId(line.gridRow, 0, QString::number(line.entryId));
        for (auto it = line.cells.cbegin(); it != line.cells.cend(); ++it)
            fps1->setCell(line.gridRow, it.key(), ui::CellData{it->text, it->code, it->id});
    }
}

void frmMainBill::showBillState(const StoredBill& bill)
{
    // Turns all navigation buttons on, after which showBrowsePosition sets First, Back, Next and
    // End by the position in the list. The other way round its choice would be lost.
    setNavigationVisible(true);
    m_billIndex = billbrowsing::indexOf(m_state.gBillIdList, m_state.gBillId, m_billIndex);
    showBrowsePosition();
    // Status 0 is an open bill. Another status locks the fields and the row commands and shows the
    // checked mark.
    const bool open = bill.status == 0;
    setRowCommandsEnabled(open);
    setFieldsEnabled(open);
    ImgCheck->setVisible(!open);
    setDirection(m_state.gRedBill == 1);
    // A stored bill keeps its direction, so both buttons go off; newBill and copyBill turn them on
    // again.
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(false);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(false);
    if (m_state.gIsUpdateBillNo == 1 && bill.status == 0)
        txtBillNo->setReadOnly(false);
    // View mode overrides what was set above, so it has to come after it: the buttons up to 24
    // disappear, navigation included, and the fields are locked even for an open bill.
    if (m_state.BillMode == 3) {
        menu(QStringLiteral("MenuEdit"))->setVisible(false);
        for (int position = 1; position <= kLastCommandButton; ++position)
            Toolbar1->at(position)->setVisible(false);
        setFieldsEnabled(false);
    }
    setSumCell(fps1->activeRow(), fps1->activeCol());
    // From here on edits count again. The changed mark is cleared after the filling, so a loaded
    // bill starts as unchanged.
    m_state.gLoadingBill = 0;
    m_isChanged = false;
    updateTotals();
}

void frmMainBill::setNavigationVisible(bool visible)
{
    for (int position = kNavigationFirst; position <= kNavigationLast; ++position) {
        Toolbar1->at(position)->setVisible(visible);
        Toolbar1->at(position)->setEnabled(visible);
    }
}

void frmMainBill::showBrowsePosition()
{
    const billbrowsing::Buttons b = billbrowsing::enabledAt(m_billIndex, int(m_state.gBillIdList.size()));
    Toolbar1->byKey(QStringLiteral("First"))->setEnabled(b.first);
    Toolbar1->byKey(QStringLiteral("Back"))->setEnabled(b.previous);
    Toolbar1->byKey(QStringLiteral("Next"))->setEnabled(b.next);
    Toolbar1->byKey(QStringLiteral("End"))->setEnabled(b.last);
}

void frmMainBill::browse(int step)
{
    const int count = int(m_state.gBillIdList.size());
    const int index = billbrowsing::stepTo(billbrowsing::Step(step), m_billIndex, count);
    // The position is tested first, so a step that leads nowhere does not bring up the question
    // about unsaved changes.
    if (index < 0 || index >= count || !askSaveChanges())
        return;
    m_billIndex = index;
    // The list holds the ids as text, so blanks around them are taken off before the conversion.
    m_state.gBillId = m_state.gBillIdList.at(index).trimmed().toLongLong();
    loadBill();
}

void frmMainBill::MenuFirst_Click() { browse(int(billbrowsing::Step::First)); }
void frmMainBill::MenuPre_Click() { browse(int(billbrowsing::Step::Previous)); }
void frmMainBill::MenuNext_Click() { browse(int(billbrowsing::Step::Next)); }
void frmMainBill::MenuLast_Click() { browse(int(billbrowsing::Step::Last)); }

// True means that the caller may go on: nothing was changed, the user gave the changes up, or the
// save worked. Cancel or a failed save keeps the bill on screen. After a successful save the
// editor may already stand on an empty new bill, depending on AfterSaveNew.
bool frmMainBill::askSaveChanges()
{
    if (!m_isChanged)
        return true;
    switch (ui::prompts().message(QStringLiteral("单据已经改变，是否保存？"), m_state.msgTitle, ui::Icon::None,
                                  ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        MenuSave_Click();
        return m_saveSucceeded;
    case ui::Answer::No:
        return true;
    default:
        return false;
    }
}

// ---- commands --------------------------------------------------------------------------

void frmMainBill::connectCommands()
{
    // The names must already be in m_menus, which is why buildMenus calls this at its end.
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
    // Name and member pointer are copied into the handler, as the loop's variables are gone when
    // the entry is clicked.
    for (const auto& [name, option] : options)
        connect(menu(QLatin1String(name)), &QAction::triggered, this,
                [this, name = QLatin1String(name), option = option] { toggleOption(name, this->*option); });
}

// A checked entry stands for the value 0.
void frmMainBill::toggleOption(const QString& menuName, int& option)
{
    option = menu(menuName)->isChecked() ? 0 : 1;
}

// Sends a button to the same handler as its menu entry, so both ways pass the same questions and
// checks. View goes to pickForActiveControl, which has no menu entry in connectCommands.
void frmMainBill::Toolbar1_ButtonClick(const QString& key)
{
    const std::pair<const char*, void (frmMainBill::*)()> commands[] = {
        {"Blue", &frmMainBill::MenuBlue_Click}, {"Red", &frmMainBill::MenuRed_Click},
        {"View", &frmMainBill::pickForActiveControl}, {"InsertRow", &frmMainBill::MenuInsertRow_Click},
        {"DeleteRow", &frmMainBill::MenuDelRow_Click}, {"Save", &frmMainBill::MenuSave_Click},
        {"Check", &frmMainBill::MenuCheck_Click}, {"Next", &frmMainBill::MenuNext_Click},
        {"Back", &frmMainBill::MenuPre_Click}, {"First", &frmMainBill::MenuFirst_Click},
        {"End", &frmMainBill::MenuLast_Click}, {"New", &frmMainBill::MenuNew_Click},
        {"Copy", &frmMainBill::MenuCopy_Click}, {"Preview", &frmMainBill::MenuPreview_Click},
        {"Print", &frmMainBill::MenuPrint_Click}};
    if (key == QLatin1String("Exit")) {
        close();
        return;
    }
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

// Does not ask about unsaved changes; callers must have settled them. Mode and id are reset before
// initNewBill fetches the next number, and the changed mark is cleared last, so that an untouched
// new bill closes without a question.
void frmMainBill::newBill()
{
    emptyHead();
    setFieldsEnabled(true);
    txtChecker->clear();
    emptyLines();
    ImgCheck->hide();
    m_state.BillMode = 0;
    m_state.gBillId = 0;
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(true);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(true);
    setRowCommandsEnabled(true);
    setDirection(false);
    fps1->setActiveCell(1, 1, ui::Notify::No);
    initNewBill();
    m_isChanged = false;
}

void frmMainBill::MenuCopy_Click()
{
    if (askSaveChanges())
        copyBill();
}

// Turns the bill on screen into an unsaved new one. The copy is simply what stays on screen, so
// parts that are not wanted are emptied.
void frmMainBill::copyBill()
{
    // The ids belong to the lines of the original bill and must not stay on the copy.
    for (int row = 1; row < fps1->rowCount(); ++row)
        fps1->setId(row, 0, QString());
    // 1 stands for the unchecked menu entry: that part is not copied.
    if (CopyHeader == 1)
        emptyHead();
    if (CopyEntry == 1)
        emptyLines();
    setNavigationVisible(false);
    // The original may have been checked and locked; the copy is open for editing.
    setFieldsEnabled(true);
    txtBiller->setText(m_state.gLoginUserName);
    txtChecker->clear();
    m_filling = true;
    thdate->setDate(QDate::currentDate());
    m_filling = false;
    ImgCheck->hide();
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(true);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(true);
    // The copy starts with the original's direction, which can still be changed until it is saved.
    setDirection(m_state.gRedBill == 1);
    setRowCommandsEnabled(true);
    m_state.BillMode = 0;
    m_state.gBillId = 0;
    setCaptionFor(QStringLiteral("新增"));
    // Marked as changed although nothing was typed, so that leaving the copy asks whether to save
    // it.
    m_isChanged = true;
    txtBillNo->setText(billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), 0));
}

void frmMainBill::MenuRed_Click() { setDirection(true); }
void frmMainBill::MenuBlue_Click() { setDirection(false); }

// Sets buttons, state, text colour and mark together, because gatherBill takes the direction from
// gRedBill and not from the buttons. Both buttons are set on each call, so clicking the one
// already down does not leave both up.
void frmMainBill::setDirection(bool red)
{
    Toolbar1->byKey(QStringLiteral("Red"))->setChecked(red);
    Toolbar1->byKey(QStringLiteral("Blue"))->setChecked(!red);
    m_state.gRedBill = red ? 1 : 0;
    fps1->setTextColor(red ? kRed : QColor(Qt::black));
    ImgRed->setVisible(red);
}

void frmMainBill::MenuCheck_Click()
{
    // A new bill is not stored yet, so there is nothing the check could act on.
    if (m_state.BillMode == 0) {
        ui::prompts().message(QStringLiteral("请先保存单据!"), m_state.msgTitle, ui::Icon::Warning);
        return;
    }
    // The check acts on the stored bill: what is on screen must be stored first.
    if (m_isChanged) {
        if (ui::prompts().message(QStringLiteral("单据已经改变，是否保存？"), m_state.msgTitle, ui::Icon::None,
                                  ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
        MenuSave_Click();
        // The save may have moved the editor on to an empty new bill, with BillMode at 0. Then the
        // bill to check is no longer on screen.
        if (!m_saveSucceeded || m_state.BillMode == 0)
            return;
    }
    if (!mdlMain::isHaveRight(m_state.profile.right("02")) || !checkStoredBill())
        return;
    ui::prompts().message(QStringLiteral("审核成功!"), m_state.msgTitle, ui::Icon::Information);
    txtChecker->setText(m_state.gLoginUserName);
    ImgCheck->show();
    // The same lock that showBillState puts on a bill whose status is not 0.
    setFieldsEnabled(false);
    setRowCommandsEnabled(false);
}

bool frmMainBill::checkStoredBill()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    // Runs the check for this one bill. A result that is not done brings its own message and icon,
    // shown below, so the caller only has to stop.
    const ActionResult result =
        BillActions(*scope, m_state.profile, m_state.gLoginUserId.toInt()).run(BillAction::Check, {m_state.gBillId});
    if (!result.done)
        ui::prompts().message(result.message, m_state.msgTitle, result.icon);
    return result.done;
}

// ---- printing --------------------------------------------------------------------------

bool frmMainBill::printable()
{
    // The gate for preview and print. Mode 0 is refused because the report reads the stored bill
    // by gBillId and a new bill has not been stored.
    if (!mdlMain::isHaveRight(m_state.profile.right("03")))
        return false;
    if (m_state.BillMode != 0)
        return true;
    ui::prompts().message(QStringLiteral("请选保存单据!"), m_state.msgTitle, ui::Icon::Warning);
    return false;
}

void frmMainBill::MenuPreview_Click()
{
    if (!printable())
        return;
    // initReport has shown the reason when it returns null, so there is no message here.
    if (const std::unique_ptr<rk::Report> report = initReport())
        report->printPreview(this);
}

void frmMainBill::MenuPrint_Click()
{
    if (!printable())
        return;
    if (const std::unique_ptr<rk::Report> report = initReport())
        report->print(this, true);
}

// The template's own view feeds the report; the module keeps its view for loading and the
// journal.
std::unique_ptr<rk::Report> frmMainBill::initReport()
{
    mdlMain::DbScope scope(false);
    if (!scope) {
        ui::prompts().message(QStringLiteral("数据库连接失败!"), m_state.msgTitle, ui::Icon::Warning);
        return nullptr;
    }
    auto report = std::make_unique<rk::Report>();
    try {
        bool usedDefault = false;
        // The returned view belongs to the template, and billRows must read from it so that the
        // rows fit the report.
        const QString view = billprinting::loadTemplate(*scope, m_state.gBillKind, m_state.gBillView, *report, &usedDefault);
        if (usedDefault)
            stb1->setPanelText(1, QStringLiteral("未找到单据打印模板，已使用默认模板。"));
        report->setTitle(m_state.gBillName);
        const db::Recordset rows = billprinting::billRows(*scope, view, m_state.gBillId);
        // The handler uses a plain pointer with the report as context, so the connection ends with
        // the report. The rows are captured by value because they are fetched after this method
        // has returned.
        rk::Report* target = report.get();
        connect(target, &rk::Report::fetchRecord, target, [target, rows] { mdlMain::GRFetchRecordFromRecordset(*target, rows); });
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return nullptr;
    }
    return report;
}

void frmMainBill::MenuDesignModle_Click()
{
    frmUserDesign::design(frmUserDesign::Edition::Bill, m_state.gBillKind, this);
}

void frmMainBill::MenuDefaultPrint_Click()
{
    // Stored at once, not only on closing, because Form_Activate reads the setting again when the
    // window is activated and would undo the choice.
    mdlMain::SetIniS(QStringLiteral("Print"), QStringLiteral("Print%1").arg(m_state.gBillKind),
                     menu(QStringLiteral("MenuDefaultPrint"))->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- closing ---------------------------------------------------------------------------

void frmMainBill::done(int result)
{
    // QDialog brings accept, reject and the window's close button to this method, so Form_Unload
    // runs for all three. Without the base call the dialog stays open.
    if (Form_Unload())
        QDialog::done(result);
}

bool frmMainBill::Form_Unload()
{
    m_cellAccepted = true;
    // The question comes first: after Cancel, or a save that failed, no settings are written and
    // the journal is not refreshed.
    if (!askSaveChanges())
        return false;
    writeSettings();
    refreshJournal();
    return true;
}

void frmMainBill::writeSettings()
{
    // Kind 5 uses the keys Print5 and Lock5, the ones Form_Activate reads. The four editor options
    // go under the profile's key, where readOptions finds them.
    const QString kind = QString::number(m_state.gBillKind);
    mdlMain::SetIniS(QStringLiteral("Print"), QStringLiteral("Print") + kind,
                     menu(QStringLiteral("MenuDefaultPrint"))->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    mdlMain::SetIniS(QStringLiteral("BillMainLockCols"), QStringLiteral("Lock") + kind, lockCols);
    EditorOptions{AfterSaveNew, CopyHeader, CopyEntry, ItemNotice}.write(m_state.profile.editorSettingsKey());
}

void frmMainBill::refreshJournal()
{
    // Only an editor opened from the journal refreshes it. View mode stores nothing that the
    // journal would have to show, and the callback is tested because it may not have been set.
    if (m_state.gFromJournal == 1 && m_state.BillMode != 3 && m_journalRefresh)
        m_journalRefresh();
}
