/*
 * Tracks the transaction's phase without sending anything itself. takeOpening() consumes what is
 * due, so a second call returns no opening unless another write has begun in between.
 */
#include "platform/db/server/ExchangeState.h"

#include <utility>

namespace db {

void ExchangeState::beginWrite(Connection::Writing writing)
{
    if (m_phase == Phase::Streaming) {
        // The stream's transaction is a read's: the savepoint takes the writers' turn alone.
        m_phase = Phase::StreamingWrite;
        m_writing = Connection::Writing::Alone;
        return;
    }
    m_phase = Phase::OpeningDue;
    m_writing = writing;
}

void ExchangeState::beginSnapshot()
{
    m_phase = Phase::Snapshot;
}

void ExchangeState::beginStream()
{
    m_phase = Phase::Streaming;
}

void ExchangeState::endStream()
{
    m_phase = Phase::Idle;
}

ExchangeState::Phase ExchangeState::end()
{
    // A write inside a stream falls back to Streaming, since the stream's read transaction goes
    // on; only endStream() leaves that phase for Idle.
    const Phase was = m_phase;
    if (was == Phase::StreamingWrite)
        m_phase = Phase::Streaming;
    else if (was != Phase::Streaming)
        m_phase = Phase::Idle;
    return was;
}

ExchangeState::Opening ExchangeState::takeOpening()
{
    Opening opening;
    opening.begins = m_phase == Phase::OpeningDue;
    // The exchange stands left of the || so that it always runs: an opening's own check then also
    // settles a pending request.
    opening.checksClaims = std::exchange(m_claimsCheckDue, false) || opening.begins;
    opening.writing = m_writing;
    if (opening.begins)
        m_phase = Phase::Writing;
    return opening;
}

} // namespace db
