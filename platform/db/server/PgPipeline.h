#pragma once

#include "platform/db/server/BatchReach.h"
#include "platform/db/server/PgBound.h"
#include "platform/db/server/PgResult.h"

#include <QString>

#include <vector>

namespace db {

class AnswerWait;

// A batch of statements sent in pipeline mode up to one sync point, so the server runs them
// without waiting for the program in between.
namespace PgPipeline {

// One entry of the batch: a prepared statement with its values, text without any, the
// preparation of a statement, or a request that the server send what it has answered so far.
struct Queued {
    QByteArray name;
    const PgBound* bound = nullptr;
    QByteArray text;
    QString sql;          // as the program wrote it, for messages
    bool flush = false;   // the flush request
    QString key;          // a preparation: the prepared statement's key in the cache

    static Queued plain(const QByteArray& text) { return {QByteArray(), nullptr, text, QString(), false, QString()}; }
    static Queued flushRequest() { return {QByteArray(), nullptr, QByteArray(), QString(), true, QString()}; }
};

// What came back: each entry's result (none for a flush request, a skipped or a failed one),
// the first failure and its entry, and how far the batch got (`reach`, where the sync point is
// the entry after the last).
struct Sent {
    std::vector<PgResult> results;
    PgResult failure;
    int failed = -1;
    BatchReach reach;
};

// Sends `queued` on `conn` and reads what comes back through `waiting`; what follows a flush
// request is waited for `afterFlushSeconds` at most. Throws nothing: a failure or a lost
// connection is in what it returns.
Sent send(pg_conn* conn, AnswerWait& waiting, const std::vector<Queued>& queued, int afterFlushSeconds);

} // namespace PgPipeline

} // namespace db
