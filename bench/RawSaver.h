#pragma once

#include "BareDb.h"
#include "InboundBills.h"

// The same writes as the bill save, each as bare SQL does it best: counters taken by the update
// that moves them, the number looked up through its index, the stock posted and its emptied
// rows removed by one statement each over the bill's own items; on a server sent in two round
// trips, the counters first and then everything the bill writes with its commit.
class RawSaver {
public:
    explicit RawSaver(const QString& setName) : m_db(setName) {}

    void save(const InboundBills::Bill& lines);

private:
    BareDb m_db;
};
