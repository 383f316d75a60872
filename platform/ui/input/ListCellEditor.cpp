/*
 * Joins a line edit, a drop button and a popup list into one cell editor whose value is the line
 * edit's text. The button only reports its click; the list appears when openList() is called.
 * Typing, stepping and closing the list each have their own signal, while setText() emits none of
 * them. Each way of closing the list runs through closeList(), which also brings the focus back to
 * the line edit.
 */
#include "platform/ui/input/ListCellEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace ui {

ListCellEditor::ListCellEditor(bool editable, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)),
      m_list(new QListWidget(this)), m_editable(editable)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_edit->setFrame(false);
    m_edit->setReadOnly(!editable);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    setFocusProxy(m_edit);
    setAutoFillBackground(true);

    // As a popup the list is a window of its own, not clipped by the cell, and a click outside
    // hides it.
    m_list->setWindowFlags(Qt::Popup);
    m_list->setObjectName(QStringLiteral("listCellItems"));
    m_list->installEventFilter(this);
    m_edit->installEventFilter(this);

    connect(m_edit, &QLineEdit::textEdited, this, &ListCellEditor::textEdited);
    connect(m_button, &QToolButton::clicked, this, &ListCellEditor::buttonPressed);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { closeList(m_list->row(item)); });
}

QString ListCellEditor::text() const
{
    return m_edit->text();
}

void ListCellEditor::setText(const QString& text)
{
    m_edit->setText(text);
}

void ListCellEditor::setItems(const QStringList& items)
{
    m_items = items;
}

int ListCellEditor::currentIndex() const
{
    return m_items.indexOf(m_edit->text());
}

void ListCellEditor::step(int delta)
{
    if (m_items.isEmpty())
        return;
    const int current = currentIndex();
    // Text that is no item enters the list at an end: of three items, Down takes index 0 and Up
    // index 2. Otherwise the step stops at the ends, and no signal goes out when nothing moved.
    const int target = current < 0 ? (delta > 0 ? 0 : int(m_items.size()) - 1)
                                   : std::clamp(current + delta, 0, int(m_items.size()) - 1);
    if (target == current)
        return;
    m_edit->setText(m_items[target]);
    m_edit->selectAll();
    Q_EMIT stepped(target);
}

void ListCellEditor::openList()
{
    m_list->clear();
    m_list->addItems(m_items);
    // With text that is no item the first row is current, so Enter at once chooses it.
    m_list->setCurrentRow(std::max(0, currentIndex()));
    const int rows = std::clamp(int(m_items.size()), 1, 12);
    // An empty list has no row to measure, so the font gives the height of the one blank row
    // shown.
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : fontMetrics().height() + 4;
    m_list->resize(std::max(width(), m_list->sizeHintForColumn(0) + 24), rows * rowHeight + 4);
    m_list->move(mapToGlobal(QPoint(0, height())));
    m_list->show();
    m_list->setFocus();
}

bool ListCellEditor::isListOpen() const
{
    return m_list->isVisible();
}

void ListCellEditor::closeList(int chosen)
{
    if (m_closing)
        return;
    // hide() sends the Hide event at once, and eventFilter() answers it with closeList(-1).
    // Without this flag listClosed would go out twice, first with -1.
    m_closing = true;
    m_list->hide();
    m_closing = false;
    if (chosen >= 0 && chosen < m_items.size())
        m_edit->setText(m_items[chosen]);
    // Text and focus are in place before the signal, so a handler already reads the chosen text.
    m_edit->setFocus();
    Q_EMIT listClosed(chosen);
}

bool ListCellEditor::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_list && event->type() == QEvent::Hide) {
        closeList(-1);   // closed by a click outside: nothing was chosen
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (object == m_list) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            closeList(m_list->currentRow());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeList(-1);
            return true;
        }
        return false;
    }
    if (m_editable && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        step(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    return false;
}

} // namespace ui
