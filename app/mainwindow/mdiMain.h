#pragma once

#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class frmMain;

// The main frame: holds the main window and lends it its menu bar. With the main window
// closed it offers only its own 系统 menu (change operator, exit).
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);
    ~mdiMain() override;

    // Null once the operator has closed the main window.
    frmMain* mainWindow() const { return m_main; }
    QMenu* systemMenu() const { return m_systemMenu; }

private:
    void buildSystemMenu();
    void showMainWindow();
    void keepCommandKeys(QMdiSubWindow* sub);
    void useMenusOf(frmMain* child);

    QMdiArea* m_area = nullptr;
    QMenu* m_systemMenu = nullptr;
    QPointer<frmMain> m_main;
};
