#pragma once

#include <QDialog>

class QMenu;
class QMenuBar;
namespace ui { class FlexGrid; class KeyedToolBar; class StatusPanels; }

// The frame the administrator's list windows share: menus, a tool bar, a banner with the
// window's heading, the list grid vsf1 and a status bar; opened maximised.
class AdminListWindow : public QDialog {
    Q_OBJECT
public:
    ui::FlexGrid* vsf1() const { return m_grid; }
    ui::KeyedToolBar* Toolbar1() const { return m_toolbar; }
    ui::StatusPanels* stb1() const { return m_status; }
    QAction* menuAction(const QString& objectName) const;
    // The current data row, or -1 when there is none.
    int currentDataRow() const;

protected:
    AdminListWindow(const QString& objectName, const QString& heading, QWidget* parent);

    QMenu* addMenu(const QString& objectName, const QString& caption);
    // Appends one data row with the list's border and colour and makes it current.
    int appendListRow(const QStringList& cells);

private:
    QMenuBar* m_menuBar;
    ui::KeyedToolBar* m_toolbar;
    ui::FlexGrid* m_grid;
    ui::StatusPanels* m_status;
};
