#include "billframe/frmMainBill.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "billframe/BillChecks.h"
#include "billframe/BillData.h"
#include "billframe/BillHeadPanel.h"
#include "billframe/BillModuleState.h"
#include "billframe/BillNumbering.h"
#include "billframe/BillReader.h"
#include "billframe/BillSaver.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/mdlStock.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GridLink.h"
#include "platform/ui/GridUnits.h"
#include "platform/ui/KeyedToolBar.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/SearchCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "platform/ui/StatusPanels.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStartRows = 30;
const QColor kLockColor(244, 244, 217);
const QString kEntrySep = QStringLiteral("&**&");
const char* const kEntryProperty = "entry";
const char* const kDescriptorProperty = "descriptor";

QFont fontOf(const QString& family, double points, bool bold = false, bool underline = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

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

frmMainBill::~frmMainBill() = default;

void frmMainBill::Form_Load()
{
    m_state.gRedBill = 0;
    buildFrame();
    setupBillForm();
}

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

    connect(thdate, &QDateEdit::dateChanged, this, &frmMainBill::thdate_Change);
    thdate->installEventFilter(this);
    connect(fps1, &ui::SpreadGrid::edited, this, &frmMainBill::fps1_Edited);
    resize(1000, 680);
}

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
        if (key == QLatin1String("Red"))
            Toolbar1->addButton(key, m_state.profile.redCaption, {}, true);
        else if (key == QLatin1String("Blue"))
            Toolbar1->addButton(key, m_state.profile.blueCaption, {}, true)->setChecked(true);
        else
            Toolbar1->addButton(key, QString::fromUtf8(b.caption));
    }
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Save"))
            MenuSave_Click();
        else if (key == QLatin1String("Exit"))
            close();
    });
}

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
    m_menus.insert(QStringLiteral("MenuEdit"), edit->menuAction());

    QMenu* tools = bar->addMenu(QStringLiteral("工具条"));
    tools->menuAction()->setVisible(false);
    const std::pair<const char*, const char*> toolItems[] = {
        {"MenuRed", "红字"}, {"MenuBlue", "蓝字"}, {"MenuPre", "前一个"}, {"MenuNext", "后一个"},
        {"MenuFirst", "最前"}, {"MenuLast", "最后"}, {"MenuNew", "新增"}, {"MenuCopy", "复制"},
        {"MenuCheck", "审核"}, {"MenuPreview", "打印预览"}, {"MenuPrint", "打印"}, {"MenuSave", "单据保存"}};
    for (const auto& [name, caption] : toolItems)
        addMenuItem(tools, QLatin1String(name), QString::fromUtf8(caption));
    connect(m_menus.value(QStringLiteral("MenuSave")), &QAction::triggered, this, &frmMainBill::MenuSave_Click);
}

void frmMainBill::setupBillForm()
{
    lblTitle->setText(m_state.gBillName);
    buildBillForm();
    QFont cellFont = fps1->font();
    cellFont.setPointSize(10);
    fps1->setFont(cellFont);
    fps2->setFont(cellFont);   // widths are in characters: both grids must measure alike
    if (m_link)
        m_link->sync();
    rowHeight = 10.5;
    btnView = 7;
    btnInsertRow = 19;
    btnDeleteRow = 20;
    readOptions();
    m_baseItem = std::make_unique<clsBaseItem>();
    m_otherBase = std::make_unique<clsOtherBase>();
    fps1->setTipStyle(ui::TipStyle{250, fontOf(QStringLiteral("Arial"), 11), QColor(0, 0, 0x80), QColor(0xFF, 0xFF, 0)});
    fps1->setTipsEnabled(true);
    runModeSetup();
}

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
    for (const HeaderField& field : std::as_const(m_layout.lookupFields)) {
        auto* box = new ui::SearchCombo(m_head);
        box->setObjectName(QStringLiteral("td%1").arg(field.index));
        box->setListColumnHidden(0, true);
        QLabel* label = makeLabel(field);
        m_head->placePair(label, box, field.left, field.top, field.width, 0);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { m_isChanged = true; });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, field] {
            FoundItem found;
            const QString code = box->text().trimmed();
            if (code.isEmpty() || box->property(kEntryProperty).toString().section(kEntrySep, 2) == box->text())
                return;
            if (mdlStock::checkItemNumber(field.linkKindText.toInt() == 2 ? 2 : 1, field.classId, code, found)) {
                box->setProperty(kEntryProperty, QStringList{found.fitemid, found.fnumber, found.fname}.join(kEntrySep));
                box->setText(found.fname);
            }
        });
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
        connect(box, &QLineEdit::textEdited, this, [this] { m_isChanged = true; });
        box->setVisible(field.visible);
        label->setVisible(field.visible);
        teB << box;
        lblB << label;
    }
    setHeadTabOrder();
}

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
    const int columns = m_layout.gridColumnCount();
    for (ui::SpreadGrid* grid : {fps1, fps2}) {
        grid->setColumnCount(columns + 1);
        for (int c = m_layout.layoutColumns + 1; c <= columns; ++c)
            grid->setColumnHidden(c, true);
    }
    fps1->setRowCount(kStartRows + 1);
    fps2->setRowCount(2);
    fps2->setHeaderVisible(false);
    fps1->setLockColor(kLockColor);
    for (const BillColumn& column : std::as_const(m_layout.columns))
        applyColumn(column);
    m_link = new ui::GridLink(fps1, fps2, this);
    // A blank row header: the totals row carries no row number.
    fps2->setText(1, 0, QStringLiteral(" "));
}

void frmMainBill::applyColumn(const BillColumn& column)
{
    const int c = column.col;
    fps1->setText(0, c, column.caption);
    const double chars = ui::GridUnits::pixelsToChars(
        ui::GridUnits::twipsToPixels(column.widthTwips, ui::GridUnits::screenDpi()), ui::GridUnits::zeroAdvance(fps1->font()));
    fps1->setColumnWidth(c, chars);
    fps2->setColumnWidth(c, chars);
    fps1->setColumnHidden(c, column.hidden);
    fps2->setColumnHidden(c, column.hidden);
    auto bounded = [&](ui::CellFormat format) {
        if (column.nonNegative && format.isNumeric() && !m_state.profile.negativeLines)
            format.min = 0.0;
        return format;
    };
    if (column.linesFormat)
        fps1->setColumnFormat(c, bounded(*column.linesFormat));
    if (column.totalsFormat)
        fps2->setColumnFormat(c, *column.totalsFormat);
    fps1->setColumnLocked(c, column.locked);
    if (!column.formula.isEmpty())
        fps1->setColumnFormula(c, column.formula);
}

void frmMainBill::readOptions()
{
    const QString key = m_state.profile.editorSettingsKey();
    auto option = [&](const char* name, const char* fallback) {
        return settings::SettingsStore::getSetting(key, key, QLatin1String(name), QLatin1String(fallback)).toInt();
    };
    AfterSaveNew = option("AfterSaveNew", "1");
    CopyHeader = option("CopyHeader", "0");
    CopyEntry = option("CopyEntry", "0");
    ItemNotice = option("ItemNotice", "0");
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
    lockCols = mdlMain::GetIniS(QStringLiteral("BillMainLockCols"), QStringLiteral("Lock") + kind, QStringLiteral("0"));
    bool whole = false;
    const int frozen = lockCols.toInt(&whole);
    if (whole && frozen > 0 && frozen < fps1->columnCount() - 1) {
        fps1->setFrozenColumns(frozen);
        fps2->setFrozenColumns(frozen);
    }
}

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
    m_filling = true;
    thdate->setDate(QDate::currentDate());
    m_filling = false;
    txtBiller->setText(m_state.gLoginUserName);
    setCaptionFor(QStringLiteral("新增"));
    txtBillNo->setText(billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), 0));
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
    for (int position = 1; position <= 23; ++position)
        if (QAction* button = Toolbar1->at(position))
            button->setVisible(position == 3);
    menu(QStringLiteral("MenuEdit"))->setVisible(false);
}

void frmMainBill::initViewBill()
{
    setCaptionFor(QStringLiteral("查看"));
}

void frmMainBill::setFieldsEnabled(bool enabled)
{
    for (int i = 1; i < td.size(); ++i)
        td[i]->setEnabled(enabled);
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->setEnabled(enabled);
    fps1->setReadOnly(!enabled);
}

void frmMainBill::thdate_Change()
{
    if (m_filling || m_state.gLoadingBill == 1)
        return;
    txtBillNo->setText(billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), m_state.BillMode == 0 ? 0 : 1));
}

void frmMainBill::thdate_GotFocus()
{
    for (int position : {btnView, btnInsertRow, btnDeleteRow})
        if (QAction* button = Toolbar1->at(position))
            button->setEnabled(false);
    for (const char* name : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
        menu(QLatin1String(name))->setEnabled(false);
}

bool frmMainBill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == thdate && event->type() == QEvent::FocusIn)
        thdate_GotFocus();
    if (watched == thdate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmMainBill::fps1_Edited(int row, int col)
{
    m_isChanged = true;
    if (col == m_layout.roles.itemCode && col != 0)
        lookUpItem(row);
    updateTotals();
}

// The goods of a typed code fill the row's derived cells; an unknown code leaves the row
// without an item.
void frmMainBill::lookUpItem(int row)
{
    const ColumnRoles& roles = m_layout.roles;
    const int col = roles.itemCode;
    const BillColumn column = m_layout.columns.value(col);
    FoundItem& found = m_state.found;
    const QString code = fps1->text(row, col).trimmed();
    const bool known = !code.isEmpty()
        && mdlStock::checkItemNumber(mdlStock::AccountingItem, column.lookupClass ? column.lookupClass : mdlStock::GoodsClass,
                                     code, found);
    fps1->setId(row, col, known ? found.fitemid : QString());
    fps1->setCode(row, col, known ? found.fnumber : QString());
    const std::pair<int, QString> derived[] = {
        {roles.itemName, found.fname}, {roles.model, found.fmodel}, {roles.unit, found.fUnit}};
    for (const auto& [target, value] : derived)
        if (target != 0)
            fps1->setText(row, target, known ? value : QString());
}

void frmMainBill::updateTotals()
{
    const int last = fps1->lastDataRow();
    for (const BillColumn& column : std::as_const(m_layout.columns)) {
        if (!column.isSum)
            continue;
        double total = 0;
        for (int row = 1; row <= last; ++row)
            total += fps1->number(row, column.col);
        fps2->setNumber(1, column.col, total);
    }
}

BillData frmMainBill::gatherBill() const
{
    BillData bill;
    for (int i = 1; i < td.size(); ++i) {
        bill.lookupTexts << td[i]->text();
        bill.lookupIds << td[i]->property(kEntryProperty).toString().section(kEntrySep, 0, 0);
    }
    for (int i = 1; i < teB.size(); ++i)
        bill.fieldTexts << teB[i]->text();
    bill.date = thdate->date();
    bill.numberText = txtBillNo->text();
    bill.red = m_state.gRedBill == 1;
    const int itemCode = m_layout.roles.itemCode;
    const int lastCol = m_layout.gridColumnCount() - 4;
    for (int row = 1; row <= fps1->lastDataRow(); ++row) {
        if (itemCode == 0 || fps1->text(row, itemCode).trimmed().isEmpty())
            continue;
        BillLine line;
        line.gridRow = row;
        line.entryId = fps1->id(row, 0).toInt();
        for (int col = 1; col <= lastCol; ++col)
            line.cells.insert(col, LineCell{fps1->text(row, col), fps1->id(row, col), fps1->number(row, col)});
        bill.lines << line;
    }
    return bill;
}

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
    m_saveSucceeded = false;
    fps1->setFocus();
    if (!fps1->setActiveCell(1, m_layout.roles.itemName))
        return;
    if ((m_state.BillMode == 0 || m_state.BillMode == 1) && !checkRequiredCells())
        return;
    stb1->setPanelText(1, QStringLiteral("正在保存单据信息，请稍候..."));
    bool saved = false;
    {
        ui::BusyCursor busy;
        if (m_state.BillMode == 0 && (saved = saveNewBill()))
            ui::prompts().message(QStringLiteral("数据保存成功！"), m_state.msgTitle, ui::Icon::Information);
        else if (m_state.BillMode == 1 && (saved = saveChangedBill()))
            ui::prompts().message(QStringLiteral("数据修改成功！"), m_state.msgTitle, ui::Icon::Information);
    }
    if (saved) {
        m_saveSucceeded = true;
        m_isChanged = false;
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
    for (int i = 0; i < bill.lines.size(); ++i)
        fps1->setId(bill.lines.at(i).gridRow, 0, QString::number(result.entryIds.at(i)));
    return true;
}

void frmMainBill::clearBill()
{
    fps1->clear(1, 0, fps1->rowCount() - 1, fps1->columnCount() - 1);
    fps2->clear(1, 1, 1, fps2->columnCount() - 1);
    for (int i = 1; i < td.size(); ++i) {
        td[i]->setText(QString());
        td[i]->setProperty(kEntryProperty, QString());
    }
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->clear();
    ImgRed->hide();
    ImgCheck->hide();
    txtChecker->clear();
}

void frmMainBill::newBill()
{
    clearBill();
    m_state.BillMode = 0;
    m_state.gRedBill = 0;
    m_state.gBillId = 0;
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(true);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(true);
    initNewBill();
}

void frmMainBill::loadBill()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        if (const std::optional<StoredBill> bill = BillReader::read(*scope, m_layout, m_state.gBillView, m_state.gBillId))
            showBill(*bill);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
    }
}

void frmMainBill::showBill(const StoredBill& bill)
{
    m_state.gLoadingBill = 1;
    clearBill();
    const BillData& data = bill.data;
    thdate->setDate(data.date);
    txtBillNo->setText(data.numberText);
    m_state.gBillSerial = bill.serial;
    m_state.gRedBill = data.red ? 1 : 0;
    ImgRed->setVisible(data.red);
    ImgCheck->setVisible(bill.checked);
    txtBiller->setText(bill.operatorName);
    txtChecker->setText(bill.checkerName);
    for (int i = 1; i < td.size(); ++i) {
        td[i]->setText(data.lookupTexts.value(i - 1));
        td[i]->setProperty(kEntryProperty,
                           QStringList{data.lookupIds.value(i - 1), QString(), data.lookupTexts.value(i - 1)}.join(kEntrySep));
    }
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->setText(data.fieldTexts.value(i - 1));
    if (fps1->rowCount() <= data.lines.size())
        fps1->setRowCount(int(data.lines.size()) + kStartRows);
    for (const BillLine& line : data.lines) {
        fps1->setId(line.gridRow, 0, QString::number(line.entryId));
        for (auto it = line.cells.cbegin(); it != line.cells.cend(); ++it)
            fps1->setCell(line.gridRow, it.key(), ui::CellData{it->text, QString(), it->id});
        fps1->setRowHeight(line.gridRow, rowHeight);
    }
    updateTotals();
    setFieldsEnabled(!bill.checked && m_state.BillMode != 3);
    m_state.gLoadingBill = 0;
    m_isChanged = false;
}
