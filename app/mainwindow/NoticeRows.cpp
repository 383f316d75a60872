/*
 * Turns a page of item ids into row texts: each call opens the database, loads the goods of that
 * page together and formats them. The ids are fixed at construction, while the goods are read
 * afresh on every call. Trouble is told through reportLater, and the page then comes back with
 * blank texts.
 */
#include "app/mainwindow/NoticeRows.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/prompts/PromptService.h"

NoticeRows::NoticeRows(QList<qint64> itemIds, int decimals) : m_ids(std::move(itemIds)), m_decimals(decimals)
{
}

QString NoticeRows::alertText(int number, const StockAlertRow& row) const
{
    const auto quantity = [this](double v) { return ui::DisplayFormat::fixed(v, m_decimals); };
    // An unset shortage or excess stays blank instead of showing as 0.
    const auto optional = [&](const std::optional<double>& v) { return v ? quantity(*v) : QString(); };
    return RowSource::rowText({QString::number(number), row.number, row.name, row.model, row.unit, quantity(row.quantity),
                               quantity(row.minQty), quantity(row.maxQty), optional(row.shortage), optional(row.excess)});
}

QStringList NoticeRows::rows(int first, int count)
{
    const QList<qint64> ids = m_ids.mid(first, count);
    QHash<qint64, StockAlertRow> found;
    mdlMain::DbScope db(false);
    if (!db) {
        // Opening again, now with its message, says why the account set cannot be read.
        reportLater([] {
            if (mdlMain::openDB(true))
                mdlMain::closeDB();
        });
    } else {
        try {
            found = loadStockAlert(*db, ids);
        } catch (const db::DbError& failed) {
            reportLater([message = failed.message()] {
                ui::prompts().message(message, session().msgTitle, ui::Icon::Critical);
            });
        }
    }
    QStringList texts;
    texts.reserve(ids.size());
    // A text for every id, blank where no goods were found, keeps the later rows in place. With
    // first = 20 the row at i = 0 is numbered 21.
    for (int i = 0; i < ids.size(); ++i)
        texts << (found.contains(ids.at(i)) ? alertText(first + i + 1, found.value(ids.at(i))) : QString());
    return texts;
}
