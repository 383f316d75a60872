#pragma once

#include "platform/db/Connection.h"

namespace db {

// Where a server connection's transaction stands, as this program knows it, and what its next
// exchange must carry first. A write transaction is not begun on the server at once: its
// opening (BEGIN, the writers' turn, the claims' check, the write key) goes with its first
// statement, one exchange fewer. A stream reads outside any transaction in one of its own,
// and a write begun inside it is a savepoint. Each change of phase is one of the steps below;
// the connection asks it rather than keeping flags of its own.
class ExchangeState {
public:
    enum class Phase {
        Idle,             // outside any transaction
        OpeningDue,       // a write begun here, its opening still to go with its first statement
        Writing,          // a write transaction open on the server
        Snapshot,         // a read-only transaction as of one moment
        Streaming,        // a stream's own read transaction
        StreamingWrite,   // a write begun inside that stream, as a savepoint
    };

    Phase phase() const { return m_phase; }

    // A write begins: outside any transaction its opening becomes due; inside a stream it is
    // the savepoint just sent.
    void beginWrite(Connection::Writing writing);
    void beginSnapshot();
    void beginStream();
    // The stream's transaction has ended, however it ended.
    void endStream();
    // The outermost transaction ends, committed or rolled back: returns the phase it was in.
    Phase end();

    // The next exchange also asks whether the program's claims on the set still stand.
    void checkClaimsNext() { m_claimsCheckDue = true; }
    // What the next exchange sends first; taking it means it is sent.
    struct Opening {
        bool begins = false;         // the write transaction's opening
        bool checksClaims = false;   // the claims' check (always with an opening)
        Connection::Writing writing = Connection::Writing::Alone;
    };
    Opening takeOpening();

    // Whether the next exchange carries something of its own first.
    bool openingDue() const { return m_phase == Phase::OpeningDue || m_claimsCheckDue; }
    // Whether statements now belong to a write transaction (one inside a stream is short work
    // of the stream's).
    bool writing() const { return m_phase == Phase::OpeningDue || m_phase == Phase::Writing; }
    // Whether the connection may be opened again under the next statement: nothing of a
    // transaction is on the server to be lost.
    bool mayRenew() const { return m_phase == Phase::Idle || m_phase == Phase::OpeningDue; }
    bool outside() const { return m_phase == Phase::Idle; }
    // The write under way was begun alongside others.
    bool alongside() const { return writing() && m_writing == Connection::Writing::Alongside; }

private:
    Phase m_phase = Phase::Idle;
    Connection::Writing m_writing = Connection::Writing::Alone;
    bool m_claimsCheckDue = false;
};

} // namespace db
