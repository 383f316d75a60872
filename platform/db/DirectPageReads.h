#pragma once

#include "platform/db/Connection.h"

namespace db {

// For one scope, reads a connection's pages into its cache instead of through the memory
// map. Each mapped page costs a page fault on its first touch after the connection opens,
// which is more than reading it: a look-up of a few hundred scattered pages (one item's lines
// and their bills) runs several times faster this way, while long scans keep the map.
class DirectPageReads {
public:
    explicit DirectPageReads(Connection& connection);
    ~DirectPageReads();
    DirectPageReads(const DirectPageReads&) = delete;
    DirectPageReads& operator=(const DirectPageReads&) = delete;

private:
    Connection& m_connection;
    qint64 m_mapBytes;
};

} // namespace db
