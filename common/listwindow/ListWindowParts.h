#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QWidget;
namespace ui {
class ColumnWidths;
class FlexGrid;
}

// Pieces every list window shares: the grid's look, named menu commands and the widths the
// operator left.
namespace listwindow {

// One title row 410 twips high in the list colour, data rows at least 310 twips.
void applyListLook(ui::FlexGrid& grid);

// A menu command found later by its name.
QAction* addItem(QMenu* menu, QHash<QString, QAction*>& named, const QString& name, const QString& caption,
                 const QKeySequence& shortcut = {});

// The button row of the query dialogs: 清空查询条件 on the left, 确定 (the default) and 取消 on
// the right, added to `layout`.
struct QueryButtons {
    QPushButton* clear = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
QueryButtons addQueryButtons(QWidget* dialog, QBoxLayout* layout);

// The operator's widths of one grid (t_GS_tableInfo kind 1): restored when the window is first
// shown (without any, the columns are sized to their texts), saved when it closes; the preset
// widths (kind 0) on request.
class SavedWidths {
public:
    SavedWidths(const QString& key, ui::ColumnWidths& grid) : m_key(key), m_grid(grid) {}
    void shown();
    void closing();
    void restorePresets();

private:
    QString m_key;
    ui::ColumnWidths& m_grid;
    bool m_restored = false;
};

} // namespace listwindow
