#pragma once

#include <QString>

namespace db {

// What the session hands every module to reach its account set. It carries the file path
// itself, never a connection text to be parsed, so a file named "a;pwd=x.qv" opens as itself.
struct ConnectionString {
    QString filePath;

    bool isEmpty() const { return filePath.isEmpty(); }
};

} // namespace db
