/*
 * Lets the operator search for goods, tick rows, set label counts and send the labels to preview
 * or printer. A search refills both m_goods and the table, and chosen() later joins the two by row
 * number. Preview and print share prepare(), which loads the template, refuses goods whose
 * barcodes would be unreadable on it, and hooks the label data to the report. The paper radio
 * buttons decide which template is used, for printing and for the designer alike.
 */
#include "basedata/frmBarcodeLabels.h"

#include "basedata/BaseDataPrompts.h"
#include "common/mdlMain.h"
#include "common/windows/frmUserDesign.h"
#include "platform/report/LabelTemplates.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/DisplayFormat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace basedata {

namespace {

// The order is the table's column order; the header captions and the texts array in fill() depend
// on it, so change them together.
enum Column { Tick, Number, Name, Barcode, Price, Copies, ColumnCount };
constexpr int kMaxCopies = 999;
constexpr int kCopiesWidth = 80;   // pixels: the spin box's number and its arrows

QPushButton* button(const QString& caption, const char* name, QLayout* row)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default, so Enter in the search box would also click one of
    // them; turning this off leaves Enter to returnPressed alone.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

frmBarcodeLabels::frmBarcodeLabels(QWidget* parent)
    : QDialog(parent), m_find(new QLineEdit), m_table(new QTableWidget(0, ColumnCount)),
      m_sheet(new QRadioButton(QStringLiteral("A4 标签纸（每张 3 × 8 个，行列在模板中设置）"))),
      m_roll(new QRadioButton(QStringLiteral("标签卷（每个 40 × 30 毫米）")))
{
    setObjectName(QStringLiteral("frmBarcodeLabels"));
    setWindowTitle(QStringLiteral("打印条码标签"));
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setPlaceholderText(QStringLiteral("代码、名称或扫描条码，回车查找"));
    m_table->setObjectName(QStringLiteral("goods"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("代码"), QStringLiteral("名称"),
                                        QStringLiteral("条码"), QStringLiteral("销售单价"), QStringLiteral("份数")});
    m_table->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_sheet->setObjectName(QStringLiteral("sheet"));
    m_roll->setObjectName(QStringLiteral("roll"));
    // One paper is checked from the start; templateId() tests just the roll button and takes
    // anything else as the sheet.
    m_sheet->setChecked(true);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("查找：")));
    findRow->addWidget(m_find, 1);
    connect(m_find, &QLineEdit::returnPressed, this, &frmBarcodeLabels::find);
    connect(button(QStringLiteral("查找"), "findButton", findRow), &QPushButton::clicked, this, &frmBarcodeLabels::find);
    connect(button(QStringLiteral("全选"), "tickAll", findRow), &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(button(QStringLiteral("全不选"), "tickNone", findRow), &QPushButton::clicked, this, [this] { tickAll(false); });

    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(m_sheet);
    paperRow->addWidget(m_roll);
    paperRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(QStringLiteral("预览"), "preview", buttons), &QPushButton::clicked, this, &frmBarcodeLabels::preview);
    connect(button(QStringLiteral("打印"), "print", buttons), &QPushButton::clicked, this, &frmBarcodeLabels::print);
    connect(button(QStringLiteral("设计标签模板"), "design", buttons), &QPushButton::clicked, this,
            &frmBarcodeLabels::designTemplate);
    connect(button(QStringLiteral("关闭"), "close", buttons), &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(m_table, 1);
    layout->addLayout(paperRow);
    layout->addLayout(buttons);
    resize(820, 560);
    // Runs last because it reads the search box and fills the table set up above.
    find();
}

// If the database cannot be opened or the query fails, the list stays empty and fill() clears the
// table, so rows of an earlier search do not linger under the new search text.
void frmBarcodeLabels::find()
{
    QList<BarcodeLabels::Goods> found;
    mdlMain::DbScope scope(false);
    if (scope)
        BaseDataPrompts::attempt([&] { found = BarcodeLabels::goods(*scope, m_find->text()); });
    fill(found);
}

void frmBarcodeLabels::fill(const QList<BarcodeLabels::Goods>& goods)
{
    // Row n of the table shows m_goods[n]. Sorting is not switched on for the table, so the rows
    // keep this order, and chosen() relies on it.
    m_goods = goods;
    m_table->setRowCount(int(goods.size()));
    for (int row = 0; row < goods.size(); ++row) {
        const BarcodeLabels::Goods& item = goods.at(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // New rows start ticked, so a search drops earlier ticks and changed label counts.
        tick->setCheckState(Qt::Checked);
        m_table->setItem(row, Tick, tick);
        const QString texts[] = {item.number, item.name, item.barcode, ui::DisplayFormat::fixed(item.outPrice, 2)};
        // The texts start at the Number column, hence the offset: Barcode is column 3 and takes
        // texts[2].
        for (int col = Number; col <= Price; ++col)
            m_table->setItem(row, col, new QTableWidgetItem(texts[col - Number]));
        m_table->item(row, Price)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* copies = new QSpinBox;
        copies->setRange(1, kMaxCopies);
        // The spin box clamps to its range, so the range is set first: a count of 0 becomes 1 and
        // one of 1500 becomes 999.
        copies->setValue(item.copies);
        m_table->setCellWidget(row, Copies, copies);
    }
    m_table->resizeColumnsToContents();
    // Set after resizeColumnsToContents, which would otherwise replace this width with its own.
    m_table->setColumnWidth(Copies, kCopiesWidth);
}

void frmBarcodeLabels::tickAll(bool ticked)
{
    for (int row = 0; row < m_table->rowCount(); ++row)
        m_table->item(row, Tick)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QList<BarcodeLabels::Goods> frmBarcodeLabels::chosen() const
{
    QList<BarcodeLabels::Goods> out;
    for (int row = 0; row < m_goods.size(); ++row) {
        if (m_table->item(row, Tick)->checkState() != Qt::Checked)
            continue;
        // Works on a copy, so the count from the spin box goes into the result while m_goods keeps
        // the count that was read.
        BarcodeLabels::Goods item = m_goods.at(row);
        item.copies = qobject_cast<QSpinBox*>(m_table->cellWidget(row, Copies))->value();
        out << item;
    }
    return out;
}

int frmBarcodeLabels::templateId() const
{
    return m_roll->isChecked() ? rk::LabelTemplates::RollId : rk::LabelTemplates::SheetId;
}

// Must succeed before the report is printed or previewed. Each failure returns false: no ticked
// goods, no database, a template that cannot be loaded, or a barcode too narrow to scan.
bool frmBarcodeLabels::prepare(rk::Report& report)
{
    const QList<BarcodeLabels::Goods> goods = chosen();
    if (goods.isEmpty()) {
        BaseDataPrompts::warn(QStringLiteral("请先勾选要打印条码标签的货品。"));
        return false;
    }
    mdlMain::DbScope scope(false);
    if (!scope || !BaseDataPrompts::attempt([&] { report.setTemplate(BarcodeLabels::labelTemplate(*scope, templateId())); }))
        return false;
    // Needs the template set just above, since readability is judged against the label layout; one
    // unreadable item stops the whole run.
    if (const QStringList unreadable = BarcodeLabels::unreadable(report.tmpl(), goods); !unreadable.isEmpty()) {
        BaseDataPrompts::warn(QStringLiteral("这种标签上的条码太窄，以下货品的条码印出来扫描枪读不出，不能打印：\n%1\n"
                                             "请改用 A4 标签纸，或在“设计标签模板”中把条码加宽，或不勾选这些货品。")
                                  .arg(unreadable.join(QLatin1Char('\n'))));
        return false;
    }
    // The goods are captured by value because the local list is gone when the report asks for its
    // records. The report is both sender and context, so the connection ends with it, and the
    // captured reference is not used after that.
    connect(&report, &rk::Report::fetchRecord, &report, [&report, goods] { BarcodeLabels::appendLabels(report, goods); });
    return true;
}

void frmBarcodeLabels::preview()
{
    // A fresh report for each run keeps the fetchRecord connections from piling up, which would
    // append the labels more than once.
    rk::Report report;
    if (prepare(report))
        report.printPreview(this);
}

void frmBarcodeLabels::print()
{
    rk::Report report;
    if (prepare(report))
        report.print(this);
}

void frmBarcodeLabels::designTemplate()
{
    frmUserDesign::design(frmUserDesign::Edition::Report, templateId(), this);
}

} // namespace basedata
