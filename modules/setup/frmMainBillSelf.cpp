/*
 * Runs a designer dialog in which the head fields of a bill appear as movable boxes on a canvas
 * and its entry columns as a grid. Both are views of one layout held in m_layout: it is loaded
 * once at construction, edits in the boxes, the grid and the property sheets are written into it,
 * and saving hands it whole to the database. Box number i in txt stands for field i of the layout,
 * and grid column j + 1 for entry column j. If loading fails, the layout stays empty, and adding
 * and saving are blocked.
 */
#include "modules/setup/frmMainBillSelf.h"

#include "billframe/editor/BillHeadPanel.h"
#include "billframe/store/BillColumn.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/setup/ClassLists.h"
#include "modules/setup/DesignerCanvas.h"
#include "modules/setup/FieldBox.h"
#include "modules/setup/LayoutSave.h"
#include "modules/setup/MenuCommand.h"
#include "modules/setup/frmMainBillSelfA.h"
#include "modules/setup/frmMainBillSelfB.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The grid shows each column's heading, nine empty rows and the column letters.
constexpr int kLetterRow = 10;

double dpi()
{
    return ui::GridUnits::screenDpi();
}

// The layout keeps places and widths in twips, 1440 to the inch, while widgets use pixels. At 96
// dpi one pixel is 15 twips, so 1500 twips become 100 pixels.
int px(int twips)
{
    return ui::GridUnits::twipsToPixels(twips, dpi());
}

int twips(int pixels)
{
    return ui::GridUnits::pixelsToTwips(pixels, dpi());
}

void say(const QString& text, ui::Icon icon)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

} // namespace

frmMainBillSelf::frmMainBillSelf(const DesignerRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request)
{
    setObjectName(QStringLiteral("frmMainBillSelf"));
    setWindowTitle(QStringLiteral("单据自定义"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* bar = new QMenuBar(this);
    buildMenus(bar);
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Save"))
            MenuSave_Click();
        else if (key == QLatin1String("Exit"))
            MenuExit_Click();
    });

    // Created without a parent because QScrollArea::setWidget takes ownership of it below. The
    // title and the field boxes are its children and go with it.
    canvas = new DesignerCanvas;
    lblTitle = new QLabel(canvas);
    QFont big = lblTitle->font();
    big.setPointSize(16);
    big.setBold(true);
    lblTitle->setFont(big);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(canvas);
    m_scroll->setBackgroundRole(QPalette::Mid);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setReadOnly(true);
    connect(fps1, &ui::SpreadGrid::doubleClicked, this, [this](int, int col) {
        fps1->setFocus();
        // Grid column 0 holds no entry column, so a double click there passes -1, which
        // openColumnSheet rejects.
        openColumnSheet(col - 1);
    });
    connect(fps1, &ui::SpreadGrid::columnResized, this, &frmMainBillSelf::columnResized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_scroll, 3);
    layout->addWidget(fps1, 2);
    resize(1100, 720);
    // Comes last because it uses the toolbar, canvas, title and grid created above.
    initDesigner();
}

void frmMainBillSelf::buildMenus(QMenuBar* bar)
{
    addCommand(bar->addMenu(QStringLiteral("文件(&F)")), QStringLiteral("关闭"), this, [this] { MenuExit_Click(); });
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    addCommand(edit, QStringLiteral("新增主表信息"), this, [this] { MenuAddMainInfo_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_A));
    addCommand(edit, QStringLiteral("新增分录信息"), this, [this] { MenuInsertBillEntry_Click(); });
    edit->addSeparator();
    addCommand(edit, QStringLiteral("当前列前移"), this, [this] { MenuColBack_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_P));
    addCommand(edit, QStringLiteral("当前列后移"), this, [this] { MenuColNext_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_L));
    edit->addSeparator();
    addCommand(edit, QStringLiteral("设置项目信息"), this, [this] { MenuSetupInfo_Click(); });
}

// The layout is read first, since boxes and columns are built from it. The title gets its final
// size before fitCanvas centres it.
void frmMainBillSelf::initDesigner()
{
    m_loaded = loadBillLayout();
    for (int i = 0; i < m_layout.fields.size(); ++i)
        addBox(i);
    showColumns();
    lblTitle->setText(m_request.billName + QStringLiteral("单据自定义"));
    lblTitle->adjustSize();
    fitCanvas();
    Toolbar1->byKey(QStringLiteral("Save"))->setEnabled(m_loaded);
}

bool frmMainBillSelf::loadBillLayout()
{
    // A thrown error discards whatever was loaded, so the designer never shows part of a layout.
    // With no database scope it returns false without a message of its own.
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        m_layout = loadDesignerLayout(*scope, m_request.kind);
        return true;
    } catch (const std::exception& e) {
        m_layout = DesignerLayout();
        say(QStringLiteral("读取单据格式失败，不能修改该单据的格式。\n") + QString::fromUtf8(e.what()), ui::Icon::Critical);
        return false;
    }
}

bool frmMainBillSelf::saveOffered() const
{
    return Toolbar1->byKey(QStringLiteral("Save"))->isEnabled();
}

FieldBox* frmMainBillSelf::addBox(int field)
{
    const DesignerField& f = m_layout.fields.at(field);
    auto* box = new FieldBox(field, canvas);
    box->setText(f.caption);
    // As high as the editors make the boxes of the head, so that the head is seen as they show it.
    box->setGeometry(px(f.left), px(f.top), px(f.width), BillHeadPanel::boxHeight());
    box->show();
    // Captures the field's index, not a reference, because adding a field may move the list's
    // elements in memory. Boxes are appended in field order, which keeps txt and m_layout.fields
    // aligned.
    connect(box, &QLineEdit::textEdited, this, [this, field](const QString& text) { m_layout.fields[field].caption = text; });
    connect(box, &FieldBox::geometryEdited, this, &frmMainBillSelf::takeBoxGeometry);
    connect(box, &FieldBox::doubleClicked, this, &frmMainBillSelf::openFieldSheet);
    txt << box;
    return box;
}

// Only a box the administrator moved or resized takes new twips, so untouched places stay exact.
void frmMainBillSelf::takeBoxGeometry(int field)
{
    DesignerField& f = m_layout.fields[field];
    const QRect r = txt.at(field)->geometry();
    f.left = twips(r.left());
    f.top = twips(r.top());
    f.width = twips(r.width());
    fitCanvas();
}

// Finds the lowest box edge in twips and fits the head to it, then sizes the canvas in pixels.
// headArea is read only after fitHead, so it reflects the new height. The canvas is at least as
// wide as the viewport, which is why a resize of the dialog calls this too.
void frmMainBillSelf::fitCanvas()
{
    int lowest = BillHeadPanel::Top;
    for (const FieldBox* box : std::as_const(txt))
        lowest = std::max(lowest, twips(box->geometry().bottom()));
    canvas->fitHead(lowest);
    QRect used = lblTitle->geometry() | canvas->headArea();
    for (const FieldBox* box : std::as_const(txt))
        used |= box->geometry();
    const int width = qMax(used.right() + 60, m_scroll->viewport()->width());
    canvas->resize(width, qMax(used.bottom() + 60, 160));
    lblTitle->move((canvas->headArea().width() - lblTitle->width()) / 2, 8);
}

void frmMainBillSelf::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitCanvas();
}

void frmMainBillSelf::showColumns()
{
    // Widths set here are the stored ones; only the administrator's dragging changes them.
    const QScopedValueRollback<bool> guard(m_showingColumns, true);
    fps1->setColumnCount(int(m_layout.columns.size()) + 1);
    fps1->setRowCount(kLetterRow + 1);
    const double zero = ui::GridUnits::zeroAdvance(fps1->font());
    for (int j = 0; j < m_layout.columns.size(); ++j) {
        fps1->setColumnWidth(j + 1, ui::GridUnits::pixelsToChars(px(m_layout.widths.at(j)), zero));
        showColumn(j);
    }
}

void frmMainBillSelf::showColumn(int column)
{
    const DesignerColumn& c = m_layout.columns.at(column);
    fps1->setText(0, column + 1, c.caption);
    fps1->setText(kLetterRow, column + 1, c.letter);
}

// Converts the dragged width from character units through pixels to twips. Grid column 3 updates
// widths[2]; column 0 is ignored.
void frmMainBillSelf::columnResized(int col)
{
    if (m_showingColumns || col < 1 || col > m_layout.widths.size())
        return;
    const double zero = ui::GridUnits::zeroAdvance(fps1->font());
    m_layout.widths[col - 1] = twips(ui::GridUnits::charsToPixels(fps1->columnWidth(col), zero));
}

void frmMainBillSelf::MenuAddMainInfo_Click()
{
    if (!m_loaded || !ui::prompts().ask(QStringLiteral("确定要新增主表信息吗?")))
        return;
    m_layout.addField(m_request.letter);
    // The new field is the last one, so its box takes the last index and txt stays in step.
    FieldBox* box = addBox(int(m_layout.fields.size()) - 1);
    fitCanvas();
    box->setFocus();
}

void frmMainBillSelf::MenuInsertBillEntry_Click()
{
    if (!m_loaded || !ui::prompts().ask(QStringLiteral("确定要新增分录信息吗?")))
        return;
    m_layout.addColumn(m_request.letter, BillColumn::DefaultWidthTwips);
    showColumns();
    fps1->setActiveCell(1, fps1->columnCount() - 1);
}

bool frmMainBillSelf::gridActive() const
{
    const QWidget* focus = QApplication::focusWidget();
    // Focus may sit on a child widget inside the grid, so descendants count as well.
    return focus && (focus == fps1 || fps1->isAncestorOf(focus));
}

// Swaps the active column with its neighbour and keeps it active, so repeated commands carry it
// along. With column 3 active and step -1, layout columns 2 and 1 change places and column 2
// becomes active. At either end the target is out of range and nothing happens.
void frmMainBillSelf::moveColumn(int step)
{
    if (!gridActive())
        return;
    const int a = fps1->activeCol();
    const int b = a + step;
    if (a < 1 || b < 1 || b > m_layout.columns.size())
        return;
    m_layout.swapColumns(a - 1, b - 1);
    showColumn(a - 1);
    showColumn(b - 1);
    fps1->setActiveCell(fps1->activeRow(), b);
}

void frmMainBillSelf::MenuColBack_Click()
{
    moveColumn(-1);
}

void frmMainBillSelf::MenuColNext_Click()
{
    moveColumn(1);
}

// Focus decides what is opened: a field box opens its field sheet, the grid its active column's
// sheet, and anything else does nothing.
void frmMainBillSelf::MenuSetupInfo_Click()
{
    if (auto* box = qobject_cast<FieldBox*>(QApplication::focusWidget()); box && txt.contains(box))
        openFieldSheet(box->field());
    else if (gridActive())
        openColumnSheet(fps1->activeCol() - 1);
}

// Read anew each time a sheet opens. An empty result means the sheet must not be shown.
std::optional<ClassLists> frmMainBillSelf::readClassLists()
{
    try {
        mdlMain::DbScope scope;
        if (scope)
            return ClassLists::read(*scope);
    } catch (const std::exception& e) {
        say(QStringLiteral("读取基础资料类别失败。\n") + QString::fromUtf8(e.what()), ui::Icon::Critical);
    }
    return std::nullopt;
}

void frmMainBillSelf::openFieldSheet(int field)
{
    if (field < 0 || field >= m_layout.fields.size())
        return;
    const std::optional<ClassLists> lists = readClassLists();
    if (!lists)
        return;
    frmMainBillSelfA sheet(m_layout.fields[field], *lists, this);
    ui::prompts().exec(sheet);
    // The sheet works on the layout's field, so the box is refreshed from it however the sheet was
    // closed. setText does not emit textEdited, so the caption is not written back.
    txt.at(field)->setText(m_layout.fields.at(field).caption);
}

void frmMainBillSelf::openColumnSheet(int column)
{
    if (column < 0 || column >= m_layout.columns.size())
        return;
    const std::optional<ClassLists> lists = readClassLists();
    if (!lists)
        return;
    frmMainBillSelfB sheet(m_layout, column, *lists, this);
    // The written signal lets the grid redraw a column while the sheet is still open.
    connect(&sheet, &frmMainBillSelfB::written, this, &frmMainBillSelf::showColumn);
    ui::prompts().exec(sheet);
}

// Checks captions before touching the database and puts the focus on the first empty one. Returns
// true only when the save finished without an exception.
bool frmMainBillSelf::insert()
{
    if (const int empty = firstFieldWithoutCaption(m_layout); empty >= 0) {
        say(QStringLiteral("项目名称不能为空!"), ui::Icon::Warning);
        txt.at(empty)->setFocus();
        return false;
    }
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        saveDesignerLayout(*scope, {m_request.kind, m_request.letter, &m_layout});
        return true;
    } catch (const std::exception& e) {
        say(QStringLiteral("单据格式保存失败，账套没有任何改动。\n") + QString::fromUtf8(e.what()), ui::Icon::Critical);
        return false;
    }
}

void frmMainBillSelf::MenuSave_Click()
{
    // The Save button's enabled state is the gate for saving. A failed insert leaves it enabled,
    // so the user can correct the layout and try again.
    if (!saveOffered() || !insert())
        return;
    say(QStringLiteral("数据保存成功!"), ui::Icon::Information);
    Toolbar1->byKey(QStringLiteral("Save"))->setEnabled(false);
}
