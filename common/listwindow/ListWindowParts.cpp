/*
 * Supplies the look, menu commands, query buttons and width handling that list windows share. For
 * widths the order matters: shown() must have run before closing() stores anything, and the preset
 * widths can be put back in between.
 */
#include "common/listwindow/ListWindowParts.h"

#include "common/listwindow/GridWidths.h"
#include "platform/ui/grid/FlexGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace listwindow {

void applyListLook(ui::FlexGrid& grid)
{
    grid.setFixedRows(1);
    grid.setRowHeightTwips(0, 410);
    grid.setMinRowHeightTwips(310);
    grid.setFixedBackground(QColor(174, 198, 230));
}

QAction* addItem(QMenu* menu, QHash<QString, QAction*>& named, const QString& name, const QString& caption,
                 const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // A second command under the same name would replace the first in the hash, though both stay
    // in the menu.
    named.insert(name, action);
    return action;
}

void SavedWidths::shown()
{
    // A window can be shown repeatedly; later calls must not overwrite widths changed since the
    // first.
    if (m_restored)
        return;
    m_restored = true;
    if (!gridwidths::getWidth(m_key, m_grid, 1))
        m_grid.fitColumnsToContents();
}

void SavedWidths::closing()
{
    if (m_restored)
        gridwidths::saveWidth(m_key, m_grid, 1);
}

void SavedWidths::restorePresets()
{
    // Where no presets are recorded yet, this call records the current widths as presets and
    // leaves the grid as it is.
    gridwidths::getWidth(m_key, m_grid, 0);
}

QueryButtons addQueryButtons(QWidget* dialog, QBoxLayout* layout)
{
    QueryButtons b{new QPushButton(QStringLiteral("清空查询条件"), dialog), new QPushButton(QStringLiteral("确定(&Q)"), dialog),
                   new QPushButton(QStringLiteral("取消(&E)"), dialog)};
    b.ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(b.clear);
    row->addStretch();
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    return b;
}

} // namespace listwindow
