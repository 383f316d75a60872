/*
 * Keeps each button's key in its action's data, and finds buttons by walking the bar's own action
 * list, so there is no second index to keep in step. A triggered action comes out as clicked()
 * with its key. Shortcuts go on the same actions, so a key sequence takes the same path as a
 * click.
 */
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QAction>

namespace ui {

KeyedToolBar::KeyedToolBar(QWidget* parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
}

QAction* KeyedToolBar::addButton(const QString& key, const QString& caption, const QIcon& icon, bool checkable)
{
    QAction* action = addAction(icon, caption);
    action->setData(key);
    action->setCheckable(checkable);
    // The key is copied into the handler: changing the action's data later would affect byKey()
    // but not clicked().
    connect(action, &QAction::triggered, this, [this, key] { Q_EMIT clicked(key); });
    return action;
}

QAction* KeyedToolBar::addSeparatorItem()
{
    return addSeparator();
}

QAction* KeyedToolBar::at(int position) const
{
    const QList<QAction*> all = actions();
    // With button, separator, button, at(3) reads index 2, the second button.
    return position >= 1 && position <= all.size() ? all[position - 1] : nullptr;
}

QAction* KeyedToolBar::byKey(const QString& key) const
{
    // Where two buttons share a key, the first one added is found.
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toString() == key)
            return action;
    return nullptr;
}

QString KeyedToolBar::keyOf(const QAction* action) const
{
    return action ? action->data().toString() : QString();
}

int KeyedToolBar::count() const
{
    return int(actions().size());
}

void KeyedToolBar::setShortcut(const QString& key, const QKeySequence& sequence)
{
    setShortcuts(key, {sequence});
}

void KeyedToolBar::setShortcuts(const QString& key, const QList<QKeySequence>& sequences)
{
    QAction* button = byKey(key);
    // An empty list leaves earlier shortcuts in place, and first() below needs an entry.
    if (!button || sequences.isEmpty())
        return;
    button->setShortcuts(sequences);
    button->setToolTip(button->text() + QStringLiteral(" (") + sequences.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

} // namespace ui
