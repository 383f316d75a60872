/*
 * Shows the columns of the template's grid as table rows and writes each edit straight into the
 * template. Row numbers double as column indexes: load() fills the table from the list and store()
 * reads one whole row back, so adding, removing and moving a column change the list first and then
 * load again. m_loading tells cells set by the program from cells the user changed, and edited()
 * goes out once the template holds the change.
 */
#include "platform/report/ColumnsEditor.h"

#include "platform/report/Template.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace rk {

namespace {
// The header labels and the texts in load() follow this order. Title to Format must stay together,
// as load() fills them in one loop.
enum Col { Title, Group, FieldCol, Width, Align, Format, ZeroBlank, Wrap, Sum, ColumnCount };
const QStringList kAligns{"左", "中", "右"};

QString widthText(int twips)
{
    return QString::number(twips / kTwipsPerMm, 'f', 1);
}

// Text that is not a number keeps the width, as NaN does.
double millimetres(const QString& text)
{
    bool ok = false;
    const double mm = text.toDouble(&ok);
    return ok ? mm : std::numeric_limits<double>::quiet_NaN();
}

int alignIndex(Qt::Alignment a)
{
    return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0;
}

Qt::Alignment alignOf(const QString& text)
{
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // A text that is none of the three gives index -1, which becomes 0, so the column is aligned
    // left.
    return aligns[qMax(0, int(kAligns.indexOf(text)))];
}

QTableWidgetItem* checkItem(bool on)
{
    auto* item = new QTableWidgetItem;
    // Leaving out the editable flag keeps the cell to its tick, with no text to type.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}
}

ColumnsEditor::ColumnsEditor(Template* t, QWidget* parent) : QWidget(parent), m_t(t), m_table(new QTableWidget(this))
{
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels({"标题", "分组", "字段", "宽度(mm)", "对齐", "格式", "零值不显示", "换行", "合计"});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"添加", [this] { addColumn(); }}, {"删除", [this] { removeColumn(); }},
        {"上移", [this] { moveColumn(-1); }}, {"下移", [this] { moveColumn(1); }}};
    for (const auto& [text, action] : actions) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    // Connected before load(), whose own cell changes are held off by m_loading.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { store(item->row()); });
    load();
}

void ColumnsEditor::load()
{
    // Each setItem() below raises itemChanged; without this flag store() would read a row half
    // filled and overwrite the column with empty texts.
    m_loading = true;
    const auto& columns = m_t->grid.columns;
    m_table->setRowCount(int(columns.size()));
    for (int r = 0; r < int(columns.size()); ++r) {
        const GridColumn& c = columns[size_t(r)];
        const QString texts[] = {c.title, c.group, c.field, widthText(c.width),
                                 kAligns[alignIndex(c.align)], c.format};
        for (int col = Title; col <= Format; ++col)
            m_table->setItem(r, col, new QTableWidgetItem(texts[col]));
        m_table->setItem(r, ZeroBlank, checkItem(c.zeroBlank));
        m_table->setItem(r, Wrap, checkItem(c.wrap));
        m_table->setItem(r, Sum, checkItem(c.sum));
    }
    m_loading = false;
}

void ColumnsEditor::store(int row)
{
    if (m_loading || row < 0 || row >= int(m_t->grid.columns.size()))
        return;
    GridColumn& c = m_t->grid.columns[size_t(row)];
    auto text = [this, row](int col) { return m_table->item(row, col) ? m_table->item(row, col)->text() : QString(); };
    auto ticked = [this, row](int col) { return m_table->item(row, col) && m_table->item(row, col)->checkState() == Qt::Checked; };
    c.title = text(Title);
    c.group = text(Group);
    c.field = text(FieldCol);
    // The present width goes in as the one to fall back on when the text is no number.
    c.width = boundedTwipsFromMm(millimetres(text(Width)), c.width);
    c.align = alignOf(text(Align));
    c.format = text(Format);
    c.zeroBlank = ticked(ZeroBlank);
    c.wrap = ticked(Wrap);
    c.sum = ticked(Sum);
    // Runs after the row is written, so it works with the field name just typed.
    m_t->declareUsedFields();
    showWidth(row, c.width);
    Q_EMIT edited();
}

// The cell shows the width kept, also when a typed one was capped or refused.
void ColumnsEditor::showWidth(int row, int twips)
{
    // setText() raises itemChanged again; the flag stops a second store() and a second edited(),
    // and its former value returns on leaving.
    const QScopedValueRollback<bool> loading(m_loading, true);
    if (QTableWidgetItem* item = m_table->item(row, Width))
        item->setText(widthText(twips));
}

void ColumnsEditor::addColumn()
{
    GridColumn c;
    c.title = QStringLiteral("新列");
    m_t->grid.columns.push_back(c);
    load();
    m_table->selectRow(m_table->rowCount() - 1);
    Q_EMIT edited();
}

void ColumnsEditor::removeColumn()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= int(m_t->grid.columns.size()))
        return;
    // Once the column is erased the later ones move up by one, so load() must rebuild the rows
    // before another edit is stored by row number.
    m_t->grid.columns.erase(m_t->grid.columns.begin() + row);
    load();
    Q_EMIT edited();
}

void ColumnsEditor::moveColumn(int step)
{
    const int row = m_table->currentRow();
    const int to = row + step;
    auto& columns = m_t->grid.columns;
    // With no row selected currentRow() is -1 and nothing moves; the first row cannot go up nor
    // the last one down.
    if (row < 0 || to < 0 || to >= int(columns.size()))
        return;
    std::swap(columns[size_t(row)], columns[size_t(to)]);
    load();
    // The selection follows the moved column, so pressing the button again carries the same column
    // further.
    m_table->selectRow(to);
    Q_EMIT edited();
}

} // namespace rk
