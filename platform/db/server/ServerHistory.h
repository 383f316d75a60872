#pragma once

#include "platform/db/SavedBill.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// What this computer remembers of one set on a server (by the server's system identifier and
// the set's mark), in a small file of the user's data folder shared by every program of the
// user: the newest timeline and log position it has seen the set's server at, and the bill saves
// its programs reported saved lately (the last week's, at most the last kMaxSaves), each with
// the program that did. A server that is
// behind them is an older copy of the set; one on a newer timeline may lack the last of them.
class ServerHistory {
public:
    static constexpr int kMaxSaves = 500;
    static constexpr int kKeptDays = 7;

    struct Seen {
        int timeline = 0;
        qint64 position = 0;
        // When this computer wrote it down, in milliseconds since the epoch (seen()).
        qint64 noted = 0;
    };

    explicit ServerHistory(const QString& identity);

    Seen seen() const;
    // The server stands at `now`: kept where it is newer than what was seen.
    void see(const Seen& now);
    // A save reported saved, at the timeline and position in `bill`.
    void remember(const SavedBill& bill);
    // Takes out the remembered saves committed on a timeline older than `timeline`: this
    // program's own, and those of programs that have ended; each program that still runs finds
    // its own, whose bills its editors may still hold.
    QList<SavedBill> takeBefore(int timeline);
    // Puts saves taken out back, as this program's, when they could not be looked up.
    void putBack(const QList<SavedBill>& saves);

private:
    QString m_file;
};

} // namespace db
