#pragma once

#include <QChar>
#include <QKeySequence>
#include <QString>
#include <functional>

class frmMain;

// One entry of the main window's menus: what it shows and how it runs. The main window
// checks `adminOnly`, then `ownersOnServer`, then `precheck`, then `right` before it calls `run`.
struct MainCommand {
    QString menu;                    // objectName of the menu holding the entry
    QString name;                    // objectName of the entry, e.g. "MenuStockIn"
    QString caption;
    QChar accessKey;                 // the letter that picks the entry in its open menu; none: null
    QKeySequence shortcut;
    QString right;                   // right code; empty: no right check
    bool hidden = false;             // built, never shown
    bool withAllKinds = false;       // shown while the set keeps all its bill kinds
    bool adminOnly = false;
    // On a server set, work for the role that owns the set's database: refused to the clerks' role.
    bool ownersOnServer = false;
    bool leavesSession = false;      // runs whatever became of the session's claim (log out, exit)
    bool lineAbove = false;          // a separator above the entry: it starts a group of its menu
    // The module's first exchange asks whether the set still stands, and a set replaced meanwhile
    // ends the command there: no round trip of its own before the command.
    bool standingInFirstExchange = false;
    std::function<bool()> precheck;  // false ends the command before the right check
    std::function<void(frmMain&)> run;
};

struct MainMenu {
    QString name;
    QString caption;
};
