/*
 * Edits the template's field list in place through a table in which row r stands for field r.
 * Adding and deleting change the list and then rebuild the table with reload(), while renames and
 * type changes are written straight into the template. Name edits arrive through itemChanged, and
 * m_loading keeps the table's own filling from coming back as renames. Edits that take effect end
 * in edited(); placing a field is left to whoever receives insertRequested() or the drop.
 */
#include "platform/report/FieldsPanel.h"

#include "platform/report/Template.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rk {

namespace {
// The order must follow FieldType, as the combo index is converted to and from the enum by a plain
// cast.
const QStringList kTypes{"文本", "整数", "小数", "金额", "布尔", "日期"};
}

FieldsPanel::FieldsPanel(QWidget* parent) : QWidget(parent), m_table(new QTableWidget(this))
{
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("字段名"), QStringLiteral("类型")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A table view gets its mouse events on the viewport, so a filter on the table itself would
    // not see the presses and moves a drag needs.
    m_table->viewport()->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, void (FieldsPanel::*)()> actions[] = {
        {"添加", &FieldsPanel::addField}, {"删除", &FieldsPanel::removeField}, {"插入", &FieldsPanel::insertField}};
    for (const auto& [text, action] : actions) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_loading && item->column() == 0)
            rename(item->row(), item->text().trimmed());
    });
}

// The pointer is kept, not the template, so the template must outlive its use here; null leaves
// the table without rows.
void FieldsPanel::setTemplate(Template* t)
{
    m_t = t;
    reload();
}

void FieldsPanel::reload()
{
    m_loading = true;
    m_table->setRowCount(m_t ? int(m_t->fields.size()) : 0);
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const FieldDef& f = m_t->fields[size_t(r)];
        m_table->setItem(r, 0, new QTableWidgetItem(f.name));
        auto* type = new QComboBox;
        type->addItems(kTypes);
        type->setCurrentIndex(int(f.type));
        // Connecting after setCurrentIndex() keeps the initial value from counting as an edit. The
        // captured row stays right because adding and deleting rebuild the combo boxes.
        connect(type, &QComboBox::currentIndexChanged, this, [this, r](int t) { setType(r, t); });
        m_table->setCellWidget(r, 1, type);
    }
    m_loading = false;
}

void FieldsPanel::addField()
{
    if (!m_t)
        return;
    QString name;
    // Counting starts one past the number of fields and steps over names in use: with three
    // fields, one of them called field4, the new one becomes field5.
    for (int n = int(m_t->fields.size()) + 1; name.isEmpty() || m_t->fieldIndex(name) >= 0; ++n)
        name = QStringLiteral("field%1").arg(n);
    m_t->fields.push_back({name, FieldType::Text});
    reload();
    m_table->selectRow(m_table->rowCount() - 1);
    Q_EMIT edited();
}

void FieldsPanel::removeField()
{
    const int row = m_table->currentRow();
    if (!m_t || row < 0 || row >= int(m_t->fields.size()))
        return;
    m_t->fields.erase(m_t->fields.begin() + row);
    reload();
    Q_EMIT edited();
}

void FieldsPanel::insertField()
{
    const int row = m_table->currentRow();
    if (m_t && row >= 0 && row < int(m_t->fields.size()))
        Q_EMIT insertRequested(m_t->fields[size_t(row)].name);
}

// A rename carries every box and column bound to the old name along.
void FieldsPanel::rename(int row, const QString& name)
{
    if (!m_t || row < 0 || row >= int(m_t->fields.size()))
        return;
    const QString old = m_t->fields[size_t(row)].name;
    // A match on the row itself is no clash, so changing only the case, such as amount to Amount,
    // goes through. An empty or taken name is refused, and reload() puts the old text back in the
    // cell.
    const int clash = m_t->fieldIndex(name);
    if (name.isEmpty() || (clash >= 0 && clash != row)) {
        reload();
        return;
    }
    m_t->fields[size_t(row)].name = name;
    for (Band& band : m_t->bands)
        for (Box& box : band.boxes)
            if (box.kind == BoxKind::Field && box.source.compare(old, Qt::CaseInsensitive) == 0)
                box.source = name;
    for (GridColumn& c : m_t->grid.columns)
        if (c.field.compare(old, Qt::CaseInsensitive) == 0)
            c.field = name;
    Q_EMIT edited();
}

void FieldsPanel::setType(int row, int type)
{
    if (!m_t || row < 0 || row >= int(m_t->fields.size()))
        return;
    m_t->fields[size_t(row)].type = FieldType(type);
    Q_EMIT edited();
}

// A press only records its place; the drag starts once the pointer has moved the platform's drag
// distance, and it carries the field under the press, not the one under the pointer by then.
bool FieldsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QTableWidgetItem* item = m_table->itemAt(m_pressAt);
        if (item && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            auto* mime = new QMimeData;
            mime->setData(QStringLiteral("application/x-rk-field"), m_table->item(item->row(), 0)->text().toUtf8());
            auto* drag = new QDrag(this);
            drag->setMimeData(mime);
            // exec() returns when the drag is over; returning true then keeps the table from also
            // treating the move as a selection.
            drag->exec(Qt::CopyAction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rk
