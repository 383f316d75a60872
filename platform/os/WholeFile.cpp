/*
 * Chains open, write and commit on a QSaveFile; the first to fail leaves the old file untouched
 * and supplies the message's reason.
 */
#include "platform/os/WholeFile.h"

#include "platform/os/SystemReason.h"

#include <QDir>
#include <QSaveFile>

namespace os {

QString writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), systemReason(file));
}

} // namespace os
