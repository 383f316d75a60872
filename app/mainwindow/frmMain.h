#pragma once

#include "app/mainwindow/MainCommand.h"
#include "app/mainwindow/MainWindowOpening.h"
#include "app/widgets/CommandHost.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class HomePage;
class QAction;
class QMenu;
class frmNotice;
namespace component { class Component; }
namespace ui { class StatusPanels; }

// The main window: the menus of every command, the home page and the status bar. While it
// loads it adds a 基础资料 entry for every further item class and counts the goods of the stock
// alert, whose window is filled when it is first shown.
class frmMain : public QWidget, public CommandHost {
    Q_OBJECT
public:
    // Makes a module's public class; tests stand in for module libraries not built yet.
    using ComponentCreator =
        std::function<std::unique_ptr<component::Component>(const QString& classId, QString* error)>;

    // Opens with `opening` where the log-in read it, else reads it now.
    explicit frmMain(const std::optional<MainWindowOpening>& opening = std::nullopt, QWidget* parent = nullptr);
    ~frmMain() override;

    const QList<QMenu*>& menus() const { return m_menus; }
    QAction* action(const QString& name) const;
    // Runs a command as its menu entry or launch label does: checks first, then the command.
    void run(const QString& name);
    const QList<MainCommand>& commands() const { return m_commands; }
    // Shows or hides the commands of the kinds the session's set keeps, as after 账套参数设置
    // turns 启用多仓库与全部单据 on or off.
    void showKindsOfSession() override;

    // Item classes behind the further 基础资料 entries, in menu order.
    const QList<int>& extraClassIds() const { return m_extraClassIds; }
    // Goods rows of the stock alert, from the last load.
    int noticeCount() const { return int(m_alert.size()); }
    // The stock alert's window, none when no goods are outside their limits.
    frmNotice* notice();
    // Shows the stock alert when some goods are outside their limits and the operator has
    // not switched it off; returns whether it was shown.
    bool showNoticeAtStart();

    ui::StatusPanels* stb1() const override { return m_stb1; }
    QWidget* commandParent() override { return this; }
    HomePage* homePage() const { return m_home; }

    std::unique_ptr<component::Component> createComponent(const QString& classId, QString* error) const;
    void setComponentCreator(ComponentCreator creator) { m_creator = std::move(creator); }
    // Closes the main window (and with it the stock alert).
    void closeWindow();

private:
    void buildMenus();
    QAction* addCommand(const MainCommand& command, QAction* before = nullptr);
    static bool shown(const MainCommand& command);
    void runCommand(const MainCommand& command);
    // The set, its file or URI, the operator and, for a server set, which server the program is
    // on now, kept up to date when a reconnect reaches another (a standby promoted).
    void loadStatusBar();
    void showServer(const QString& place);
    bool getTitleCaption(const std::optional<MainWindowOpening>& opening);
    void open(const MainWindowOpening& opening);

    QList<MainCommand> m_commands;
    QList<QMenu*> m_menus;
    QList<int> m_extraClassIds;
    QList<qint64> m_alert;   // the goods the stock alert lists
    QPointer<frmNotice> m_notice;
    ui::StatusPanels* m_stb1 = nullptr;
    HomePage* m_home = nullptr;
    ComponentCreator m_creator;
};
