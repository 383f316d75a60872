#pragma once

#include <QByteArray>
#include <QString>

namespace os {

// Writes `bytes` as the whole of the file at `path`, in place of what was there only once all
// is written. Empty when written; otherwise why not, in Chinese, naming the file.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace os
