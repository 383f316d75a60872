#pragma once

#include <QString>
#include <sys/types.h>

namespace db {

// The file a path leads to (symbolic links followed): its device and inode, and its kind. A
// program works in a set only while the set's name leads to the file it opened, and opens
// nothing that is not a regular file: opening a named pipe waits for a writer that never comes,
// and a device is no set.
class FileIdentity {
public:
    // What `path` leads to now; exists() is false when it leads nowhere.
    static FileIdentity of(const QString& path);

    bool exists() const { return m_exists; }
    bool isRegularFile() const;
    // Whether `path` leads to this very file now: one look at the path.
    bool isAt(const QString& path) const;

    // What the file is when it is no regular file, to follow a "：" ("它是命名管道，不是普通
    // 文件"); empty for a regular file or none.
    QString notRegular() const;
    // The refusal to open `path` when it leads to something that is not a regular file, saying
    // what it is; empty otherwise.
    static QString refusalToOpen(const QString& path);
    // Why a write to the set at `path` was refused: its name no longer leads to the file opened.
    static QString movedAway(const QString& path);
    // Why a write to the set at `path` was not reported done: its name led elsewhere once it
    // had committed, so it may or may not be in the file.
    static QString movedWhileSaving(const QString& path);

private:
    bool m_exists = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    mode_t m_mode = 0;
};

} // namespace db
