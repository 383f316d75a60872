#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Refuses a second running copy of the program on this account: a lock file in the user's
// runtime folder, which a crashed instance does not leave stuck (its process is gone).
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    bool tryAcquire();
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
