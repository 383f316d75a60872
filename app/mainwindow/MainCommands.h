#pragma once

#include "app/mainwindow/ExtraItemClasses.h"
#include "app/mainwindow/MainCommand.h"

#include <QList>

// The menu bar of the main window, top menus in order.
QList<MainMenu> mainMenus();
// Every fixed entry of the main window's menus, in menu order. `goodsWord` is the account
// set's word for goods, which names the goods list and its initial data.
QList<MainCommand> mainCommands(const QString& goodsWord);
// The 基础资料 entry that lists one further item class.
MainCommand extraClassCommand(const ItemClassEntry& itemClass, int index);
// Name of the entry the further class entries go in front of.
QString extraClassAnchor();
// What an entry shows in its menu: its caption, and its letter after it as "入库单(&R)".
QString menuText(const MainCommand& command);
