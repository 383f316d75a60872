#pragma once

#include "BareDb.h"
#include "InboundBills.h"

// The same writes as the bill save, each as bare SQL does it best: counters taken by the update
// that moves them, the number looked up through its index, the stock posted and its emptied
// rows removed by one statement each over the bill's own items; on a server sent in two round
// trips, the counters first and then everything the bill writes with its commit.
class RawSaver {
public:
    // Where a file set's commits stand once saved: in the write-ahead log, copied into the file
    // now and then as plain WAL does, or copied into the file before the save is done, as the
    // program copies them so that moving the file takes every save along.
    enum class Commits { InTheLog, InTheFile };

    explicit RawSaver(const QString& setName, Commits commits = Commits::InTheFile);

    void save(const InboundBills::Bill& lines);

private:
    BareDb m_db;
    Commits m_commits;
};
