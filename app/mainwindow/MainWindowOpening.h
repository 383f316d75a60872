#pragma once

#include "app/mainwindow/ExtraItemClasses.h"
#include "platform/db/Connection.h"

#include <QList>

// What the main window opens with: the set's extra goods classes, which get commands of their
// own, and the goods outside their stock limits, which the stock alert lists. Read in one
// exchange: the log-in sends the reads with its own.
struct MainWindowOpening {
    QList<ItemClassEntry> classes;
    QList<qint64> alert;

    static QList<db::Connection::Statement> reads();
    // From the answers to reads(), in their order.
    static MainWindowOpening from(const QList<db::Recordset>& answers);
    static MainWindowOpening read(db::Connection& connection);
};
