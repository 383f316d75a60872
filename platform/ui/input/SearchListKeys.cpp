/*
 * Links a search box and a list so that the keyboard can move between them and pick a row.
 * attach() builds the object as a child of the box, watches the box through an event filter and
 * the list through its keyPressed signal. The filter sees Enter before the box does, so a pick
 * made there never reaches returnPressed.
 */
#include "platform/ui/input/SearchListKeys.h"

#include "platform/ui/grid/FlexGrid.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

SearchListKeys::SearchListKeys(QLineEdit* search, FlexGrid* list, std::function<void()> onEnter,
                               std::function<bool()> listsTyped)
    : QObject(search), m_search(search), m_list(list), m_onEnter(std::move(onEnter)), m_listsTyped(std::move(listsTyped))
{
}

void SearchListKeys::attach(QLineEdit* search, FlexGrid* list, std::function<void()> onEnter,
                            std::function<bool()> listsTyped)
{
    auto* keys = new SearchListKeys(search, list, std::move(onEnter), std::move(listsTyped));
    search->installEventFilter(keys);
    // Reached when the filter let Enter through, for example when the list does not yet show the
    // typed text.
    connect(search, &QLineEdit::returnPressed, keys, [keys] {
        if (keys->listHasRows())
            keys->m_list->setFocus();
    });
    connect(list, &FlexGrid::keyPressed, keys, [keys](int key, Qt::KeyboardModifiers modifiers, bool* handled) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & Qt::ControlModifier)) {
            *handled = true;
            keys->m_onEnter();
        } else if (key == Qt::Key_Up && keys->m_list->currentRow() <= keys->m_list->fixedRows()) {
            *handled = true;
            keys->m_search->setFocus();
        }
    });
}

bool SearchListKeys::listHasRows() const
{
    return m_list->rowCount() > m_list->fixedRows();
}

bool SearchListKeys::picksFromBox() const
{
    // Calling an empty std::function throws, so its presence is tested first.
    return m_listsTyped && listHasRows() && m_listsTyped();
}

bool SearchListKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && listHasRows()) {
            m_list->setFocus();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(press->modifiers() & Qt::ControlModifier)
            && picksFromBox()) {
            m_onEnter();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
