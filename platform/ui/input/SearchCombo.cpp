/*
 * Joins an edit, a drop-down button and a list into one field that talks to its window through
 * signals. The edit's events arrive in eventFilter(), which sends key presses to editKey() and
 * focus loss to editFocusOut(). open() asks the window before showList() moves the list into that
 * window and places it. Leaving raises validating, and only an accepted leave closes the list and
 * raises focusLeft. Two flags mark returns of the focus that are not a new entry.
 */
#include "platform/ui/input/SearchCombo.h"

#include "platform/ui/input/FocusChain.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/input/TypedEntry.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace ui {

namespace {

constexpr int kSearchRows = 8;

} // namespace

SearchCombo::SearchCombo(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_list(new ListPopup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_button->setArrowType(Qt::DownArrow);
    // The button takes no focus, so clicking it does not count as leaving the edit and raises no
    // validating by way of editFocusOut().
    m_button->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &SearchCombo::open);
    connect(m_list, &ListPopup::chosen, this, &SearchCombo::choose);
    // Commands run with the focus still in the edit are put to the window through the same signal
    // as leaving; a cancel makes this return false, which drops the key or click.
    auto* entry = new TypedEntry(this, [this] {
        bool cancel = false;
        Q_EMIT validating(&cancel);
        return !cancel;
    });
    // Once shown, the list is a child of the window and no longer inside this widget, so it has to
    // be named as a part or a click in it would end the entry.
    entry->addPart(m_list);
}

// The list pointer is a QPointer, so it is null here if the window has already deleted the list.
SearchCombo::~SearchCombo()
{
    // The list lives on the window while shown; it goes with this field.
    if (m_list && m_list->parentWidget() != this)
        delete m_list.data();
}

QString SearchCombo::text() const
{
    return m_edit->text();
}

void SearchCombo::setText(const QString& text)
{
    m_edit->setText(text);
}

void SearchCombo::setHeadings(const QStringList& headings)
{
    m_list->setHeadings(headings);
}

void SearchCombo::setListColumnHidden(int col, bool hidden)
{
    m_list->setColumnHidden(col, hidden);
}

void SearchCombo::clearRows()
{
    m_list->clear();
}

void SearchCombo::addRow(const QStringList& cells)
{
    m_list->addRow(cells);
}

int SearchCombo::rowCount() const
{
    return m_list->rowCount();
}

QString SearchCombo::cell(int row, int col) const
{
    return m_list->cell(row, col);
}

int SearchCombo::currentRow() const
{
    return m_list->selectedRow();
}

void SearchCombo::setCurrentRow(int row)
{
    m_list->selectRow(row);
}

void SearchCombo::setLook(Look look)
{
    m_look = look;
    m_list->setHeadingsVisible(look == Look::Search);
    m_list->setVisibleRows(look == Look::Search ? kSearchRows : 1);
}

bool SearchCombo::isOpen() const
{
    return m_list->isVisible();
}

void SearchCombo::open()
{
    // Handlers write to this local variable, so they must be connected directly; a queued one
    // would run too late to refuse. The same holds for validating and keyPressed.
    bool cancel = false;
    Q_EMIT opening(&cancel);
    if (!cancel)
        showList();
}

void SearchCombo::close()
{
    m_list->hide();
}

void SearchCombo::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

// A child of the window rather than a popup, which would take the keyboard from the edit.
void SearchCombo::showList()
{
    QWidget* host = window();
    // The move comes before placing, because showBelow() takes the field's rectangle in the
    // coordinates of the list's parent.
    if (m_list->parentWidget() != host)
        m_list->setParent(host);
    setLook(m_look);
    const QRect field(mapTo(host, QPoint(0, 0)), size());
    m_list->showBelow(field, GridUnits::pixelsToTwips(width(), GridUnits::screenDpi()));
}

// The list is hidden and the focus is back in the edit before rowChosen is raised. The edit's text
// is not changed here; that is left to whoever handles the signal.
void SearchCombo::choose(int row)
{
    m_list->hide();
    m_edit->setFocus();
    Q_EMIT rowChosen(row);
}

// The order decides who gets a key: the window first, then opening, Escape, the list, and last
// Enter as a move to the next field. Enter therefore reaches the list before it can leave the
// field. Escape is taken only while the list is open; otherwise it goes on to the edit.
bool SearchCombo::editKey(QKeyEvent* event)
{
    bool handled = false;
    Q_EMIT keyPressed(event->key(), event->modifiers(), &handled);
    if (handled)
        return true;
    const int key = event->key();
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        open();
        return true;
    }
    if (isOpen() && key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (isOpen() && m_list->handleKey(key))
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        close();
        FocusChain::next(this);
        return true;
    }
    return false;
}

void SearchCombo::editFocusOut(QFocusEvent* event)
{
    QWidget* now = QApplication::focusWidget();
    if (FocusChain::isInside(now, m_list)) {
        m_listFocus = true;   // a click into the list: still this field
        return;
    }
    // Another window coming up (a picker, a message) is not leaving the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    bool cancel = false;
    Q_EMIT validating(&cancel);
    // The focus change is still under way here, so the edit takes the focus back on the next turn
    // of the event loop. The flag keeps that return from raising focusEntered.
    if (cancel) {
        m_refocusing = true;
        QTimer::singleShot(0, m_edit, [this] { m_edit->setFocus(Qt::OtherFocusReason); });
        return;
    }
    // Closed first, so handlers of focusLeft find the list already hidden.
    close();
    Q_EMIT focusLeft();
}

bool SearchCombo::eventFilter(QObject* object, QEvent* event)
{
    if (object != m_edit)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: return editKey(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        Q_EMIT keyReleased(key->key(), key->modifiers());
        return false;
    }
    case QEvent::FocusIn:
        // Coming back after a refused leave or from the list is the same visit to the field; both
        // flags are used up by this one return.
        if (m_refocusing || m_listFocus)
            m_refocusing = m_listFocus = false;
        else
            Q_EMIT focusEntered();
        return false;
    case QEvent::FocusOut:
        editFocusOut(static_cast<QFocusEvent*>(event));
        return false;
    default: return false;
    }
}

} // namespace ui
