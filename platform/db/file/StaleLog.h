#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace db {

class AccountSetLock;

// The write-ahead log ("-wal") and its index ("-shm") that SQLite keeps beside a set's name.
// SQLite finds them by the name alone, and nothing in them tells which file they belong to: a
// log left beside a name whose set was renamed away, or whose file was replaced, is played
// into the next file put under that name and breaks it. So every file goes under a set's name
// through placeUnder(), which first removes such a log: it belongs to no set any more. While
// another program holds a claim on the name, the log may be that program's, still in use, and
// nothing is put there.
class StaleLog {
public:
    // The exclusive claim on the name `setPath`, for work that puts a file under it. Refused as
    // AccountSetLock refuses it; where no file is under the name but a log lies beside it, the
    // refusal names the log and says what to do. Throws DbError.
    static std::unique_ptr<AccountSetLock> claimName(const QString& setPath);
    // Puts a finished file under the name `setPath` by `place` (a rename or a link), once the
    // log beside the name is gone. A file already under the name is being replaced, so its log
    // goes with it: work that keeps what that log holds merges it into the file first. Throws
    // DbError, naming the log, when it is in use or cannot be removed; `place` has not run then.
    static void placeUnder(const QString& setPath, const std::function<void()>& place);
};

} // namespace db
