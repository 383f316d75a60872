#pragma once

#include "billframe/store/MessageKind.h"
#include "billframe/store/StockPosting.h"

#include <QString>

// How a journal action ended: done, or refused or failed with the message to show, or
// refused because it would take the listed items below zero.
struct ActionResult {
    bool done = false;
    QString message;
    MessageKind kind = MessageKind::None;
    QList<StockPosting::Shortage> shortages;
    // The answer to the action's commit was lost: the write key it stored (db::Connection::
    // writeKey), by which the caller learns whether it is in the set.
    QString unsettledKey{};

    static ActionResult success() { return {true, QString(), MessageKind::None, {}}; }
    static ActionResult failure(const QString& text, MessageKind kind) { return {false, text, kind, {}}; }
};
