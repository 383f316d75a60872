#include "platform/db/file/ResolvedPath.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace db {

namespace {

// As many links as the system itself follows before it gives up on a loop.
constexpr int kMaxLinks = 40;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

QString resolvedPath(const QString& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The existing part resolves at once; only a link to a missing target is left to follow.
    fs::path resolved = fs::weakly_canonical(fs::absolute(fsPath(path), ec), ec);
    if (ec)
        return QFileInfo(path).absoluteFilePath();
    for (int link = 0; link < kMaxLinks && fs::is_symlink(fs::symlink_status(resolved, ec)); ++link) {
        const fs::path target = fs::read_symlink(resolved, ec);
        if (ec)
            break;
        fs::path next = fs::weakly_canonical(resolved.parent_path() / target, ec);
        if (ec)
            break;
        resolved = std::move(next);
    }
    return QFile::decodeName(QByteArray::fromStdString(resolved.string()));
}

} // namespace db
