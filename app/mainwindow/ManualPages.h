#pragma once

#include <QHash>
#include <QString>

class QWidget;

// The 用户使用手册 shipped in the folder manual/ beside the program: its start page, and which
// page tells of a menu command or a window. Each page names what it tells of in its head,
// <meta name="pelvan-command" content="MenuStockIn"> for a command and
// <meta name="pelvan-window" content="frmStockInfo"> for a window (its class, or its title where
// one class serves windows of several titles), so that a new page needs no list kept elsewhere.
class ManualPages {
public:
    explicit ManualPages(const QString& folder);
    // The manual beside the running program (the session's program folder once there is one).
    static ManualPages ofProgram();

    QString folder() const { return m_folder; }
    QString indexPath() const;
    bool exists() const;
    // The page of a menu command, empty when none tells of it. The further item-class entries
    // of 基础资料 (MenuItem1_0, MenuItem1_1 …) share the page of MenuItem1.
    QString pageOfCommand(const QString& name) const;
    // The page of a window by its title, then its class (without namespace); empty when none tells of it.
    QString pageOfWindow(const QWidget& window) const;
    // The page F1 opens over `window`: its own; for a window with none (a question a menu
    // command asks) the page of `runningCommand`; else the start page.
    QString pageForKey(const QWidget& window, const QString& runningCommand = {}) const;

private:
    void read(const QString& page);

    QString m_folder;
    QHash<QString, QString> m_commands;
    QHash<QString, QString> m_windows;
};
