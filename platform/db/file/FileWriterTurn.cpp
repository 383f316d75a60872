#include "platform/db/file/FileWriterTurn.h"

#include "platform/db/AccountSetLock.h"
#include "platform/db/ClaimHolder.h"
#include "platform/db/file/FileProtection.h"
#include "platform/db/file/ResolvedPath.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace db {

namespace {

// The queue in the turn file. A program draws a ticket from the counter, holding the draw's
// byte for a few system calls only, and at once locks its place: the byte of its ticket. It
// then waits for the place of the ticket before it to be let go of, and holds the turn until
// it lets go of its own. So each waits on one place no one else waits on, and no newcomer can
// slip past a waiter that was slow to wake, as it could past waiters on one shared lock.
// A program that ends lets go of its place like a holder that is done. A holder done with its
// place also bumps the place's word in the file, which wakes the one waiting behind it at
// once; a waiter sleeps on that word a moment at a time, so it also notices a holder that
// ended without a word, and how long the holder has kept the set.
constexpr off_t kDrawByte = 0;
constexpr off_t kRecordSize = 256;        // the holder's record, at the start of the file
constexpr off_t kCounterAt = kRecordSize; // the next ticket, 8 bytes
constexpr off_t kPlacesAt = 4096;         // a byte a place, locked only
constexpr qint64 kPlaces = 4096;          // places reused round; far more than programs on a set
constexpr off_t kWordsAt = 8192;          // a word a place, bumped when it is let go of
constexpr off_t kFileSize = kWordsAt + kPlaces * off_t(sizeof(quint32));
// Never a link, never inherited, and never a wait on a named pipe put where the file belongs.
constexpr int kFileFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// How often a waiter looks whether the holder changed, or another program took the set alone.
constexpr auto kLook = std::chrono::milliseconds(50);
// A program that asks again at once, as a run of writes does, keeps its place for a few turns
// in a row: each handing over costs a wake-up and the new holder's cache, which a few writes
// share. Others wait behind at most that many of its writes.
constexpr int kTurnsInARow = 4;
constexpr auto kKeptFor = std::chrono::microseconds(500);

std::atomic<int> g_operatorId{0};
std::atomic<qint64> g_patienceMs{10000};

off_t placeOf(qint64 ticket)
{
    return kPlacesAt + off_t(ticket % kPlaces);
}

bool lockByte(int fd, off_t at, short type, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Sleeps while `word` still reads `seen`, at most `limit`; a word shared between processes.
void sleepOn(std::atomic<quint32>& word, quint32 seen, std::chrono::milliseconds limit)
{
    const struct timespec timeout {
        time_t(limit.count() / 1000), long(limit.count() % 1000) * 1000000
    };
    ::syscall(SYS_futex, reinterpret_cast<quint32*>(&word), FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

void wakeAll(std::atomic<quint32>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<quint32*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Opens the turn file of the set `set`, made with the set's protection so that whoever may
// write the set may queue; -1 when it cannot be written.
int openTurnFile(const QString& set)
{
    const QByteArray name = QFile::encodeName(set + QStringLiteral("-writer"));
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kFileFlags, 0666);
    if (fd >= 0) {
        struct stat model {};
        if (::stat(QFile::encodeName(set).constData(), &model) == 0)
            protectLike(fd, model, model.st_mode & 0666);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = ::open(name.constData(), O_RDWR | kFileFlags);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The words of the turn file `fd`, mapped; nullptr where it cannot be.
void* mapWords(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_size < kFileSize && ::ftruncate(fd, kFileSize) != 0))
        return nullptr;
    void* shared = ::mmap(nullptr, size_t(kFileSize), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return shared == MAP_FAILED ? nullptr : shared;
}

struct Registry {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<FileWriterTurn>> turns;   // by resolved set
};

Registry& registry()
{
    static Registry turns;
    return turns;
}

} // namespace

FileWriterTurn::FileWriterTurn(QString setPath, int fd, void* shared)
    : m_setPath(std::move(setPath)), m_fd(fd), m_shared(shared), m_owner(::getpid())
{
}

FileWriterTurn::~FileWriterTurn()
{
    ::munmap(m_shared, size_t(kFileSize));
    ::close(m_fd);
}

std::shared_ptr<FileWriterTurn> FileWriterTurn::of(const QString& setPath)
{
    const QString set = resolvedPath(setPath);
    Registry& turns = registry();
    const std::lock_guard<std::mutex> guard(turns.mutex);
    // A forked child inherits its parent's table but is a program of its own.
    if (std::shared_ptr<FileWriterTurn> turn = turns.turns.value(set).lock(); turn && turn->m_owner == ::getpid())
        return turn;
    if (!QFileInfo::exists(AccountSetLock::lockFilePath(set)))
        return nullptr;
    const int fd = openTurnFile(set);
    if (fd < 0)
        return nullptr;
    void* shared = mapWords(fd);
    if (!shared) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<FileWriterTurn> turn(new FileWriterTurn(set, fd, shared));
    turns.turns.insert(set, turn);
    return turn;
}

void FileWriterTurn::nameWriter(int operatorId)
{
    g_operatorId = operatorId;
}

std::chrono::milliseconds FileWriterTurn::patience()
{
    return std::chrono::milliseconds(g_patienceMs.load());
}

void FileWriterTurn::setPatience(std::chrono::milliseconds patience)
{
    g_patienceMs = patience.count();
}

bool FileWriterTurn::drawTicket()
{
    if (!lockByte(m_fd, kDrawByte, F_WRLCK, true))
        return false;
    qint64 next = 0;
    if (::pread(m_fd, &next, sizeof next, kCounterAt) != sizeof next || next < 0)
        next = 0;
    const qint64 after = next + 1;
    const bool placed = ::pwrite(m_fd, &after, sizeof after, kCounterAt) == sizeof after
                        && lockByte(m_fd, placeOf(next), F_WRLCK, false);
    lockByte(m_fd, kDrawByte, F_UNLCK, false);
    m_ticket = next;
    return placed;
}

bool FileWriterTurn::placeFree(qint64 ticket) const
{
    if (!lockByte(m_fd, placeOf(ticket), F_WRLCK, false))
        return false;
    lockByte(m_fd, placeOf(ticket), F_UNLCK, false);
    return true;
}

std::atomic<quint32>& FileWriterTurn::doneWord(qint64 ticket) const
{
    auto* words = reinterpret_cast<std::atomic<quint32>*>(static_cast<char*>(m_shared) + kWordsAt);
    return words[ticket % kPlaces];
}

void FileWriterTurn::waitBehind(qint64 ticket)
{
    // A failed wait lets this program go on; the engine still keeps the writers apart.
    if (lockByte(m_fd, placeOf(ticket - 1), F_WRLCK, true))
        lockByte(m_fd, placeOf(ticket - 1), F_UNLCK, false);
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (m_users > 0)
        grant();
    else
        letGo();   // everyone here gave up meanwhile: the place goes on to whoever waits behind
    m_changed.notify_all();
}

void FileWriterTurn::grant()
{
    m_inARow = 0;
    holdOnceMore();
}

void FileWriterTurn::holdOnceMore()
{
    m_state = State::Held;
    ++m_inARow;
    // Each turn has a stamp of its own, so that waiters measure their patience on one turn.
    QByteArray record = QByteArray::number(m_ticket) + ':' + QByteArray::number(m_inARow) + '\n'
                        + ClaimHolder::record(g_operatorId).toUtf8() + '\n';
    record = record.leftJustified(kRecordSize, ' ', true);
    // Unwritten, the record leaves the waiters to name the holder before.
    [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, record.constData(), size_t(record.size()), 0);
}

void FileWriterTurn::letGo()
{
    lockByte(m_fd, placeOf(m_ticket), F_UNLCK, false);
    m_state = State::Idle;
    std::atomic<quint32>& word = doneWord(m_ticket);
    word.fetch_add(1);
    wakeAll(word);
}

FileWriterTurn::Holder FileWriterTurn::holder() const
{
    char text[kRecordSize];
    const ssize_t size = ::pread(m_fd, text, sizeof text, 0);
    const QList<QByteArray> lines = QByteArray(text, size > 0 ? int(size) : 0).split('\n');
    return {lines.value(0), QString::fromUtf8(lines.value(1)).trimmed()};
}

std::optional<FileWriterTurn::Wait> FileWriterTurn::reasonToStop(Patience& patience) const
{
    // Work that replaces the set holds it alone without queueing; the engine tells of it.
    if (AccountSetLock::heldAloneElsewhere(m_setPath))
        return Wait{};
    // Only a holder that stays for the whole patience makes the wait give up: behind a line of
    // short writes it goes on.
    const Holder now = holder();
    const Clock::time_point at = Clock::now();
    if (now.stamp != patience.seen) {
        patience.seen = now.stamp;
        patience.since = at;
    } else if (at - patience.since >= FileWriterTurn::patience()) {
        return Wait{Wait::Outcome::TooLong, now.record};
    }
    return std::nullopt;
}

FileWriterTurn::Wait FileWriterTurn::lead(std::unique_lock<std::mutex>& lock)
{
    m_leading = true;
    std::atomic<quint32>& word = doneWord(m_ticket - 1);
    Patience patience;
    for (;;) {
        const quint32 seen = word.load();
        if (placeFree(m_ticket - 1)) {
            m_leading = false;
            grant();
            m_changed.notify_all();
            return {Wait::Outcome::Taken, QString()};
        }
        if (std::optional<Wait> stop = reasonToStop(patience)) {
            // The place is kept, and let go of once the one before is done, by a thread that
            // waits on for it; whoever here asks again meanwhile takes it on from there.
            m_leading = false;
            --m_users;
            std::thread([self = shared_from_this(), ticket = m_ticket] { self->waitBehind(ticket); }).detach();
            return *stop;
        }
        lock.unlock();
        sleepOn(word, seen, kLook);
        lock.lock();
    }
}

FileWriterTurn::Wait FileWriterTurn::follow(std::unique_lock<std::mutex>& lock)
{
    Patience patience;
    while (m_state != State::Held) {
        if (std::optional<Wait> stop = reasonToStop(patience)) {
            --m_users;
            return *stop;
        }
        m_changed.wait_for(lock, kLook);
    }
    return {Wait::Outcome::Taken, QString()};
}

FileWriterTurn::Wait FileWriterTurn::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_users;
    if (m_state == State::Kept)
        holdOnceMore();
    if (m_state == State::Held)
        return {Wait::Outcome::Taken, QString()};
    if (m_state == State::Idle) {
        if (!drawTicket()) {
            --m_users;
            return {};
        }
        m_state = State::Waiting;
        // The one before done already, the turn needs no wait.
        if (m_ticket == 0) {
            grant();
            return {Wait::Outcome::Taken, QString()};
        }
        return lead(lock);
    }
    // Another thread here leads the wait, or one waits on for a place given up.
    return follow(lock);
}

void FileWriterTurn::pass()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (--m_users > 0 || m_state != State::Held)
        return;
    if (m_inARow >= kTurnsInARow || !othersWait()) {
        letGo();
        return;
    }
    m_state = State::Kept;
    m_keptUntil = Clock::now() + kKeptFor;
    if (!m_keeper) {
        m_keeper = true;
        std::thread([self = shared_from_this()] { self->keep(); }).detach();
    }
    m_changed.notify_all();
}

bool FileWriterTurn::othersWait() const
{
    qint64 next = 0;
    return ::pread(m_fd, &next, sizeof next, kCounterAt) == sizeof next && next > m_ticket + 1;
}

void FileWriterTurn::keep()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_state == State::Kept && Clock::now() < m_keptUntil)
        m_changed.wait_until(lock, m_keptUntil);
    if (m_state == State::Kept)
        letGo();
    m_keeper = false;
}

} // namespace db
