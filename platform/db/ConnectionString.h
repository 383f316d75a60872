#pragma once

#include <QString>

namespace db {

// The session's connection string keeps the familiar "Driver=…;DBQ=<path>" form for display,
// but the file path travels beside it and is what gets opened: a path is never recovered by
// parsing the text, so a file named "a;pwd=x.qv" opens as itself.
struct ConnectionString {
    QString filePath;

    QString text() const { return QStringLiteral("Driver={SQLite3 Account Set};DBQ=") + filePath; }
    bool isEmpty() const { return filePath.isEmpty(); }
};

} // namespace db
