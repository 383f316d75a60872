/*
 * Runs the editor window of one bill. It builds the widgets, reads the bill's layout, makes the
 * head boxes and grid columns from it, then sets itself up for the opening's mode. Saving gathers
 * the screen into a BillData, checks it, writes it and copies the stored number and ids back to
 * the screen; loading goes the other way, through showBill and showBillState. m_mode and m_billId
 * decide whether a save inserts or updates, m_isChanged whether leaving asks first, and m_filling
 * and m_loading mark changes the program makes itself.
 */
#include "billframe/editor/frmMainBill.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "billframe/editor/BillBrowsing.h"
#include "billframe/editor/CreditLimitCheck.h"
#include "billframe/store/BillChecks.h"
#include "billframe/store/BillData.h"
#include "billframe/editor/BillHeadPanel.h"
#include "billframe/BillModuleState.h"
#include "billframe/editor/BillGrids.h"
#include "billframe/editor/EditorNumbering.h"
#include "billframe/editor/MessageIcon.h"
#include "billframe/store/BillReader.h"
#include "billframe/store/BillSaver.h"
#include "billframe/editor/EditorOptions.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/CountLines.h"
#include "billframe/editor/SaleLinePrices.h"
#include "billframe/editor/ScanNotice.h"
#include "billframe/editor/SaveRefusal.h"
#include "billframe/editor/frmTip.h"
#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/EnterMovesFocus.h"
#include "platform/ui/grid/GridLink.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "platform/db/TextBounds.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <utility>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kStartRows = 30;
const char* const kDescriptorProperty = "descriptor";
// Tool bar positions count from 1. The navigation buttons stand at 11 to 15, inside the range up
// to kLastCommandButton that a bill opened for viewing hides.
constexpr int kNavigationFirst = 11;
constexpr int kNavigationLast = 15;
constexpr int kLastCommandButton = 24;
// Used both to place the date box and to find its turn in the tab order, so moving the box here
// moves its turn too.
const QRect kDatePlace(5520, 1260, 1425, 0);   // twips

// Whether a head field comes before the date box in reading order: on a line above it, or on
// its line and left of it. Boxes whose tops differ by less than a box's height share a line.
bool comesBeforeDate(const HeaderField& field)
{
    // In twips, like the fields' places. With the date at 1260, tops from 961 to 1559 count as the
    // date's line and are told apart by their left edge; a top of 960 is above it and 1560 below.
    constexpr int lineHeight = 300;
    if (std::abs(field.top - kDatePlace.top()) >= lineHeight)
        return field.top < kDatePlace.top();
    return field.left < kDatePlace.left();
}

QFont fontOf(const QString& family, double points, bool bold = false, bool underline = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace

// The mode, the bill id and the list of bills must be in their members before Form_Load runs,
// since the whole set-up branches on them.
frmMainBill::frmMainBill(BillModuleState& state, EditorOpening opening, QWidget* parent)
    : QDialog(parent), m_state(state), m_mode(opening.mode), m_billId(opening.billId),
      m_billIds(std::move(opening.billIds)), m_fromJournal(opening.fromJournal)
{
    setObjectName(QStringLiteral("frmMainBill"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    Form_Load();
}

frmMainBill::~frmMainBill() = default;

// The frame comes first: setupBillForm writes into the title, the head panel and the grids that
// buildFrame creates.
void frmMainBill::Form_Load()
{
    buildFrame();
    setupBillForm();
}

void frmMainBill::buildFrame()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menus hold some of the tool bar's buttons: the tool bar comes first.
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    buildToolbar();
    auto* bar = new QMenuBar(this);
    buildMenus(bar);
    layout->setMenuBar(bar);
    layout->addWidget(Toolbar1);

    m_head = new BillHeadPanel(this);
    lblTitle = new QLabel(m_head);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(fontOf(QStringLiteral("宋体"), 18, true));
    txtBillNo = new QLineEdit(m_head);
    txtBillNo->setObjectName(QStringLiteral("txtBillNo"));
    txtBillNo->setMaxLength(db::TextBounds::kChars);
    // The number starts read-only. initNewBill and showBillState open it where the settings let
    // numbers be typed.
    setBillNoEditable(false);
    thdate = new ui::DatePicker(m_head);
    thdate->setObjectName(QStringLiteral("thdate"));
    ImgCheck = new QLabel(QStringLiteral("已审核"), m_head);
    ImgCheck->setObjectName(QStringLiteral("ImgCheck"));
    ImgCheck->setStyleSheet(QStringLiteral("color: rgb(255,0,0); border: 2px solid rgb(255,0,0); padding: 2px;"));
    ImgCheck->hide();
    ImgRed = new QLabel(m_state.profile.redCaption(), m_head);
    ImgRed->setObjectName(QStringLiteral("ImgRed"));
    ImgRed->setFont(fontOf(QStringLiteral("宋体"), 15, true, true));
    ImgRed->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    ImgRed->hide();
    layout->addWidget(m_head);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps2 = new ui::SpreadGrid(this);
    fps2->setObjectName(QStringLiteral("fps2"));
    // The totals grid has a fixed height, 39 pixels on a 96 dpi screen (585 / 1440 * 96), while
    // fps1 takes the height left over.
    fps2->setFixedHeight(ui::GridUnits::twipsToPixels(585, ui::GridUnits::screenDpi()));
    m_scanNotice = new ScanNotice(this);
    // Placed before fps1, so the notice appears right above the lines; a hidden widget takes no
    // room in the layout.
    layout->addWidget(m_scanNotice);
    layout->addWidget(fps1, 1);
    layout->addWidget(fps2);

    auto* people = new QHBoxLayout;
    people->setContentsMargins(8, 4, 8, 4);
    txtChecker = new QLineEdit(this);
    txtChecker->setObjectName(QStringLiteral("txtChecker"));
    txtChecker->setReadOnly(true);
    // Focus by click only keeps this read-only box out of the Tab order while its text can still
    // be selected and copied.
    txtChecker->setFocusPolicy(Qt::ClickFocus);
    txtBiller = new QLineEdit(this);
    txtBiller->setObjectName(QStringLiteral("txtBiller"));
    txtBiller->setReadOnly(true);
    txtBiller->setFocusPolicy(Qt::ClickFocus);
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

    // dateChanged also fires when the program sets the date, so code that does so must hold
    // m_filling or m_loading, or the bill is renumbered and marked as changed.
    connect(thdate, &QDateEdit::dateChanged, this, &frmMainBill::thdate_Change);
    // The date box has no signal for gaining the focus; eventFilter watches for it instead.
    thdate->installEventFilter(this);
    cmbEntry = new ui::ListPopup(this);
    cmbEntry->setObjectName(QStringLiteral("cmbEntry"));
    cmbEntry->hide();
    connect(cmbEntry, &ui::ListPopup::chosen, this, &frmMainBill::cmbEntry_ItemChosen);
    connectGrid();
    resize(1000, 680);
}

void frmMainBill::setupBillForm()
{
    // setCaptionFor builds the window title from this label, so the text has to be set before
    // runModeSetup.
    lblTitle->setText(m_state.gBillName);
    m_baseItem = std::make_unique<clsBaseItem>();
    m_otherBase = std::make_unique<clsOtherBase>();
    buildBillForm();
    QFont cellFont = fps1->font();
    cellFont.setPointSize(10);
    fps1->setFont(cellFont);
    fps2->setFont(cellFont);   // widths are in characters: both grids must measure alike
    // The link exists only if the grid columns were built, which buildBillForm skips when it gets
    // no database connection.
    if (m_link)
        m_link->sync();
    rowHeight = 10.5;
    btnView = 7;
    btnInsertRow = 19;
    btnDeleteRow = 20;
    readOptions();
    fps1->setTipStyle(ui::TipStyle{250, fontOf(QStringLiteral("Arial"), 11), QColor(0, 0, 0x80), QColor(0xFF, 0xFF, 0)});
    fps1->setTipsEnabled(true);
    // Last, because the mode's set-up fills the head boxes and the lines and reads the options
    // prepared above.
    runModeSetup();
}

void frmMainBill::buildBillForm()
{
    // Without a connection no head fields or columns are made. The lists td and teB then stay
    // empty, and the loops over them, which start at 1, do nothing.
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        readLayout(*scope);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        // readLayout may have failed after filling m_layout, in the numbering part. The empty
        // layout drops any such half, and the form is still built, without the layout's fields.
        m_layout = BillLayout();
    }
    buildHeadFields();
    buildGridColumns();
}

// A new bill's numbering is read with the layout, in the one exchange the editor waits for.
void frmMainBill::readLayout(db::Connection& connection)
{
    const int kind = m_state.gBillKind;
    const bool numbering = m_mode == EditorOpening::New;
    QList<db::Connection::Statement> reads = BillLayout::statements(kind);
    // A new bill is dated today (dateToday).
    const QDate today = QDate::currentDate();
    // The numbering queries go after the layout's own, so the answers keep fixed places: 0 to 2
    // for the layout, 3 onwards for the numbering. A statement added to the layout's set would
    // shift both uses below.
    if (numbering)
        reads << billnumbering::numberingQueries(kind, today);
    const db::ShortWait moment(connection);
    QList<db::Recordset> answers = connection.queryAll(reads);
    m_layout = BillLayout::fromRows(answers[0], answers[1], answers[2]);
    // The date the queries were made for is handed on with their answers, so both rest on the same
    // day even if midnight passes during the read.
    if (numbering)
        m_openingNumbers = billnumbering::numberingFrom(answers.mid(3), today);
}

void frmMainBill::buildHeadFields()
{
    const QFont labelFont = fontOf(QStringLiteral("宋体"), 9);
    m_head->place(lblTitle, QRect(4920, 750, 0, 0));
    m_head->place(ImgCheck, QRect(6930, 780, 0, 0));
    m_head->place(ImgRed, QRect(7830, 870, 0, 0));
    auto* label4 = new QLabel(QStringLiteral("编 号："), m_head);
    auto* label3 = new QLabel(QStringLiteral("日 期："), m_head);
    // Places in the head are given in twips while Qt measures labels in pixels, hence the
    // conversion at the screen's dpi.
    const auto labelWidth = [](QLabel* l) { return ui::GridUnits::pixelsToTwips(l->sizeHint().width(), ui::GridUnits::screenDpi()); };
    // Every box of the head has one height, so that boxes on one line line up.
    m_boxHeight = BillHeadPanel::boxHeight();
    txtBillNo->setFixedHeight(m_boxHeight);
    thdate->setFixedHeight(m_boxHeight);
    // Centres a label on its box. For a box 300 twips high with its top at 720 and a label 180
    // high, the label's top is 720 + (300 - 180) / 2 = 780.
    const auto labelTop = [&](QLabel* l, int boxTop) {
        const int boxTwips = ui::GridUnits::pixelsToTwips(m_boxHeight, ui::GridUnits::screenDpi());
        return boxTop + (boxTwips - ui::GridUnits::pixelsToTwips(l->sizeHint().height(), ui::GridUnits::screenDpi())) / 2;
    };
    m_head->place(txtBillNo, QRect(9690, 720, 1515, 0), BillHeadPanel::Anchor::Right, true);
    // The label ends 50 twips left of the number box: one 600 wide starts at 9690 - 600 - 50 =
    // 9040.
    m_head->place(label4, QRect(9690 - labelWidth(label4) - 50, labelTop(label4, 720), labelWidth(label4), 0),
                  BillHeadPanel::Anchor::Right, true);
    m_head->place(thdate, kDatePlace, BillHeadPanel::Anchor::Scaled, true);
    m_head->place(label3, QRect(kDatePlace.left() - labelWidth(label3) - 50, labelTop(label3, kDatePlace.top()),
                                labelWidth(label3), 0),
                  BillHeadPanel::Anchor::Scaled, true);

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
    // Boxes are appended in the order of the list, yet setHeadTabOrder finds them as
    // td[field.index]. The layout must therefore give its lookup fields in index order starting
    // from 1; the same goes for the text fields and teB.
    for (const HeaderField& field : std::as_const(m_layout.lookupFields)) {
        auto* box = new ui::SearchCombo(m_head);
        box->setObjectName(QStringLiteral("td%1").arg(field.index));
        box->setFixedHeight(m_boxHeight);
        QLabel* label = makeLabel(field);
        m_head->placePair(label, box, field.left, field.top, field.width, 0);
        auto* lookup = new HeadLookup(box, field, m_state, *m_baseItem, *m_otherBase, this);
        // Typing marks the bill as changed at once. A change of entry goes through headChosen
        // instead, because the program's own filling may cause it too.
        connect(lookup, &HeadLookup::edited, this, [this] { m_isChanged = true; });
        connect(lookup, &HeadLookup::entryChanged, this, &frmMainBill::headChosen);
        // The View button works only while a lookup field has the focus, and the row commands are
        // off meanwhile because they act on the lines.
        connect(lookup, &HeadLookup::entered, this, [this] {
            setButtonEnabled(btnView, true);
            setRowCommandsEnabled(false);
        });
        connect(lookup, &HeadLookup::left, this, [this] { setButtonEnabled(btnView, false); });
        if (field.index == m_layout.warehouseField)
            connect(lookup, &HeadLookup::entryChanged, this, &frmMainBill::rebookCount);
        // m_lookups has no template element, so it counts from 0: m_lookups[0] belongs to td[1].
        m_lookups << lookup;
        // A field the layout hides still gets its box, so its value is loaded, gathered and saved
        // like the others.
        box->setVisible(field.visible);
        label->setVisible(field.visible);
        td << box;
        lblA << label;
    }
    for (const HeaderField& field : std::as_const(m_layout.textFields)) {
        auto* box = new QLineEdit(m_head);
        box->setObjectName(QStringLiteral("teB%1").arg(field.index));
        box->setMaxLength(db::TextBounds::kChars);
        box->setFixedHeight(m_boxHeight);
        QLabel* label = makeLabel(field);
        m_head->placePair(label, box, field.left, field.top, field.width, 20);
        // textEdited comes from the user's typing only, not from setText, so showing a stored bill
        // does not mark it as changed.
        connect(box, &QLineEdit::textEdited, this, [this] { m_isChanged = true; });
        box->setVisible(field.visible);
        label->setVisible(field.visible);
        teB << box;
        lblB << label;
    }
    m_head->lineUpColumns();
    m_head->fitHeight();
    setHeadTabOrder();
}

// Number, the head fields in the layout's tab order with the date among them where it stands
// on screen, then the lines: Tab and Enter go this way, forward as well as back, and
// read-only or disabled boxes are passed.
void frmMainBill::setHeadTabOrder()
{
    // The pairs point into m_layout's own lists and are used only within this method; the layout
    // must not change meanwhile.
    QList<std::pair<const HeaderField*, QWidget*>> fields;
    for (const HeaderField& field : std::as_const(m_layout.lookupFields))
        fields.append({&field, td[field.index]});
    for (const HeaderField& field : std::as_const(m_layout.textFields))
        fields.append({&field, teB[field.index]});
    // The stable sort leaves lookup fields before text fields where both have the same tab index,
    // in the order they were added above.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return a.first->tabIndex < b.first->tabIndex; });
    // The first field, in tab order, that does not come before the date on screen. With none, this
    // is the end and the date follows all the fields.
    const auto dateAt = std::find_if(fields.cbegin(), fields.cend(), [](const auto& f) { return !comesBeforeDate(*f.first); });
    QList<QWidget*> chain{txtBillNo};
    for (const auto& field : std::as_const(fields))
        chain << field.second;
    // The 1 stands for the number box at the head of the chain. If the third of four fields is the
    // first one after the date, the date goes in at 1 + 2 = 3: number, two fields, date, two
    // fields, lines.
    chain.insert(1 + (dateAt - fields.cbegin()), thdate);
    chain << fps1->view();
    // setTabOrder only links two widgets, so the chain is tied pair by pair from front to back;
    // going back follows the same links.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
    // Only the plain text boxes are handed over here, starting at 1 to leave out the hidden
    // template.
    QList<QWidget*> boxes{txtBillNo};
    for (int i = 1; i < teB.size(); ++i)
        boxes << teB[i];
    ui::EnterMovesFocus::install(this, boxes);
}

void frmMainBill::setBillNoEditable(bool editable)
{
    txtBillNo->setReadOnly(!editable);
    // A number that cannot be typed is passed by Tab, but a click still reaches it for copying.
    txtBillNo->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
}

// A new bill starts in the first head field after its number, or in the lines without one. The
// date counts where it comes first, so that Enter passes through it as through the head below.
void frmMainBill::focusFirstField()
{
    // The focus chain is a ring, so the walk ends at the latest when it is back at the number box.
    // It relies on setHeadTabOrder having run.
    for (QWidget* w = txtBillNo->nextInFocusChain(); w && w != txtBillNo; w = w->nextInFocusChain()) {
        if (w == fps1 || fps1->isAncestorOf(w))
            break;
        // isVisible is false for every child until the window is shown, so this may be called from
        // showEvent on but not while the form is being built. A widget with a focus proxy is
        // passed, since the focus would go elsewhere.
        if (m_head->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy()) {
            (thdate->isAncestorOf(w) ? thdate : w)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    fps1->setFocus(Qt::TabFocusReason);
}

void frmMainBill::buildGridColumns()
{
    m_link = BillGrids::build(*fps1, *fps2, m_layout, kStartRows,
                              [this](int role) { return m_state.profile.mayBeNegative(role); }, this);
    // m_salePrices stays null for bills without selling prices, and likewise m_countLines below
    // for bills not counted by shelf.
    if (m_state.profile.sellingPrices) {
        m_salePrices = std::make_unique<SaleLinePrices>(*fps1, m_layout, session().seesCost());
        m_salePrices->setUpEntry();
    }
    // What the program works out as the goods' cost is hidden, its totals with it, from whoever
    // may not see costs.
    if (!session().seesCost() && billkinds::of(m_state.gBillKind).costWorkedOut())
        for (ui::SpreadGrid* grid : {fps1, fps2})
            for (int col : {m_layout.roles.price, m_layout.roles.amount})
                if (col != 0)
                    grid->setColumnHidden(col, true);
    if (m_state.profile.countsByShelf)
        m_countLines = std::make_unique<CountLines>(*fps1, m_layout, session().allKinds());
}

void frmMainBill::readOptions()
{
    const EditorOptions o = EditorOptions::read(m_state.profile.editorSettingsKey());
    AfterSaveNew = o.AfterSaveNew;
    CopyHeader = o.CopyHeader;
    CopyEntry = o.CopyEntry;
    ItemNotice = o.ItemNotice;
    // AfterSaveNew at 0 ticks the item, and a save then opens a new bill; at 1 it is unticked and
    // MenuSave_Click keeps the saved bill in the window. The other three options also count 1 as
    // unticked.
    menu(QStringLiteral("MenuNewAfterSave"))->setChecked(AfterSaveNew == 0);
    menu(QStringLiteral("MenuBillHead"))->setChecked(CopyHeader != 1);
    menu(QStringLiteral("MenuBillEntry"))->setChecked(CopyEntry != 1);
    menu(QStringLiteral("MenuItemNotice"))->setChecked(ItemNotice != 1);
}

void frmMainBill::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
    // A saved bill opens in its lines, so that its head shows every entry by name, as it
    // showed when it was saved; a head field with the focus would show its code.
    if (!m_shown)
        m_mode == EditorOpening::New ? focusFirstField() : fps1->setFocus(Qt::OtherFocusReason);
    // Later shows leave the focus where it was; only the first one chooses a place for it.
    m_shown = true;
}

void frmMainBill::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes on losing activation as well, so only the window that has just become active
    // reads its settings again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmMainBill::Form_Activate()
{
    const QString kind = QString::number(m_state.gBillKind);
    // Settings are kept per bill kind: for kind 4 the keys are Print4 and Lock4. Without a stored
    // value, printing by default is on and no column is locked.
    const QString print = mdlMain::GetIniS(QStringLiteral("Print"), QStringLiteral("Print") + kind, QStringLiteral("1"));
    menu(QStringLiteral("MenuDefaultPrint"))->setChecked(print == QLatin1String("1"));
    lockCols = mdlMain::GetIniS(QStringLiteral("BillMainLockCols"), QStringLiteral("Lock") + kind, QStringLiteral("0"));
    bool whole = false;
    const int frozen = lockCols.toInt(&whole);
    // Only a whole number that leaves columns to scroll is used: with 12 columns, 1 to 10. Any
    // other text, or 0, changes nothing here. Both grids get the same number so that the totals
    // stay under their columns.
    if (whole && frozen > 0 && frozen < fps1->columnCount() - 1) {
        fps1->setFrozenColumns(frozen);
        fps2->setFrozenColumns(frozen);
    }
}

void frmMainBill::runModeSetup()
{
    switch (m_mode) {
    case EditorOpening::New: initNewBill(); break;
    case EditorOpening::Modify: initModifyBill(); break;
    case EditorOpening::Split: initSplitBill(); break;
    case EditorOpening::View: initViewBill(); break;
    default: break;
    }
}

void frmMainBill::setCaptionFor(const QString& prefix)
{
    setWindowTitle(prefix + lblTitle->text());
}

void frmMainBill::initNewBill()
{
    setNavigationVisible(false);
    dateToday();
    txtBiller->setText(m_state.gLoginUserName);
    setCaptionFor(QStringLiteral("新增"));
    // After dateToday has filled in the number, the user may replace it only where the setting
    // lets numbers be typed.
    setBillNoEditable(m_state.gIsUpdateBillNo == 1);
}

// A new bill is dated today and numbered for that date; setting the date here does not
// renumber.
void frmMainBill::dateToday()
{
    // Keeps thdate_Change from acting on the setDate below; it would mark an untouched new bill as
    // changed.
    m_filling = true;
    thdate->setDate(QDate::currentDate());
    m_filling = false;
    // What the opening read serves its first number only: a later one reads afresh.
    const std::optional<billnumbering::NumberingReads> read = std::exchange(m_openingNumbers, std::nullopt);
    // With the opening's reads at hand the number is worked out from them; a second new bill in
    // the same window finds them gone and goes through getBillNo.
    txtBillNo->setText(read ? billnumbering::newBillNo(m_state, *read, thdate->date(), m_serial)
                            : billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), 0, m_serial));
}

void frmMainBill::initModifyBill()
{
    // Set before loading, because showBillState replaces this caption when the bill turns out to
    // be checked.
    setCaptionFor(QStringLiteral("修改"));
    loadBill();
}

void frmMainBill::initSplitBill()
{
    setCaptionFor(QStringLiteral("拆分"));
    loadBill();
    // Runs after loadBill, which makes the navigation buttons visible again through showBillState.
    // Of positions 1 to 23 only the third stays.
    for (int position = 1; position <= 23; ++position)
        if (QAction* button = Toolbar1->at(position))
            button->setVisible(position == 3);
    menu(QStringLiteral("MenuEdit"))->setVisible(false);
}

void frmMainBill::initViewBill()
{
    // Only the caption is set here; showBillState hides the editing commands and disables the
    // fields once it sees the View mode.
    setCaptionFor(QStringLiteral("查看"));
    loadBill();
}

void frmMainBill::setFieldsEnabled(bool enabled)
{
    // Starts at 1 because element 0 is the hidden template.
    for (int i = 1; i < td.size(); ++i)
        td[i]->setEnabled(enabled);
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->setEnabled(enabled);
    fps1->setReadOnly(!enabled);
}

void frmMainBill::thdate_Change()
{
    if (m_filling || m_loading)
        return;
    m_isChanged = true;
    // A new bill asks for its number with 0, as dateToday does, and a stored one with 1. A bill
    // kept in the window after its first save is in Modify mode, so it passes 1 from then on.
    const int keepSerial = m_mode == EditorOpening::New ? 0 : 1;
    txtBillNo->setText(billnumbering::getBillNo(m_state, m_state.gBillKind, thdate->date(), keepSerial, m_serial));
    rebookCount();
}

// An entry chosen for a head field from a list or the picker changes the bill as typing does;
// the bill's own filling in does not.
void frmMainBill::headChosen()
{
    // Entries set by loading a bill or by the program's own filling arrive through the same
    // signal, so the flags tell them apart.
    if (!m_filling && !m_loading)
        m_isChanged = true;
}

void frmMainBill::thdate_GotFocus()
{
    setButtonEnabled(btnView, false);
    setRowCommandsEnabled(false);
}

bool frmMainBill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == thdate && event->type() == QEvent::FocusIn)
        thdate_GotFocus();
    // The event is only observed: passing it on lets the date box handle its focus as usual.
    return QDialog::eventFilter(watched, event);
}

BillData frmMainBill::gatherBill() const
{
    BillData bill;
    for (const HeadLookup* lookup : m_lookups) {
        bill.lookupTexts << lookup->box()->text();
        bill.lookupIds << lookup->entryId();
    }
    // fieldTexts counts from 0 and teB from 1, so teB[1] becomes fieldTexts[0]; showBill turns
    // this round with i - 1.
    for (int i = 1; i < teB.size(); ++i)
        bill.fieldTexts << teB[i]->text();
    bill.date = thdate->date();
    bill.numberText = txtBillNo->text();
    bill.red = m_red;
    const int itemCode = m_layout.roles.itemCode;
    const int lastCol = m_layout.gridColumnCount() - 4;
    for (int row = 1; row <= fps1->lastDataRow(); ++row) {
        // A row counts as a line only if it has an item code. Rows without one are skipped
        // wherever they stand, and a layout with no item code column yields no lines at all.
        if (itemCode == 0 || fps1->text(row, itemCode).trimmed().isEmpty())
            continue;
        BillLine line;
        // Skipped rows make a line's place in the list differ from its grid row: with rows 1 and 3
        // filled, lines[1] has gridRow 3. showSaved and messages about a cell need the real row.
        line.gridRow = row;
        // Column 0 carries the stored line's id. A row typed since has none, and toInt then gives
        // 0.
        line.entryId = fps1->id(row, 0).toInt();
        for (int col = 1; col <= lastCol; ++col)
            line.cells.insert(col, LineCell{fps1->text(row, col), fps1->id(row, col), fps1->number(row, col), fps1->code(row, col)});
        bill.lines << line;
    }
    return bill;
}

bool frmMainBill::refuse(const std::optional<BillRefusal>& refusal)
{
    // The result reads as "stop": true means there was a refusal, and the caller must not go on.
    if (!refusal)
        return false;
    // A refusal the operator chose (closing a warning window) needs no message.
    if (!refusal->text.isEmpty())
        ui::prompts().message(refusal->text, m_state.msgTitle, iconOf(refusal->kind));
    switch (refusal->focus) {
    // The index counts as td and teB do, from 1, so it fits the lists without conversion.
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
    // True means the save may go on. A profile that accepts empty quantities passes without the
    // bill being gathered.
    return !m_state.profile.refusesEmptyQuantity || !refuse(billchecks::requiredCells(m_layout, gatherBill()));
}

void frmMainBill::MenuSave_Click()
{
    // Cleared first, so that each early return below leaves askSaveChanges with a failed save and
    // the window stays open.
    m_saveSucceeded = false;
    // Taking the focus out of the head and moving the active cell comes before anything is
    // gathered. If the grid refuses the move, the save ends here.
    fps1->setFocus();
    if (!fps1->setActiveCell(1, m_layout.roles.itemName))
        return;
    // Checked before the status text and busy cursor appear. passesChecks tests the quantities
    // again later, so an empty quantity is reported ahead of a missing head field.
    if ((m_mode == EditorOpening::New || m_mode == EditorOpening::Modify) && !checkRequiredCells())
        return;
    stb1->setPanelText(1, QStringLiteral("正在保存单据信息，请稍候..."));
    bool saved = false;
    {
        ui::BusyCursor busy;
        if (m_mode == EditorOpening::New && (saved = saveNewBill()))
            ui::prompts().message(QStringLiteral("数据保存成功！"), m_state.msgTitle, ui::Icon::Information);
        else if (m_mode == EditorOpening::Modify && (saved = saveChangedBill()))
            ui::prompts().message(QStringLiteral("数据修改成功！"), m_state.msgTitle, ui::Icon::Information);
    }
    // The step that failed has told the operator why. m_isChanged is left as it was, so closing or
    // browsing still asks about the unsaved changes.
    if (!saved) {
        stb1->setPanelText(1, QStringLiteral("就绪：单据没有保存，仍留在窗口中。"));
        return;
    }
    m_saveSucceeded = true;
    m_isChanged = false;
    // Composed now, because newBill below gives the window another number.
    const QString savedBill = m_state.gBillName + QLatin1Char(' ') + txtBillNo->text();
    if (AfterSaveNew == 1) {
        // The next save must update the bill just stored, whose id showSaved put in m_billId, and
        // not insert it a second time.
        m_mode = EditorOpening::Modify;
        setCaptionFor(QStringLiteral("修改"));
        Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(false);
        Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(false);
        stb1->setPanelText(1, QStringLiteral("就绪：%1 已保存，仍在窗口中。").arg(savedBill));
        return;
    }
    newBill();
    m_savedAway = savedBill;
    stb1->setPanelText(1, QStringLiteral("就绪：%1 已保存；“保存后新增”已勾选，窗口中是一张新单据。").arg(savedBill));
}

bool frmMainBill::passesChecks(bool newBill, const BillData& bill)
{
    if (!mdlMain::isHaveRight(m_state.profile.right("01")))
        return false;
    if (refuse(billchecks::requiredHeader(m_layout, bill)))
        return false;
    // numberGiven is told whether the user types numbers in this set.
    const bool typed = m_state.gIsUpdateBillNo == 1;
    const auto quantities = [&] {
        return !m_state.profile.refusesEmptyQuantity || !refuse(billchecks::requiredCells(m_layout, bill));
    };
    // The checks stop at the first refusal, so the operator gets one message at a time. A new bill
    // is asked for its lines before its number, a stored one for its number first.
    if (newBill)
        return !refuse(billchecks::hasLines(bill)) && quantities() && !refuse(billchecks::numberGiven(bill, typed));
    return !refuse(billchecks::numberGiven(bill, typed)) && !refuse(billchecks::hasLines(bill)) && quantities();
}

bool frmMainBill::saveNewBill()
{
    // Gathered once, so that the checks, the credit limit and the write all see the same bill.
    const BillData bill = gatherBill();
    return passesChecks(true, bill) && creditAllows(bill, 0) && writeBill(bill, true);
}

bool frmMainBill::saveChangedBill()
{
    const BillData bill = gatherBill();
    // The credit check is given the bill's own id here, where a new bill passes 0.
    return passesChecks(false, bill) && creditAllows(bill, m_billId) && writeBill(bill, false);
}

bool frmMainBill::creditAllows(const BillData& bill, qint64 billId)
{
    // Bills that do not check the limit, and sessions without all kinds, pass here without a look
    // at the customer's credit.
    return !m_state.profile.checksCreditLimit || !session().allKinds()
           || creditlimitcheck::allowsSave(m_layout, bill, billId, m_state.msgTitle);
}

bool frmMainBill::writeBill(const BillData& bill, bool newBill)
{
    // Whatever stops the save stores nothing of it; the bill stays on screen as typed, to be
    // saved once what stopped it is mended. A save whose answer was lost is never made twice:
    // whether it is in the set is learned first.
    const QString set = session().stockFile();
    QString whyNot;
    mdlMain::DbScope scope(whyNot);
    if (!scope)
        return refuseSave(SaveRefusal::notOpened(set, whyNot));
    if (m_unsettled) {
        // A copy, because learnOutcome empties m_unsettled while it still reads and fills the
        // result it was given.
        SaveResult lost = *m_unsettled;
        const WriteOutcome::Found found = learnOutcome(*scope, lost);
        // Stored means the earlier save went through after all: it is shown as saved and nothing
        // is written again. An unknown outcome ends this attempt too. Only a save known not to be
        // stored lets the code go on to write.
        if (found != WriteOutcome::Found::NotStored)
            return found == WriteOutcome::Found::Stored && showSaved(bill, lost, newBill);
    }
    SaveContext context;
    context.kind = m_state.gBillKind;
    context.userId = m_state.gLoginUserId.toLongLong();
    context.year = m_state.gCurrentYear;
    context.period = m_state.gCurrentPeriod;
    context.typedNumbers = m_state.gIsUpdateBillNo == 1;
    context.reuseFreed = m_state.gIsAddDelNumber == 1;
    context.stockSign = m_state.profile.stockSign();
    context.defaultStock = session().gDefaultStockId;
    context.check = m_state.profile.saveCheck;
    context.checksShortagesOnly = m_state.profile.saveCheckOnShortagesOnly;
    context.forbidsNegativeStock = m_state.gYXFKC == 1;
    // A return lowers what the customer owes: no limit stands in its way.
    if (const double sale = context.kind == 4 ? creditlimitcheck::saleAmount(m_layout, bill) : 0; sale > 0) {
        // Only kind 4 with an amount above zero gets here: a sale of 500 sets creditSale to 500,
        // while a return of -500 leaves both fields as they were created.
        context.creditCustomer = creditlimitcheck::customerOf(m_layout, bill);
        context.creditSale = sale;
    }
    SaveResult result;
    try {
        BillSaver saver(*scope, m_layout);
        // The write is handed over as a function of the context, so confirmed runs it with the
        // context it chooses, not necessarily the one filled in above.
        result = BillSaver::confirmed(
            [&](const SaveContext& c) { return newBill ? saver.insertBill(bill, c) : saver.updateBill(m_billId, bill, c); },
            context);
    } catch (const db::DbError& e) {
        // Database errors are caught apart from the rest because their kind decides what the
        // operator is told to do next.
        return refuseSave(SaveRefusal::failed(set, e));
    } catch (const std::exception& e) {
        return refuseSave(SaveRefusal::failed(QString::fromUtf8(e.what())));
    }
    if (result.unsettled) {
        // The answer was lost, so the bill may or may not be stored. learnOutcome finds out, or
        // keeps the result in m_unsettled for the next save to settle.
        const WriteOutcome::Found found = learnOutcome(*scope, result);
        // Settled since: what the program knows is that nothing was saved.
        if (found == WriteOutcome::Found::NotStored)
            return refuseSave(SaveRefusal::failed(set, db::DbError(db::DbError::Kind::Disconnected, 0, result.unsettled->why)));
        return found == WriteOutcome::Found::Stored && showSaved(bill, result, newBill);
    }
    // Showing the shortages does not end the save by itself; whether it failed is decided by
    // result.refusal below.
    if (!result.shortages.isEmpty())
        frmTip::refuse(m_state, result.shortages, QStringLiteral("保存"));
    if (refuse(result.refusal))
        return false;
    return showSaved(bill, result, newBill);
}

bool frmMainBill::showSaved(const BillData& bill, const SaveResult& result, bool newBill)
{
    db::Connection& connection = mdlMain::conn();
    // Together with the bill id, this key lets offerSaveAgain recognise the very save this window
    // shows.
    m_savedKey = connection.writeKey();
    db::SavedBill saved{m_savedKey, m_state.gBillName, result.billNo, bill.date, result.billId};
    saved.changed = !newBill;
    connection.rememberSaved(saved);
    // From here on the window stands for the stored bill, and a later save in Modify mode updates
    // this id.
    m_billId = result.billId;
    m_serial = result.serial;
    // The number stored is shown, which need not be the one the screen had when the save began.
    txtBillNo->setText(result.billNo);
    // The ids come in the order of bill.lines, and gridRow leads each to its row: lines from rows
    // 1 and 3 with ids 51 and 52 put 51 in row 1 and 52 in row 3. Without them the next save would
    // send these lines with id 0, as new ones.
    for (int i = 0; i < bill.lines.size() && i < result.entryIds.size(); ++i)
        fps1->setId(bill.lines.at(i).gridRow, 0, QString::number(result.entryIds.at(i)));
    // Saved, though the server did not confirm in time that it keeps it safe.
    if (const QString caution = connection.takeCommitCaution(); !caution.isEmpty())
        ui::prompts().message(caution, m_state.msgTitle, ui::Icon::Warning);
    return true;
}

void frmMainBill::offerSaveAgain(const db::SavedBill& lost)
{
    // Both must match. Loading another bill clears m_savedKey and a later save replaces it, so a
    // loss is offered only to the window still holding that save.
    if (m_billId != lost.billId || m_savedKey != lost.key)
        return;
    // A lost change saves the bill again as changed; a lost new bill, as a new bill.
    const QString what = lost.changed ? QStringLiteral("重新保存为此单据的修改") : QStringLiteral("作为新单据重新保存");
    if (!ui::prompts().ask(QStringLiteral("%1 %2 仍在此窗口中。要把窗口中的内容%3吗？").arg(lost.kindName, lost.number, what)))
        return;
    // A lost new bill no longer has an id in the set, so the window goes back to the state before
    // its first save and MenuSave_Click inserts it. A lost change keeps its id and is saved under
    // it.
    if (!lost.changed) {
        m_mode = EditorOpening::New;
        m_billId = 0;
        m_serial.clear();
    }
    // Once cleared, the same loss no longer matches this window and is not offered twice.
    m_savedKey.clear();
    MenuSave_Click();
}

bool frmMainBill::refuseSave(const QString& text)
{
    // Always gives false, so that a failing save can tell the reason and return in one statement.
    ui::prompts().message(text, m_state.msgTitle, ui::Icon::Critical);
    return false;
}

WriteOutcome::Found frmMainBill::learnOutcome(db::Connection& connection, SaveResult& lost)
{
    const QString what = QStringLiteral("保存");
    // The caller must pass a result whose unsettled part is set: its key is what the outcome is
    // looked up by.
    WriteOutcome::Found found = WriteOutcome::learn(this, connection, lost.unsettled->key, what);
    // Dropped now and put back below only if the outcome is still unknown, so a settled save is
    // not looked up again.
    m_unsettled.reset();
    try {
        // A new bill's key kept alone: the save's answer was a refusal or a question, and
        // nothing of the bill is stored.
        if (found == WriteOutcome::Found::Stored && !BillSaver::findSaved(connection, lost.unsettled->key, lost))
            found = WriteOutcome::Found::NotStored;
    } catch (const db::DbError&) {
        // Saved all the same; the editor learns its id when the bill is opened again.
    }
    // Keeping the result makes the next attempt in writeBill settle this save before it writes
    // anything.
    if (found == WriteOutcome::Found::Unknown) {
        m_unsettled = lost;
        refuseSave(WriteOutcome::unknownText(what, connection));
    }
    return found;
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
    // Row 0, the header, stays; column 0 is included because an id left there would tie a newly
    // typed line to an old stored one.
    fps1->clear(1, 0, fps1->rowCount() - 1, fps1->columnCount() - 1);
    fps2->clear(1, 1, 1, fps2->columnCount() - 1);
}

bool frmMainBill::loadBill()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    // Whatever happens, the editor works out prices again once the bill is on screen.
    const QScopedValueRollback<bool> loading(m_loading, true);
    std::optional<StoredBill> bill;
    try {
        bill = BillReader::read(*scope, m_layout, m_state.gBillView, m_billId, m_state.profile.loadKeepsSigns);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return false;
    }
    // Nothing was found under this id. The tool bar is hidden so that its commands cannot be used
    // on a window without a bill.
    if (!bill) {
        ui::prompts().message(QStringLiteral("数据读取错误!"), m_state.msgTitle, ui::Icon::Critical);
        Toolbar1->hide();
        return false;
    }
    // The contents come first: showBillState reads m_red, which showBill sets, and works out
    // totals from the filled lines.
    showBill(*bill);
    showBillState(*bill);
    return true;
}

void frmMainBill::showBill(const StoredBill& bill)
{
    const BillData& data = bill.data;
    m_savedKey.clear();
    txtBillNo->setText(data.numberText);
    // The lookup lists count from 0, like m_lookups. value() gives an empty entry where a list is
    // shorter, so a missing entry clears its box.
    for (int i = 0; i < m_lookups.size(); ++i)
        m_lookups[i]->setEntry(data.lookupIds.value(i), data.lookupNumbers.value(i), data.lookupTexts.value(i));
    for (int i = 1; i < teB.size(); ++i)
        teB[i]->setText(data.fieldTexts.value(i - 1));
    txtBiller->setText(bill.operatorName);
    txtChecker->setText(bill.checkerName);
    // m_loading is set here, so this does not renumber the bill and overwrite the number shown a
    // few lines above.
    thdate->setDate(data.date);
    m_serial = bill.serial;
    m_red = data.red;
    emptyLines();
    const int needed = int(data.lines.size()) + 3;   // three empty rows under the last line
    // Row numbers start at 0 with the header. With 31 rows and 40 lines, needed is 43, so rows 31
    // to 43 are added and the count becomes 44. The grid only grows: a shorter bill leaves more
    // empty rows.
    for (int row = fps1->rowCount(); row <= needed; ++row) {
        fps1->setRowCount(row + 1);
        fps1->setRowHeight(row, rowHeight);
    }
    for (const BillLine& line : data.lines) {
        // gatherBill reads the id back from column 0, which is how a changed line is matched to
        // its stored one.
        fps1->setId(line.gridRow, 0, QString::number(line.entryId));
        for (auto it = line.cells.cbegin(); it != line.cells.cend(); ++it)
            fps1->setCell(line.gridRow, it.key(), ui::CellData{it->text, it->code, it->id});
    }
}

void frmMainBill::showBillState(const StoredBill& bill)
{
    // This enables all the navigation buttons; showBrowsePosition must follow to switch off those
    // that lead nowhere.
    setNavigationVisible(true);
    m_billIndex = billbrowsing::indexOf(m_billIds, m_billId, m_billIndex);
    showBrowsePosition();
    // Status 0 is a bill not yet checked. Any other status shows the checked mark and locks the
    // fields and row commands.
    const bool open = bill.status == 0;
    // A checked bill cannot be changed here: the title says it is only looked at.
    if (m_mode == EditorOpening::Modify)
        setCaptionFor(open ? QStringLiteral("修改") : QStringLiteral("查看"));
    setRowCommandsEnabled(open);
    setFieldsEnabled(open);
    ImgCheck->setVisible(!open);
    setDirection(m_red);
    Toolbar1->byKey(QStringLiteral("Red"))->setEnabled(false);
    Toolbar1->byKey(QStringLiteral("Blue"))->setEnabled(false);
    if (m_state.gIsUpdateBillNo == 1 && bill.status == 0)
        setBillNoEditable(true);
    // Comes after the steps above because it overrides them: the navigation buttons just shown are
    // hidden again, and the fields are disabled even for an open bill.
    if (m_mode == EditorOpening::View) {
        menu(QStringLiteral("MenuEdit"))->setVisible(false);
        for (int position = 1; position <= kLastCommandButton; ++position)
            Toolbar1->at(position)->setVisible(false);
        setFieldsEnabled(false);
    }
    setSumCell(fps1->activeRow(), fps1->activeCol());
    showSellingPrices();
    showBookQuantities();
    // Cleared only after the steps above have filled and adjusted the form, so a bill just loaded
    // counts as unchanged.
    m_isChanged = false;
    // An unsettled save belongs to what the window held before; kept, it would be taken for a save
    // of this bill.
    m_unsettled.reset();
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
    const billbrowsing::Buttons b = billbrowsing::enabledAt(m_billIndex, int(m_billIds.size()));
    Toolbar1->byKey(QStringLiteral("First"))->setEnabled(b.first);
    Toolbar1->byKey(QStringLiteral("Back"))->setEnabled(b.previous);
    Toolbar1->byKey(QStringLiteral("Next"))->setEnabled(b.next);
    Toolbar1->byKey(QStringLiteral("End"))->setEnabled(b.last);
}

void frmMainBill::browse(int step)
{
    // A new bill never browses: the save must act on the bill the mode says.
    if (m_mode == EditorOpening::New)
        return;
    const int count = int(m_billIds.size());
    const int index = billbrowsing::stepTo(billbrowsing::Step(step), m_billIndex, count);
    // The target is tested before the question, so a step that leads nowhere does not ask about
    // saving.
    if (index < 0 || index >= count || !askSaveChanges())
        return;
    m_billIndex = index;
    // Set only after askSaveChanges, because a save made there must still go to the bill being
    // left.
    m_billId = m_billIds.at(index).trimmed().toLongLong();
    loadBill();
}

void frmMainBill::MenuFirst_Click() { browse(int(billbrowsing::Step::First)); }
void frmMainBill::MenuPre_Click() { browse(int(billbrowsing::Step::Previous)); }
void frmMainBill::MenuNext_Click() { browse(int(billbrowsing::Step::Next)); }
void frmMainBill::MenuLast_Click() { browse(int(billbrowsing::Step::Last)); }

bool frmMainBill::askSaveChanges()
{
    // True means the caller may leave the bill: nothing changed, the changes were saved, or the
    // user gave them up. Cancelling, or a save that failed, keeps the window as it is.
    if (!m_isChanged)
        return true;
    switch (ui::prompts().message(QStringLiteral("单据已经改变，是否保存？"), m_state.msgTitle, ui::Icon::None,
                                  ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        MenuSave_Click();
        // MenuSave_Click returns nothing; m_saveSucceeded carries its result.
        return m_saveSucceeded;
    case ui::Answer::No:
        return true;
    default:
        return false;
    }
}

// ---- closing ---------------------------------------------------------------------------

void frmMainBill::done(int result)
{
    // QDialog brings accept, reject, Esc and the window's close button through done, so this one
    // test covers them all.
    if (Form_Unload())
        QDialog::done(result);
}

bool frmMainBill::Form_Unload()
{
    m_cellAccepted = true;
    if (!askSaveChanges())
        return false;
    // Settings are written and the journal refreshed only once it is certain that the window
    // closes.
    writeSettings();
    refreshJournal();
    return true;
}

void frmMainBill::writeSettings()
{
    const QString kind = QString::number(m_state.gBillKind);
    mdlMain::SetIniS(QStringLiteral("Print"), QStringLiteral("Print") + kind,
                     menu(QStringLiteral("MenuDefaultPrint"))->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Written back as the text that was read, in the same section and key that Form_Activate uses.
    mdlMain::SetIniS(QStringLiteral("BillMainLockCols"), QStringLiteral("Lock") + kind, lockCols);
    // The values are given by position, so their order must follow the members of EditorOptions.
    EditorOptions{AfterSaveNew, CopyHeader, CopyEntry, ItemNotice}.write(m_state.profile.editorSettingsKey());
}

void frmMainBill::refreshJournal()
{
    // The journal is refreshed whether or not anything was saved, but only for a window opened
    // from it, not in View mode, and if a callback was set.
    if (m_fromJournal && m_mode != EditorOpening::View && m_journalRefresh)
        m_journalRefresh();
}
