#pragma once

#include <cstddef>

namespace db {

// How far a batch of statements sent to the server in one exchange got, told from what came
// back: the server answers them in order, and once it refuses one it skips the rest up to the
// batch's end. Where the connection is lost on the way, a statement handed to the connection
// whose answer never came may have run or not: its bytes may have reached the server, which
// may have run it before the loss reached it.
class BatchReach {
public:
    enum class Reach {
        Ran,       // its answer came
        Refused,   // the server refused it
        NotRun,    // the server skipped it, or it never left the program
        Unknown,   // it left the program and its answer never came
    };

    // The first `count` statements went to the connection; the rest never left the program.
    void handedOver(std::size_t count) { m_handed = count; }
    // The server answered the next statement without a refusal.
    void answered() { ++m_answered; }
    // The server refused the next statement (an error that ends the transaction, not the
    // session): it ran none of the rest.
    void refused() { m_stop = Stop::Refused; }
    // The server ended the session (a fatal error) before it answered the next statement,
    // which may have run to its end first; it ran none of the rest.
    void ended() { m_stop = Stop::Ended; }
    // The connection was lost before every answer came.
    void lost() { m_lost = true; }

    Reach of(std::size_t statement) const;
    bool isLost() const { return m_lost; }

private:
    std::size_t m_handed = 0;
    std::size_t m_answered = 0;
    enum class Stop { None, Refused, Ended } m_stop = Stop::None;   // at the statement after the answered ones
    bool m_lost = false;
};

} // namespace db
