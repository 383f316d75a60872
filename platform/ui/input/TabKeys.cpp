/*
 * Gives a tab widget two shortcuts, one per direction, each with several key sequences. Both are
 * children of the tab widget and run the same step with +1 or -1, wrapping round at the ends.
 */
#include "platform/ui/input/TabKeys.h"

#include <QShortcut>
#include <QTabWidget>

namespace ui {

void TabKeys::install(QTabWidget* tabs)
{
    // Shift+Tab comes as Backtab from some keyboards and as Tab from others.
    const std::pair<QList<QKeySequence>, int> keys[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         -1}};
    for (const auto& [sequences, step] : keys) {
        auto* shortcut = new QShortcut(tabs);
        shortcut->setKeys(sequences);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, tabs, [tabs, step = step] {
            // Adding the count keeps the left side from going negative: with 3 pages, back from
            // page 0 gives (0 - 1 + 3) % 3 = 2. The test also rules out a division by zero.
            if (tabs->count() > 1)
                tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count());
        });
    }
}

} // namespace ui
