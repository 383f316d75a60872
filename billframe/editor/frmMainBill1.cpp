/*
 * Shows one stored bill in a modal window where nothing can be edited. The constructor builds the
 * fixed frame first, then finds the bill's kind, reads that kind's layout, creates the head fields
 * and grid columns from it, and finally fills them with the stored bill. Layout and widget lists
 * are shared state: the loading step relies on the order in which the head boxes were created. All
 * reading happens during construction, and its outcome decides whether the window is ever run.
 */
#include "billframe/editor/frmMainBill1.h"

#include "billframe/editor/BillGrids.h"
#include "billframe/editor/BillHeadPanel.h"
#include "billframe/store/BillReader.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// The smallest number of rows the grid is laid out for, so a short bill still shows empty rows
// below its lines.
constexpr int kDesignRows = 10;
// The ftrantype value whose lines are shown with the sign of their stored fqty.
constexpr int kStockCount = 5;

void showError(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Critical);
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

} // namespace

// Returns true once the viewer has been shown and closed, and false when no window was run. The
// edition is applied after construction because it acts on a head panel that must already exist.
bool frmMainBill1::showBill(qint64 billId, QWidget* parent, Edition edition)
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    frmMainBill1 viewer(*db, billId, parent);
    if (!viewer.isLoaded())
        return false;
    viewer.setEdition(edition);
    ui::prompts().exec(viewer);
    return true;
}

// Builds the frame and loads the bill in one go. A failure does not throw for a database error: it
// leaves m_loaded false, which the caller must check before running the dialog.
frmMainBill1::frmMainBill1(db::Connection& connection, qint64 billId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMainBill1"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* menuBar = new QMenuBar(this);
    QAction* exit = menuBar->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    exit->setObjectName(QStringLiteral("MenuExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Exit"))
            reject();
    });

    m_head = new BillHeadPanel(this);
    lblTitle = new QLabel(m_head);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("宋体"), 18);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    txtBillNo = readOnlyBox(m_head, "txtBillNo");
    thdate = new ui::DatePicker(m_head);
    thdate->setObjectName(QStringLiteral("thdate"));
    thdate->setReadOnly(true);
    ImgCheck = new QLabel(QStringLiteral("已审核"), m_head);
    ImgCheck->setObjectName(QStringLiteral("ImgCheck"));
    ImgCheck->setStyleSheet(QStringLiteral("color: rgb(255,0,0); border: 2px solid rgb(255,0,0); padding: 2px;"));
    // Both marks stay hidden until loadBill knows the bill's status and direction.
    ImgCheck->hide();
    ImgRed = new QLabel(QStringLiteral("红字"), m_head);
    ImgRed->setObjectName(QStringLiteral("ImgRed"));
    ImgRed->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-size: 15pt; font-weight: bold;"));
    ImgRed->hide();
    m_head->place(ImgCheck, QRect(6960, 810, 0, 0));
    m_head->place(ImgRed, QRect(7620, 780, 0, 0));
    auto* Label4 = new QLabel(QStringLiteral("编 号："), m_head);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto* Label3 = new QLabel(QStringLiteral("日 期："), m_head);
    Label3->setObjectName(QStringLiteral("Label3"));
    m_head->placePair(Label4, txtBillNo, 9150, 750, 2085, 0, BillHeadPanel::Anchor::Right,
                      BillHeadPanel::Lead::Field);
    m_head->placePair(Label3, thdate, 4950, 1290, 2025, 0, BillHeadPanel::Anchor::Scaled,
                      BillHeadPanel::Lead::Field);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps2 = new ui::SpreadGrid(this);
    fps2->setObjectName(QStringLiteral("fps2"));
    fps2->setFixedHeight(40);

    txtChecker = readOnlyBox(this, "txtChecker");
    txtBiller = readOnlyBox(this, "txtBiller");
    auto* signatures = new QHBoxLayout;
    signatures->addWidget(new QLabel(QStringLiteral("审核："), this));
    signatures->addWidget(txtChecker);
    signatures->addSpacing(40);
    signatures->addWidget(new QLabel(QStringLiteral("制单："), this));
    signatures->addWidget(txtBiller);
    signatures->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_head);
    // Only the line grid has a stretch factor, so it takes the spare height while the totals grid
    // keeps its fixed 40 pixels.
    layout->addWidget(fps1, 1);
    layout->addWidget(fps2);
    layout->addLayout(signatures);
    resize(1000, 640);

    try {
        // The order matters: loadBill needs the view name, layout and boxes that buildBillForm
        // sets up, and the && skips it when that step fails.
        m_loaded = buildBillForm(connection, billId) && loadBill(connection, billId);
    } catch (const db::DbError& e) {
        showError(QStringLiteral("读取单据失败。\n") + e.message());
        m_loaded = false;
    }
    if (m_loaded)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMainBill1::setEdition(Edition edition)
{
    m_head->setLabelsBesideFields(edition == Edition::Report);
}

// Goes from the bill id to its kind, and from the kind to its view, title and layout. It appends
// to td and teB through buildHead, so it must run once per dialog.
bool frmMainBill1::buildBillForm(db::Connection& connection, qint64 billId)
{
    const QVariant kind = connection.scalar(QStringLiteral("SELECT ftrantype FROM icstockbill WHERE finterid = ?"), {billId});
    if (!kind.isValid()) {
        showError(QStringLiteral("找不到要查看的单据(内码 %1)，它可能已被删除。").arg(billId));
        return false;
    }
    m_kind = kind.toInt();
    m_view = connection.scalar(QStringLiteral("SELECT fView FROM tblFindInfo WHERE ftypeid = ?"), {m_kind}).toString();
    // A kind with no row in tblFindInfo gives an empty name and is refused here, as is a name that
    // the database does not have, before loadBill reads from it.
    if (m_view.isEmpty() || !connection.tableExists(m_view)) {
        showError(QStringLiteral("单据类型 %1 没有可用的单据视图，无法查看该单据。").arg(m_kind));
        return false;
    }
    const QString name = connection.scalar(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE ftypeid = ?"), {m_kind}).toString();
    lblTitle->setText(name);
    m_head->place(lblTitle, QRect(4950, 780, 0, 0));   // sized to its text, so placed once it has it
    setWindowTitle(name + QStringLiteral("查看"));
    // Must come before the head, the grids and the reader, which all work from m_layout.
    m_layout = BillLayout::read(connection, m_kind);
    buildHead();
    BillGrids::build(*fps1, *fps2, m_layout, kDesignRows, [](int) { return true; }, this);
    return true;
}

// Creates a label and a box for every lookup and text field, invisible ones included, so that
// positions in td and teB keep matching the positions of the values loadBill puts in.
void frmMainBill1::buildHead()
{
    QFont labelFont(QStringLiteral("宋体"), 9);
    auto label = [&](const HeaderField& field, const char* name) {
        auto* l = new QLabel(field.caption, m_head);
        l->setObjectName(QLatin1String(name) + QString::number(field.index));
        l->setFont(labelFont);
        l->setVisible(field.visible);
        return l;
    };
    for (const HeaderField& field : std::as_const(m_layout.lookupFields)) {
        auto* box = new QComboBox(m_head);
        box->setObjectName(QStringLiteral("td%1").arg(field.index));
        box->setEnabled(false);
        m_head->placePair(label(field, "lblA"), box, field.left, field.top, field.width, 0);
        box->setVisible(field.visible);
        td << box;
    }
    for (const HeaderField& field : std::as_const(m_layout.textFields)) {
        QLineEdit* box = readOnlyBox(m_head, "teB");
        // Replaces the shared name given by readOnlyBox with one that carries the field's index,
        // such as teB3.
        box->setObjectName(QStringLiteral("teB%1").arg(field.index));
        m_head->placePair(label(field, "lblB"), box, field.left, field.top, field.width, 20);
        box->setVisible(field.visible);
        teB << box;
    }
    m_head->lineUpColumns();
}

// Puts the stored bill into widgets that buildBillForm has already created. Returns false when the
// reader finds nothing to show.
bool frmMainBill1::loadBill(db::Connection& connection, qint64 billId)
{
    const std::optional<StoredBill> bill = BillReader::read(connection, m_layout, m_view, billId);
    if (!bill) {
        showError(QStringLiteral("数据读取错误!\n该单据没有分录，无法显示。"));
        Toolbar1->hide();
        return false;
    }
    const BillData& data = bill->data;
    txtBillNo->setText(data.numberText);
    thdate->setDate(data.date);
    txtBiller->setText(bill->operatorName);
    txtChecker->setText(bill->checkerName);
    for (int i = 0; i < td.size(); ++i) {
        // The first item added to an empty combo box becomes the current one, so the disabled box
        // shows this text without a selection being made.
        td[i]->addItem(data.lookupTexts.value(i));
        // The tooltip joins id, number and text, as in 12&**&A01&**&Name.
        td[i]->setToolTip(QStringList{data.lookupIds.value(i), data.lookupNumbers.value(i), data.lookupTexts.value(i)}
                              .join(QStringLiteral("&**&")));
    }
    for (int i = 0; i < teB.size(); ++i)
        teB[i]->setText(data.fieldTexts.value(i));

    // Stock-count lines carry their own sign (a loss is negative) and are shown with it.
    QHash<int, double> signedQty;
    // For other kinds the hash stays empty, so every lookup below gives 0 and no line counts as
    // negative.
    if (m_kind == kStockCount) {
        const db::Recordset stored = connection.query(QStringLiteral("SELECT fentryid, fqty FROM icstockbillentry WHERE finterid = ?"), {billId});
        for (const QVariantList& r : stored.rows())
            signedQty.insert(r.at(0).toInt(), r.at(1).toDouble());
    }
    const int lines = int(data.lines.size());
    // Three lines give max(10, 5) + 1 = 11 rows; nine lines give max(10, 11) + 1 = 12. Lines are
    // written from row 1.
    fps1->setRowCount(std::max(kDesignRows, lines + 2) + 1);
    for (int i = 0; i < lines; ++i) {
        const BillLine& line = data.lines.at(i);
        const int row = i + 1;
        fps1->setId(row, 0, QString::number(line.entryId));
        const bool negative = signedQty.value(line.entryId) < 0;
        for (auto it = line.cells.cbegin(); it != line.cells.cend(); ++it) {
            LineCell cell = it.value();
            const int role = m_layout.columns.value(it.key()).role;
            // With a stored fqty of -3 and a cell value of 3, the text becomes "-3". Fifteen
            // significant digits keep binary rounding noise out of the text.
            if (negative && (role == ColumnRoles::Quantity || role == ColumnRoles::Amount || role == ColumnRoles::Role10))
                cell.text = QString::number(-cell.value, 'g', 15);
            fps1->setCell(row, it.key(), ui::CellData{cell.text, cell.code, cell.id});
        }
    }
    fps1->setReadOnly(true);
    fps1->setTextColor(data.red ? QColor(255, 0, 0) : QColor(Qt::black));
    ImgCheck->setVisible(bill->status == 1);
    ImgRed->setVisible(data.red);
    // Runs after the cells are filled, since the totals are worked out with the line grid.
    setSumCell();
    return true;
}

void frmMainBill1::setSumCell()
{
    BillGrids::updateTotals(*fps1, *fps2, m_layout);
}
