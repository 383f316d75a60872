/*
 * Edits the organisation data and options of an account set in two tabs, one of text fields and
 * one a sheet of fixed cells. The constructor builds both and calls loadParams, which fills them
 * from StockParams. OK goes through cmdXPOK_Click, which checks the input and calls saveParams;
 * that collects the window into a new StockParams with fromWindow and stores it. The sheet holds
 * only text, so options travel as "1" or "0" and the default warehouse as its name, which
 * m_warehouses turns back into an id.
 */
#include "app/admin/frmStockInfo.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/DialogButtons.h"
#include "basedata/ItemStore.h"
#include "basedata/frmItemEdit.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/input/TabKeys.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The stock alert option is read from the settings file under this section and key, and written
// back there, not taken from the loaded StockParams.
const QString kSection = QStringLiteral("Kodumo");
const QString kAlertKey = QStringLiteral("IsNoticeAA");

// Value cells of the parameter sheet (row, column).
struct Cell { int row; int col; };
// These positions tie three places together: the formats in buildSheet, the filling in loadParams
// and the reading in fromWindow. A value stands right of its caption, so kDefaultStock at row 3,
// column 4 has its caption at row 3, column 3. Moving a cell means moving its caption too.
constexpr Cell kQtyDecimals{1, 2};
constexpr Cell kPriceDecimals{2, 2};
constexpr Cell kSetName{3, 2};
constexpr Cell kUpdateBillNo{4, 2};
constexpr Cell kPurchasePrice{5, 2};
constexpr Cell kAlertRow{6, 2};
constexpr Cell kReuseNumbers{7, 2};
constexpr Cell kAllowNegative{8, 2};
constexpr Cell kInboundPrice{9, 2};
constexpr Cell kGoodsWord{1, 4};
constexpr Cell kShowAlert{2, 4};
constexpr Cell kDefaultStock{3, 4};
constexpr Cell kAllKinds{10, 2};
constexpr Cell kCreditRefusesLabel{4, 3};
constexpr Cell kCreditRefuses{4, 4};

// Writes the text form that fromWindow reads back; there, anything other than "1" counts as off.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmStockInfo::frmStockInfo(QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_sheet(new ui::SpreadGrid(this))
{
    setObjectName(QStringLiteral("frmStockInfo"));
    setWindowTitle(QStringLiteral("账套信息设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    auto* orgPage = new QWidget(m_tabs);
    auto* form = new QFormLayout(orgPage);
    const QStringList labels{QStringLiteral("单位名称："), QStringLiteral("地址："), QStringLiteral("联系电话："),
                             QStringLiteral("联系人："), QStringLiteral("邮政编码："), QStringLiteral("电子邮件：")};
    // The order of the labels is the order of StockParams::org: loadParams and fromWindow use the
    // same index for both.
    for (int i = 0; i < 6; ++i) {
        m_txt[i] = new QLineEdit(orgPage);
        m_txt[i]->setMinimumWidth(360);
        form->addRow(labels.at(i), m_txt[i]);
    }
    m_tabs->addTab(orgPage, QStringLiteral("账套基本信息"));
    buildSheet();
    m_tabs->addTab(m_sheet, QStringLiteral("账套参数设置"));

    DialogButtons buttons(this);
    m_ok = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    QPushButton* close = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("关闭(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons.row());
    resize(640, 420);
    connect(m_ok, &QPushButton::clicked, this, &frmStockInfo::cmdXPOK_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ui::DialogKeys::install(this, m_ok);
    ui::TabKeys::install(m_tabs);

    // A dialog that could not be filled completely must not write its gaps back.
    m_ok->setEnabled(loadParams());
}

void frmStockInfo::buildSheet()
{
    m_sheet->setObjectName(QStringLiteral("fps1"));
    m_sheet->setColumnCount(5);
    // Row 0 is the header row, hidden below; the parameters take rows 1 to 10.
    m_sheet->setRowCount(11);
    m_sheet->setHeaderVisible(false);
    m_sheet->setRowHeaderVisible(false);
    m_sheet->setColumnWidth(1, 16);
    m_sheet->setColumnWidth(2, 16);
    m_sheet->setColumnWidth(3, 16);
    m_sheet->setColumnWidth(4, 12);
    // Columns 1 and 3 hold the captions, which must not be typed over.
    m_sheet->setColumnLocked(1, true);
    m_sheet->setColumnLocked(3, true);
    m_sheet->setArrowsSkipLocked(true);
    const struct { Cell label; const char* text; } labels[] = {
        {{1, 1}, "数量小数位"}, {{2, 1}, "单价小数位"}, {{3, 1}, "账套名称"}, {{4, 1}, "单据编号可以修改"},
        {{5, 1}, "入库单取采购价"}, {{6, 1}, "启动显示库存预警"}, {{7, 1}, "自动填加断号"}, {{8, 1}, "允许负库存"},
        {{9, 1}, "出库单取入库价"}, {{10, 1}, "启用多仓库与全部单据"}, {{1, 3}, "材料名称"}, {{2, 3}, "显示库存预警"},
        {{3, 3}, "默认仓库"},
    };
    for (const auto& l : labels)
        m_sheet->setText(l.label.row, l.label.col, QString::fromUtf8(l.text));
    m_sheet->fitColumnsToContents({2, 4});   // the captions show whole in any font
    // Column 4 has values only in rows 1 to 3, so the rest is locked. loadParams unlocks row 4
    // again when the credit option is offered.
    for (int row = 4; row <= 10; ++row)
        m_sheet->setCellLocked(row, 4, true);
    const ui::CellFormat decimals = ui::CellFormat::number(0, 0, 6);
    m_sheet->setCellFormat(kQtyDecimals.row, kQtyDecimals.col, decimals);
    m_sheet->setCellFormat(kPriceDecimals.row, kPriceDecimals.col, decimals);
    for (Cell c : {kUpdateBillNo, kPurchasePrice, kAlertRow, kReuseNumbers, kInboundPrice, kShowAlert, kAllKinds})
        m_sheet->setCellFormat(c.row, c.col, ui::CellFormat::check(QStringLiteral("是/否")));
    // Kept apart from the loop above because its check box carries a different text.
    m_sheet->setCellFormat(kAllowNegative.row, kAllowNegative.col, ui::CellFormat::check(QStringLiteral("允许")));
    m_sheet->setText(kGoodsWord.row, kGoodsWord.col, QStringLiteral("货品"));
    for (int row = 1; row <= 10; ++row)
        m_sheet->setRowBackground(row, QColor(244, 244, 217));
}

bool frmStockInfo::loadParams()
{
    // Filled completely before the window is touched, so a failed read changes no field and
    // returns false, which keeps OK disabled when the constructor calls.
    StockParams p;
    if (!onAccountSet(QStringLiteral("读取账套参数失败。"), [&](db::Connection& c) { p = StockParams::load(c); }))
        return false;
    // A long name shows from its start, not scrolled to its end.
    for (int i = 0; i < 6; ++i) {
        m_txt[i]->setText(p.org[i]);
        m_txt[i]->setCursorPosition(0);
    }
    const auto put = [this](Cell c, const QString& text) { m_sheet->setText(c.row, c.col, text); };
    put(kQtyDecimals, QString::number(p.qtyDecimals));
    put(kPriceDecimals, QString::number(p.priceDecimals));
    put(kSetName, p.accountSetName);
    put(kUpdateBillNo, flag(p.updateBillNo));
    put(kPurchasePrice, flag(p.purchasePrice));
    put(kAlertRow, flag(p.alertRow));
    put(kReuseNumbers, flag(p.reuseNumbers));
    put(kAllowNegative, flag(p.allowNegative));
    put(kInboundPrice, flag(p.inboundPrice));
    put(kGoodsWord, p.goodsWord);
    // A settings file without this key counts as on.
    put(kShowAlert, mdlMain::GetIniS(kSection, kAlertKey, QStringLiteral("1")));
    // There is no separate stored switch: a default warehouse other than 0 means the option is on.
    // An id of 3 shows "1", an id of 0 shows "0".
    put(kAllKinds, flag(p.defaultStock != 0));
    takeWarehouses(p.warehouses, p.defaultStock);
    // Credit limits are kept only with all kinds.
    if (p.defaultStock != 0) {
        // Caption, check box and unlocking are added only here, so with the option off the cell
        // stays empty and locked, and fromWindow reads it as off.
        m_sheet->setText(kCreditRefusesLabel.row, kCreditRefusesLabel.col, QStringLiteral("超出信用额度禁止销售"));
        m_sheet->setCellFormat(kCreditRefuses.row, kCreditRefuses.col, ui::CellFormat::check(QStringLiteral("是/否")));
        m_sheet->setCellLocked(kCreditRefuses.row, kCreditRefuses.col, false);
        put(kCreditRefuses, flag(p.creditRefuses));
        m_sheet->fitColumnsToContents({2, 4});
    }
    // Remembers the word as loaded, because save needs the previous word beside the new one.
    m_oldWord = p.goodsWord;
    return true;
}

void frmStockInfo::takeWarehouses(const QList<QPair<qint64, QString>>& warehouses, qint64 chosen)
{
    // Kept for chosenWarehouse, since the cell holds only the name. An id that is not in the list,
    // such as 0, leaves the text of the cell as it was.
    m_warehouses = warehouses;
    QStringList names;
    for (const auto& warehouse : m_warehouses) {
        names << warehouse.second;
        if (warehouse.first == chosen)
            m_sheet->setText(kDefaultStock.row, kDefaultStock.col, warehouse.second);
    }
    m_sheet->setCellFormat(kDefaultStock.row, kDefaultStock.col, ui::CellFormat::list(names));
}

bool frmStockInfo::offerFirstWarehouse()
{
    if (ui::prompts().message(QStringLiteral("账套中还没有仓库，启用多仓库与全部单据需要一个默认仓库。\n现在增加第一个仓库吗？"),
                              session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return false;
    qint64 added = 0;
    // The editor runs inside the callback because its store works on this connection. added keeps
    // 0 when the item class cannot be loaded or the editor is cancelled, and the function then
    // returns false.
    onAccountSet(QStringLiteral("增加仓库失败。"), [&](db::Connection& c) {
        const std::optional<basedata::ItemClass> warehouses = basedata::ItemClass::load(c, 4);
        if (!warehouses)
            return;
        basedata::ItemStore store(c, *warehouses);
        basedata::frmItemEdit editor(store, basedata::ItemRecord{}, this);
        if (ui::prompts().exec(editor) == QDialog::Accepted)
            added = editor.savedId();
        // Reads the list again and puts the new warehouse into the cell, so that chosenWarehouse
        // finds it when the parameters are saved.
        takeWarehouses(WarehouseStock::warehouses(c), added);
    });
    return added != 0;
}

qint64 frmStockInfo::chosenWarehouse() const
{
    const QString name = m_sheet->text(kDefaultStock.row, kDefaultStock.col);
    for (const auto& warehouse : m_warehouses)
        if (warehouse.second == name)
            return warehouse.first;
    // Reached for an empty cell or a name not in the list. 0 is free to mean none, because it also
    // stands for the option being off.
    return 0;
}

StockParams frmStockInfo::fromWindow() const
{
    StockParams p;
    for (int i = 0; i < 6; ++i)
        p.org[i] = m_txt[i]->text();
    const auto text = [this](Cell c) { return m_sheet->text(c.row, c.col); };
    const auto on = [&](Cell c) { return text(c) == QLatin1String("1"); };
    p.qtyDecimals = text(kQtyDecimals).toInt();
    p.priceDecimals = text(kPriceDecimals).toInt();
    p.accountSetName = text(kSetName);
    p.updateBillNo = on(kUpdateBillNo);
    p.purchasePrice = on(kPurchasePrice);
    p.alertRow = on(kAlertRow);
    p.reuseNumbers = on(kReuseNumbers);
    p.allowNegative = on(kAllowNegative);
    p.inboundPrice = on(kInboundPrice);
    p.goodsWord = text(kGoodsWord);
    p.showAlert = on(kShowAlert);
    // Switch and warehouse are joined into one number, the reverse of loadParams. With the option
    // off, the warehouse named in the cell is not saved.
    p.defaultStock = on(kAllKinds) ? chosenWarehouse() : 0;
    p.creditRefuses = on(kCreditRefuses);
    return p;
}

bool frmStockInfo::saveParams()
{
    const StockParams p = fromWindow();
    // The old word goes along with the new values. On failure the function returns before the
    // session and the settings file are changed.
    if (!onAccountSet(QStringLiteral("账套参数保存失败，参数未作更改。"),
                      [&](db::Connection& c) { p.save(c, m_oldWord); }))
        return false;
    publishSession(p.appliedTo(session()));
    mdlMain::SetIniS(kSection, kAlertKey, flag(p.showAlert));
    return true;
}

void frmStockInfo::cmdXPOK_Click()
{
    // Must come first: the checks and fromWindow read the text of the cells, and a value still
    // being typed is not there yet.
    m_sheet->commitEdit();
    if (m_sheet->text(kGoodsWord.row, kGoodsWord.col).trimmed().isEmpty()) {
        ui::prompts().message(QStringLiteral("请录入材料名称！"), session().msgTitle, ui::Icon::Warning);
        return;
    }
    // With the option on and no warehouse, fromWindow would store 0, and the option would come
    // back as off. An empty warehouse list leads to the offer to add one, and saving goes on if
    // that succeeds.
    if (m_sheet->text(kAllKinds.row, kAllKinds.col) == QLatin1String("1") && chosenWarehouse() == 0
        && !(m_warehouses.isEmpty() && offerFirstWarehouse())) {
        // The prompt to choose makes sense only when there are warehouses to choose from. After a
        // declined offer the list is still empty and the window just stays open.
        if (!m_warehouses.isEmpty())
            ui::prompts().message(QStringLiteral("请选择默认仓库！没有仓库的单据计入默认仓库。"), session().msgTitle,
                                  ui::Icon::Warning);
        return;
    }
    // The window closes only after a successful save; otherwise the typed values remain for
    // another try.
    if (saveParams())
        accept();
}
