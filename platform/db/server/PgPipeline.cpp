#include "platform/db/server/PgPipeline.h"

#include "platform/db/server/AnswerWait.h"

namespace db::PgPipeline {

namespace {

// Hands one entry to the connection; false when it refuses, which only a lost one does.
bool handOver(PGconn* conn, const Queued& q)
{
    if (q.flush)
        return PQsendFlushRequest(conn) == 1;
    if (!q.key.isEmpty())
        return PQsendPrepare(conn, q.name.constData(), q.text.constData(), int(q.bound->types.size()), q.bound->types.data()) == 1;
    if (q.bound)
        return PQsendQueryPrepared(conn, q.name.constData(), int(q.bound->values.size()), q.bound->pointers.data(),
                                   q.bound->lengths.data(), q.bound->formats.data(), 0)
               == 1;
    return PQsendQueryParams(conn, q.text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

// What a failure says of the batch: a refusal the server sent (severity ERROR) ends the
// transaction, and one that ended the session (FATAL, PANIC) ended it too; one libpq makes of a
// lost connection carries no severity, and says nothing.
void noteFailure(const PGresult* failure, BatchReach& reach)
{
    const char* severity = PQresultErrorField(failure, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (!severity || !*severity)
        return;
    if (qstrcmp(severity, "ERROR") == 0)
        reach.refused();
    else
        reach.ended();
}

} // namespace

Sent send(PGconn* conn, AnswerWait& waiting, const std::vector<Queued>& queued, int afterFlushSeconds)
{
    Sent result;
    result.results.resize(queued.size());
    size_t handed = 0;
    if (PQenterPipelineMode(conn) == 1) {
        while (handed < queued.size() && handOver(conn, queued[handed]))
            ++handed;
        // The sync point sends what is queued (a lost connection refuses it, when some may have
        // gone), and counts as the batch's last entry.
        if (handed == queued.size() && PQpipelineSync(conn) == 1)
            ++handed;
    }
    result.reach.handedOver(handed);
    // Each statement's results end with a null one; after the first failure the server skips
    // the rest up to the sync point.
    for (size_t i = 0; i < queued.size() && i < handed && PQstatus(conn) == CONNECTION_OK; ++i) {
        // What follows a flush request is the commit, which the server answers in a moment.
        if (queued[i].flush) {
            waiting.limitTo(afterFlushSeconds);
            if (result.failed < 0)
                result.reach.answered();
            continue;
        }
        bool answered = false;
        while (PGresult* raw = waiting.next()) {
            PgResult one;
            one.result.reset(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_FATAL_ERROR && result.failed < 0) {
                noteFailure(raw, result.reach);
                result.failure = std::move(one);
                result.failed = int(i);
            } else if (!result.results[i].get() && status != PGRES_PIPELINE_ABORTED) {
                result.results[i] = std::move(one);
                answered = true;
            }
        }
        if (answered && result.failed < 0 && PQstatus(conn) == CONNECTION_OK)
            result.reach.answered();
    }
    // The statements after a COMMIT run in a transaction of their own, which ends at the sync
    // point: it has ended when the sync point is answered.
    while (PQstatus(conn) == CONNECTION_OK) {
        const PgResult sync{{waiting.next(), PQclear}};
        if (!sync.get())
            break;
        if (PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC) {
            if (result.failed < 0)
                result.reach.answered();
            break;
        }
    }
    PQexitPipelineMode(conn);
    if (PQstatus(conn) != CONNECTION_OK)
        result.reach.lost();
    return result;
}

} // namespace db::PgPipeline
