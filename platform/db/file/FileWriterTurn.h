#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <sys/types.h>

namespace db {

// The order in which programs write to one account-set file. The engine lets one writer in at
// a time, but a writer it keeps out only tries again now and then, so on a busy computer one
// can lose every race to the others for as long as it waits. Before its outermost write
// transaction a program therefore queues for its turn on the file "<set>-writer" beside the
// set: each waits behind the ones that asked before it, and the holder's record there names it
// to those waiting. A program that asks again at once, as a run of writes does, keeps the turn
// for a few writes in a row. The system lets go of a program's place when the program ends,
// however it ends. Only a wait on one write that lasts longer than the patience is given up.
//
// The connections of one process to one set share its place, so they never wait for each other
// here (the engine still lets them in one at a time); a process keeps the turn while any of
// them holds it.
class FileWriterTurn : public std::enable_shared_from_this<FileWriterTurn> {
public:
    // This process's turn on the set at `setPath`; nullptr where the set has no lock file (no
    // program has logged in to it: a set being made or replaced, which one program writes) or
    // the turn file cannot be written there. The engine's own waiting then orders the writers.
    static std::shared_ptr<FileWriterTurn> of(const QString& setPath);
    ~FileWriterTurn();
    FileWriterTurn(const FileWriterTurn&) = delete;
    FileWriterTurn& operator=(const FileWriterTurn&) = delete;

    struct Wait {
        enum class Outcome {
            Taken,     // the turn is this process's until pass()
            Skipped,   // go on without it: another program holds the set alone, or no place could be had
            TooLong    // one holder kept the set for longer than the patience
        } outcome = Outcome::Skipped;
        QString holder;   // for TooLong: the holder's record (see ClaimHolder)
    };
    // Waits for the turn, in the order asked.
    Wait take();
    // Gives back a turn taken.
    void pass();

    // The operator whose writes this program's record names from now on.
    static void nameWriter(int operatorId);
    // How long a writer waits for one holder before it gives up: 10 s unless changed.
    static std::chrono::milliseconds patience();
    static void setPatience(std::chrono::milliseconds patience);

private:
    // Kept: given back by this process's writers, but held a moment for one asking again.
    enum class State { Idle, Waiting, Held, Kept };
    struct Holder {
        QByteArray stamp;   // the turn's own
        QString record;
    };
    using Clock = std::chrono::steady_clock;
    // Whether the wait for the holder `seen` has lasted the patience; `seen` and `since`
    // follow the holders as they change.
    struct Patience {
        std::optional<QByteArray> seen;
        Clock::time_point since = Clock::now();
    };

    FileWriterTurn(QString setPath, int fd, void* shared);
    bool drawTicket();
    // Whether the holder of `ticket` is done with its place (it locks it for a moment to see).
    bool placeFree(qint64 ticket) const;
    // The word the holder of `ticket` bumps, waking whoever waits behind it, once done.
    std::atomic<quint32>& doneWord(qint64 ticket) const;
    // Waits, as this process's first waiter, for the place before its own; the lock is held
    // except while asleep.
    Wait lead(std::unique_lock<std::mutex>& lock);
    // Waits while another thread of this process leads the wait.
    Wait follow(std::unique_lock<std::mutex>& lock);
    // Why to stop waiting, if at all: another program holds the set alone, or one holder
    // stayed for the whole patience.
    std::optional<Wait> reasonToStop(Patience& patience) const;
    void waitBehind(qint64 ticket);
    void grant();
    // Holds the turn for one more write on this place.
    void holdOnceMore();
    void letGo();
    // Whether another program has asked for the turn since this process did.
    bool othersWait() const;
    // Lets go of a kept turn once no writer here asked again in time.
    void keep();
    Holder holder() const;

    const QString m_setPath;   // resolved
    const int m_fd;
    void* const m_shared;      // the file's words, mapped
    const pid_t m_owner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Idle;
    int m_users = 0;       // this process's connections in or waiting for the turn
    bool m_leading = false;    // a thread of this process waits for the place before
    qint64 m_ticket = -1;  // this process's place in the queue
    int m_inARow = 0;      // turns this process had in a row on its place
    Clock::time_point m_keptUntil;
    bool m_keeper = false;     // the thread that lets go of kept turns runs
};

} // namespace db
