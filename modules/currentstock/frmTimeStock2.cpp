/*
 * Browses the current stock in one grid, narrowed by a category tree, three find boxes and a
 * warehouse choice. Each of them ends in cFind, which picks a condition, queries, fills the grid
 * and then remembers what it was asked for. A tree node and the find boxes replace each other's
 * condition, while the warehouse controls rerun the remembered one. The constructor builds the
 * widgets first, then the width and print helpers that work on the grid, and only then loads the
 * tree and runs the first query.
 */
#include "modules/currentstock/frmTimeStock2.h"

#include "basedata/clsBaseItem.h"
#include "common/listwindow/ListPrinter.h"
#include "common/listwindow/ListWindowParts.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/stockbooks/WarehouseStock.h"
#include "modules/currentstock/TimeStockModule.h"
#include "modules/currentstock/TimeStockQuery.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Equal to nodeKey(0), so a category whose parent id is 0 finds the root by the ordinary parent
// lookup, and choosing the root gives category id 0, which sets no category condition.
const QString RootKey = QStringLiteral("D0");

QString nodeKey(qint64 id)
{
    return QLatin1Char('D') + QString::number(id);
}

} // namespace

frmTimeStock2::frmTimeStock2(QWidget* parent)
    : QDialog(parent), m_picker(std::make_unique<clsBaseItem>())
{
    setObjectName(QStringLiteral("frmTimeStock2"));
    setWindowTitle(QStringLiteral("即时库存"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The layout has to be set by now, because buildMenus hangs its bar on layout(). The menu
    // actions use m_printer, which is created further down, so they must read it when triggered
    // and not while the menu is built.
    buildMenus();
    layout->addWidget(buildTopRow());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 0, 4, 0);
    tv1 = new ui::KeyedTree(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setFixedWidth(220);
    vsf1 = new ui::FlexGrid(this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    listwindow::applyListLook(*vsf1);
    TimeStockGrid::prepare(*vsf1, TimeStockGrid::Layout::PerItem, timestock::gridOptions());
    body->addWidget(tv1);
    body->addWidget(vsf1, 1);
    layout->addLayout(body, 1);
    stb1 = new ui::StatusPanels(this);
    stb1->setPanelCount(2);
    layout->addWidget(stb1);

    connect(tv1, &ui::KeyedTree::currentKeyChanged, this, &frmTimeStock2::nodeChanged);
    connect(chkType, &QCheckBox::toggled, tv1, &QWidget::setVisible);
    m_widths = std::make_unique<listwindow::SavedWidths>(QLatin1String(WidthKey), *vsf1);
    m_printer = std::make_unique<ListPrinter>(*vsf1, timestock::ReportId, this);
    m_printer->setTitle(QStringLiteral("即时库存"));
    m_printer->setStatusBar(stb1, 1);

    getListInfo();
    cFind({}, 0);
    resize(1100, 700);
    setWindowState(Qt::WindowMaximized);
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the full types.
frmTimeStock2::~frmTimeStock2() = default;

QWidget* frmTimeStock2::buildTopRow()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 6, 6, 0);
    chkType = new QCheckBox(QStringLiteral("显示货品分类"), row);
    chkType->setChecked(true);
    h->addWidget(chkType);
    chkWarehouse = new QCheckBox(QStringLiteral("按仓库显示"), row);
    chkWarehouse->setObjectName(QStringLiteral("chkWarehouse"));
    // Without allKinds() both warehouse controls stay hidden in their initial state, unchecked and
    // on the 0 entry, so cFind lists per item.
    chkWarehouse->setVisible(session().allKinds());
    h->addWidget(chkWarehouse);
    connect(chkWarehouse, &QCheckBox::toggled, this, [this] { cFind(m_condition, m_categoryId); });
    cboWarehouse = new QComboBox(row);
    cboWarehouse->setObjectName(QStringLiteral("cboWarehouse"));
    cboWarehouse->addItem(QStringLiteral("全部仓库"), 0);
    cboWarehouse->setVisible(session().allKinds());
    if (session().allKinds())
        addWarehouses();
    h->addWidget(cboWarehouse);
    // Connected after the entries are in: the first addItem moves the index from -1 to 0, and a
    // signal then would run cFind before the grid, status bar and printer exist.
    connect(cboWarehouse, &QComboBox::currentIndexChanged, this, [this] { cFind(m_condition, m_categoryId); });
    const char* labels[] = {"货品代码：", "货品名称：", "规格型号："};
    for (int i = 0; i < int(txt.size()); ++i) {
        h->addSpacing(8);
        h->addWidget(new QLabel(QString::fromUtf8(labels[i]), row));
        txt[i] = new QLineEdit(row);
        txt[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        txt[i]->installEventFilter(this);
        h->addWidget(txt[i]);
        // Boxes 0 and 1 get a picker button. The model box has none, and getBasicInfoB returns at
        // once when F7 is pressed there.
        if (i < int(ImgSeek.size())) {
            ImgSeek[i] = new QToolButton(row);
            ImgSeek[i]->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            ImgSeek[i]->setFocusPolicy(Qt::NoFocus);
            ImgSeek[i]->setToolTip(QStringLiteral("选择货品 (F7)"));
            connect(ImgSeek[i], &QToolButton::clicked, this, [this, i] {
                getBasicInfoB(i);
                txt[i]->setFocus();
            });
            h->addWidget(ImgSeek[i]);
        }
    }
    h->addSpacing(8);
    cmdFind = new QPushButton(QStringLiteral("查询(&Q)"), row);
    cmdClear = new QPushButton(QStringLiteral("清空条件"), row);
    cmdPreview = new QPushButton(QStringLiteral("打印预览"), row);
    cmdCLose = new QPushButton(QStringLiteral("关闭(&C)"), row);
    for (QPushButton* button : {cmdFind, cmdClear, cmdPreview, cmdCLose}) {
        button->setAutoDefault(false);
        h->addWidget(button);
    }
    h->addStretch();
    connect(cmdFind, &QPushButton::clicked, this, &frmTimeStock2::cmdFind_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmTimeStock2::cmdClear_Click);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { m_printer->preview(); });
    connect(cmdCLose, &QPushButton::clicked, this, &QDialog::reject);
    ui::DialogKeys::install(this, cmdFind);
    return row;
}

void frmTimeStock2::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    auto add = [this, file](const char* name, const char* caption, auto slot, const QKeySequence& key = {}) {
        QAction* action = file->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
    };
    add("MenuPreview", "打印预览", [this] { m_printer->preview(); });
    add("MenuPrint", "打印", [this] { m_printer->print(); });
    add("MenuUserDesign", "打印模板设计", [this] { m_printer->design(); });
    file->addSeparator();
    add("MenuExit", "关闭", [this] { reject(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void frmTimeStock2::getListInfo()
{
    tv1->clearNodes();
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    tv1->addNode(QString(), RootKey, QStringLiteral("货品分类"), folder);
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        // Shallower categories come first, so a parent is already in the tree when its children
        // look for it; a child read before its parent would end up under the root.
        const db::Recordset rs = scope->query(QStringLiteral(
            "SELECT fitemid, fname, fparentid FROM tblItem WHERE fisdetail = 0 AND fitemclassid = 3 "
            "ORDER BY fdepth, fNBNumber"));
        for (const QVariantList& r : rs.rows()) {
            // A category whose parent is missing hangs under the root rather than being lost.
            const QString parent = nodeKey(r.at(2).toLongLong());
            const QString key = nodeKey(r.at(0).toLongLong());
            tv1->addNode(tv1->contains(parent) ? parent : RootKey, key, r.at(1).toString(), folder);
            tv1->ensureKeyVisible(key);
        }
    } catch (const std::exception& e) {
        timestock::showQueryError(e);
    }
    tv1->selectKey(RootKey);
}

void frmTimeStock2::addWarehouses()
{
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        for (const auto& [id, name] : WarehouseStock::warehouses(*scope))
            cboWarehouse->addItem(name, id);
    } catch (const std::exception& e) {
        timestock::showQueryError(e);
    }
}

bool frmTimeStock2::cFind(const SqlWhere& condition, qint64 categoryId)
{
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        // A category outranks the condition: with categoryId 12 the passed condition is not used,
        // with 0 it alone decides. The local copy matters, as the warehouse clause below must not
        // get into the remembered condition.
        SqlWhere where = categoryId != 0 ? TimeStockQuery::categoryCondition(*scope, categoryId) : condition;
        const qint64 warehouse = cboWarehouse->currentData().toLongLong();
        if (warehouse != 0)
            where.append(QStringLiteral(" AND fstockid = ?"), {warehouse});
        // A chosen warehouse forces the per-warehouse query even with 按仓库显示 unchecked: warehouse 3
        // gives perItem false, and only 全部仓库 (0) with the box unchecked gives one row per goods
        // item.
        const bool perItem = !chkWarehouse->isChecked() && warehouse == 0;
        const QList<TimeStockRow> rows =
            perItem ? TimeStockQuery::perItem(*scope, where) : TimeStockQuery::perWarehouse(*scope, where);
        const TimeStockGrid::Layout layout = perItem ? TimeStockGrid::Layout::PerItem : TimeStockGrid::Layout::PerWarehouse;
        TimeStockGrid::show(*vsf1, layout, rows, timestock::gridOptions(perItem));
        m_printer->setReportId(timestock::reportId(layout));
        stb1->setPanelText(2, perItem ? QStringLiteral("共%1种%2").arg(rows.size()).arg(session().gItemAllName)
                                      : QStringLiteral("共%1行").arg(rows.size()));
        // Stored only once the grid shows the new rows, so after an error the pair still belongs
        // to the list on screen. The warehouse clause is left out, so a rerun after choosing
        // another warehouse adds the new one in place of the old, not on top of it.
        m_condition = condition;
        m_categoryId = categoryId;
        return true;
    } catch (const std::exception& e) {
        timestock::showQueryError(e);
        return false;
    }
}

void frmTimeStock2::nodeChanged(const QString& key)
{
    // Strips the leading D: "D12" becomes category 12, and the root's "D0" becomes 0, which lists
    // the goods of all categories. The empty condition drops whatever the find boxes had set.
    cFind({}, key.mid(1).toLongLong());
}

void frmTimeStock2::cmdFind_Click()
{
    ui::BusyCursor busy;
    // The 0 drops any category chosen in the tree, so the boxes search across all categories; the
    // warehouse choice still applies inside cFind.
    cFind(TimeStockQuery::findCondition(txt[0]->text(), txt[1]->text(), txt[2]->text()), 0);
}

void frmTimeStock2::cmdClear_Click()
{
    // Empties the boxes only; the list and its remembered condition stay until the next query.
    for (QLineEdit* box : txt)
        box->clear();
    txt[0]->setFocus();
}

void frmTimeStock2::getBasicInfoB(int box)
{
    if (box != 0 && box != 1)
        return;
    try {
        m_picker->ShowItems(3, QStringLiteral("fNumber"), QString(), session().connection, clsBaseItem::PickMode,
                            QLatin1String(clsBaseItem::CallerCode), 0, QString());
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), session().msgTitle, ui::Icon::Warning);
        return;
    }
    if (m_picker->ItemId.isEmpty())
        return;
    // Both boxes are filled whichever one asked, so a following query requires code and name to
    // match together.
    txt[0]->setText(m_picker->ItemNumber);
    txt[1]->setText(m_picker->ItemName);
}

bool frmTimeStock2::eventFilter(QObject* watched, QEvent* event)
{
    const int box = int(std::find(txt.begin(), txt.end(), watched) - txt.begin());
    if (box >= int(txt.size()))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Deferred to the next turn of the event loop, so that a mouse press that brought the
        // focus is handled first; it would otherwise clear the selection again.
        QTimer::singleShot(0, txt[box], &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F7) {
            getBasicInfoB(box);
            txt[box]->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTimeStock2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_widths->shown();
}

void frmTimeStock2::done(int result)
{
    // In QDialog accept, reject and the window's close button all come through done, so the widths
    // are handled here once, before the window closes.
    m_widths->closing();
    QDialog::done(result);
}
