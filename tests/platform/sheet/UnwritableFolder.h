#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace testing_support {

// A folder no file can be created in: a read-only folder, or, for root, who is not held back
// by permissions, a "folder" that is a plain file.
class UnwritableFolder {
public:
    UnwritableFolder()
    {
        m_path = m_dir.filePath(QStringLiteral("只读"));
        if (geteuid() == 0) {
            QFile plain(m_path);
            plain.open(QIODevice::WriteOnly);
        } else {
            QDir(m_dir.path()).mkdir(QStringLiteral("只读"));
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    ~UnwritableFolder()
    {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace testing_support
