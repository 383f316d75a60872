#pragma once

#include <QString>
#include <sys/stat.h>

// A work file beside an account-set file, "<target>.<32 hex digits>.pelvan-tmp", written whole
// and then put in the target's place. It is made empty with the protection it keeps, before a
// byte goes into it, and stays locked while it is written, so that removeLeftovers() takes
// only the work files of runs that ended before their work did.
class AccountSetTemp {
public:
    // Makes the file with the permission bits `mode` and, as far as the system allows, the
    // owner and group of `model`. Throws db::DbError.
    AccountSetTemp(const QString& target, const struct stat& model, mode_t mode);
    // Removes the file and its journals unless it was put in place.
    ~AccountSetTemp();
    AccountSetTemp(const AccountSetTemp&) = delete;
    AccountSetTemp& operator=(const AccountSetTemp&) = delete;

    QString path() const { return m_path; }
    // Flushes the written file to the disk. Throws db::DbError.
    void sync() const;
    // The file now lives under the target's name; nothing is left to remove.
    void placed() { m_placed = true; }

    // Removes from `folder` the work files (and their journals) that no running program
    // holds any more; leaves every other file alone.
    static void removeLeftovers(const QString& folder);

private:
    QString m_path;
    int m_fd = -1;
    bool m_placed = false;
};
