#pragma once

#include "billframe/store/BillRefusal.h"
#include "billframe/store/SaveContext.h"
#include "billframe/store/StockPosting.h"

#include <QList>
#include <QString>
#include <optional>

// What a save stored, or why it stored nothing.
struct SaveResult {
    std::optional<BillRefusal> refusal;
    qint64 billId = 0;
    QString serial{};            // the running number stored with the bill
    QString billNo{};            // the bill number actually stored
    QList<int> entryIds{};       // line ids, in the order of the bill's lines
    SaveQuestion question{};     // what the check asks; the save was rolled back
    QList<StockPosting::Shortage> shortages{};   // why negative stock refused it; rolled back
    // The answer to the save's commit was lost, and whether the server kept it could not be
    // learned yet: the write key the save stored with it (db::Connection::writeKey), and the
    // engine's words on the loss.
    // The other fields tell what the bill is if it was kept.
    struct Unsettled {
        QString key;
        QString why;
    };
    std::optional<Unsettled> unsettled{};
    // The server kept the save's key alone and its answer was lost: that answer was a refusal or
    // a question about stock, and nothing of the bill is stored (refusal says so).
    bool answerLost = false;

    bool saved() const { return !refusal && !unsettled; }
};
