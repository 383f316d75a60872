#pragma once

#include "billframe/store/MessageKind.h"

#include <QString>

// How a journal action ended: done, or refused or failed with the message to show.
struct ActionResult {
    bool done = false;
    QString message;
    MessageKind kind = MessageKind::None;

    static ActionResult success() { return {true, QString(), MessageKind::None}; }
    static ActionResult failure(const QString& text, MessageKind kind) { return {false, text, kind}; }
};
