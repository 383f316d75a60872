#include "platform/ui/input/DialogKeys.h"

#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/SpreadView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>

namespace ui {

namespace {

// A grid the operator types into; a list only shows.
const SpreadView* entryGrid(const QObject* w)
{
    const auto* grid = qobject_cast<const SpreadView*>(w);
    return grid && !grid->isReadOnly() ? grid : nullptr;
}

// The editor a grid opens in a cell is part of the grid.
bool insideGrid(const QWidget* w)
{
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const SpreadView*>(up))
            return true;
    return false;
}

// A box the operator fills; the line edit inside a spin box or a combo box is part of its owner.
bool isBox(const QWidget* w)
{
    if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget())
        || insideGrid(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) || entryGrid(w);
}

bool takesInput(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

bool isPlainEnter(int key, Qt::KeyboardModifiers modifiers)
{
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & ~Qt::KeypadModifier);
}

bool isPlainEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return isPlainEnter(key->key(), key->modifiers());
}

// A box typed into, where the dialog opens; a check box is ticked, not typed into.
bool takesText(const QWidget* w)
{
    return !qobject_cast<const QAbstractButton*>(w);
}

// The text selected from its end back to its start, so that a long text shows its start.
void selectText(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setSelection(int(edit->text().size()), -int(edit->text().size()));
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace

DialogKeys::DialogKeys(QDialog* dialog, QAbstractButton* confirm) : QObject(dialog), m_dialog(dialog), m_confirm(confirm) {}

void DialogKeys::install(QDialog* dialog, QAbstractButton* confirm)
{
    auto* keys = new DialogKeys(dialog, confirm);
    dialog->installEventFilter(keys);
    keys->addConfirmKeys();
}

void DialogKeys::addConfirmKeys()
{
    const QKeySequence altO(Qt::ALT | Qt::Key_O);
    const QList<QAbstractButton*> buttons = m_dialog->findChildren<QAbstractButton*>();
    if (!m_confirm || !m_confirm->text().startsWith(QStringLiteral("确定"))
        || std::any_of(buttons.begin(), buttons.end(), [&](const QAbstractButton* b) { return QKeySequence::mnemonic(b->text()) == altO; }))
        return;
    auto* shortcut = new QShortcut(altO, m_dialog);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        for (SpreadView* grid : m_dialog->findChildren<SpreadView*>())
            if (grid->isEditing() && !grid->commitEdit())   // a cell that refuses what was typed keeps the focus
                return;
        if (m_confirm->isEnabled() && m_confirm->isVisible())
            m_confirm->click();
    });
}

QList<QWidget*> DialogKeys::boxes() const
{
    QList<QWidget*> found;
    for (QWidget* w = m_dialog->nextInFocusChain(); w && w != m_dialog; w = w->nextInFocusChain())
        if (m_dialog->isAncestorOf(w) && isBox(w) && takesInput(w))
            found.append(w);
    return found;
}

// A grid moves from cell to cell on Enter itself; Enter in its last cell confirms.
void DialogKeys::watchBoxes()
{
    for (QWidget* w : m_dialog->findChildren<QWidget*>()) {
        if (auto* grid = qobject_cast<SpreadView*>(w))
            connect(grid, &SpreadView::keyPressed, this, &DialogKeys::gridKeyPressed, Qt::UniqueConnection);
        else if (isBox(w) || qobject_cast<QToolButton*>(w))
            w->installEventFilter(this);
    }
}

void DialogKeys::gridKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled)
{
    auto* grid = qobject_cast<SpreadView*>(sender());
    if (*handled || !m_confirm || !isPlainEnter(key, modifiers) || !entryGrid(grid) || !grid->atLastEntryCell())
        return;
    *handled = true;
    if (!grid->isEditing() || grid->commitEdit())   // a cell that refuses what was typed keeps the focus
        m_confirm->click();
}

// The dialog opens in its first box that takes text.
// The window system hands the focus over once the dialog is active; the text is selected
// again then, as a date box would select only its first part.
void DialogKeys::enterFirstBox()
{
    const QList<QWidget*> all = boxes();
    const auto typed = std::find_if(all.begin(), all.end(), takesText);
    QWidget* first = typed != all.end() ? *typed : all.value(0);
    if (!first)
        return;
    if (!m_entered) {
        first->setFocus(Qt::TabFocusReason);
        if (auto* grid = qobject_cast<SpreadView*>(first))
            grid->enterEntryCell();
    }
    if (m_dialog->focusWidget() == first)
        selectText(first);
}

bool DialogKeys::enterPressed(QWidget* watched)
{
    if (auto* seek = qobject_cast<QToolButton*>(watched)) {
        seek->click();
        return true;
    }
    if (auto* date = qobject_cast<DatePicker*>(watched); date && !date->takeTyped())
        return true;
    const QList<QWidget*> all = boxes();
    const qsizetype at = all.indexOf(watched);
    if (at < 0)
        return false;
    if (at == all.size() - 1) {
        if (m_confirm)
            m_confirm->click();
    } else {
        all.at(at + 1)->setFocus(Qt::TabFocusReason);
        selectText(all.at(at + 1));
    }
    return true;
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog) {
        if (event->type() == QEvent::Show && !m_entered) {
            watchBoxes();
            enterFirstBox();
        } else if (event->type() == QEvent::WindowActivate && !m_entered) {
            enterFirstBox();
            m_entered = true;
        } else if (event->type() == QEvent::Hide) {
            m_entered = false;   // shown again, it opens in its first box again
        }
        return false;
    }
    if (isPlainEnter(event))
        return enterPressed(static_cast<QWidget*>(watched));
    return false;
}

} // namespace ui
