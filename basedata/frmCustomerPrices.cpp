/*
 * Edits the price list of one customer in a grid of goods code, name and price. The list is read
 * once on opening; a typed code is looked up at once to fill in the name. Saving collects the
 * rows, has them checked and stores them together. m_changed records edits since the last save, so
 * that closing asks first.
 */
#include "basedata/frmCustomerPrices.h"

#include "basedata/BaseDataPrompts.h"
#include "basedata/CustomerPriceList.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace basedata {

namespace {

// Spare rows for new entries: 5 stored prices give 26 rows, made up of the heading, the 5 entries
// and 20 blank ones.
constexpr int kEmptyRows = 20;

} // namespace

frmCustomerPrices::frmCustomerPrices(db::Connection& connection, qint64 customerId, const QString& customerName, QWidget* parent)
    : QDialog(parent), m_db(connection), m_customerId(customerId), m_grid(new ui::SpreadGrid(this))
{
    setObjectName(QStringLiteral("frmCustomerPrices"));
    setWindowTitle(QStringLiteral("价格表 - %1").arg(customerName));
    m_grid->setObjectName(QStringLiteral("prices"));
    m_grid->setColumnCount(PriceCol + 1);
    const char* titles[] = {"货品代码", "货品名称", "销售单价"};
    // Row 0 is the heading; grid columns count from 1 and the titles from 0, hence the offset.
    for (int col = CodeCol; col <= PriceCol; ++col)
        m_grid->setText(0, col, QString::fromUtf8(titles[col - 1]));
    m_grid->setColumnFormat(CodeCol, ui::CellFormat::text());
    m_grid->setColumnFormat(NameCol, ui::CellFormat::text());
    // Locked against typing because the name follows from the code and is filled in by showName().
    m_grid->setColumnLocked(NameCol, true);
    m_grid->setColumnFormat(PriceCol, ui::CellFormat::number(2, 0.0));
    m_grid->setColumnWidth(CodeCol, 14);
    m_grid->setColumnWidth(NameCol, 24);
    m_grid->setColumnWidth(PriceCol, 12);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QPushButton* close = buttons->addButton(QStringLiteral("关闭(&C)"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(save, &QPushButton::clicked, this, [this] {
        if (saveList())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &ui::SpreadGrid::edited, this, [this](int row, int col) {
        m_changed = true;
        if (col == CodeCol)
            showName(row);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(620, 480);
    fill();
}

void frmCustomerPrices::fill()
{
    QList<CustomerPriceList::Entry> entries;
    BaseDataPrompts::attempt([&] { entries = CustomerPriceList::read(m_db, m_customerId); });
    m_grid->setRowCount(int(entries.size()) + kEmptyRows + 1);
    for (int i = 0; i < entries.size(); ++i) {
        m_grid->setText(i + 1, CodeCol, entries[i].number);
        m_grid->setText(i + 1, NameCol, entries[i].name);
        m_grid->setNumber(i + 1, PriceCol, entries[i].price);
    }
}

// A code typed shows its goods' name at once; a code of no goods item leaves the name empty.
void frmCustomerPrices::showName(int row)
{
    std::optional<CustomerPriceList::Entry> found;
    BaseDataPrompts::attempt([&] { found = CustomerPriceList::goods(m_db, m_grid->text(row, CodeCol)); });
    m_grid->setText(row, NameCol, found ? found->name : QString());
    // Writes back the code as the goods record has it, in place of the typed form.
    if (found)
        m_grid->setText(row, CodeCol, found->number);
}

bool frmCustomerPrices::saveList()
{
    // Brings a cell that is still being edited into the grid; its text would otherwise be missing
    // from the rows read below.
    m_grid->commitEdit();
    QList<QPair<QString, QString>> typed;
    // Blank rows are collected too, and just the code and price are passed on; the displayed name
    // is not saved.
    for (int row = 1; row < m_grid->rowCount(); ++row)
        typed << qMakePair(m_grid->text(row, CodeCol), m_grid->text(row, PriceCol));
    // The check is evaluated before save() is called, so a list that fails it leaves the stored
    // prices as they were, and the dialog stays open.
    if (!BaseDataPrompts::attempt([&] { CustomerPriceList::save(m_db, m_customerId, CustomerPriceList::checked(m_db, typed)); }))
        return false;
    m_changed = false;
    return true;
}

void frmCustomerPrices::reject()
{
    m_grid->commitEdit();
    // Leaving may be allowed with or without saving, so this flag keeps the two apart: a saved
    // list closes as accepted, a discarded one as rejected. Without edits the question is skipped.
    bool saved = false;
    if (m_changed && !BaseDataPrompts::mayLeave(QStringLiteral("价格表"), [&] { return saved = saveList(); }))
        return;
    saved ? accept() : QDialog::reject();
}

} // namespace basedata
