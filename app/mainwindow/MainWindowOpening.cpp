/*
 * Pairs the class and alert reads with their parsers by position alone: the order in reads() must
 * match the indexes used in from().
 */
#include "app/mainwindow/MainWindowOpening.h"

#include "app/mainwindow/StockAlert.h"
#include "platform/db/Recordset.h"

QList<db::Connection::Statement> MainWindowOpening::reads()
{
    return {extraItemClassesRead(), stockAlertIdsRead()};
}

MainWindowOpening MainWindowOpening::from(const QList<db::Recordset>& answers)
{
    return {extraItemClassesFrom(answers.at(0)), stockAlertIdsFrom(answers.at(1))};
}

MainWindowOpening MainWindowOpening::read(db::Connection& connection)
{
    return from(connection.queryAll(reads()));
}
