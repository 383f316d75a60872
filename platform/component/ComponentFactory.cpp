/*
 * Turns a class identifier into a live object by loading a shared library and calling the create
 * function it exports. Each failing step reports its own message and returns nullptr, so later
 * steps can rely on the earlier ones.
 */
#include "platform/component/ComponentFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace component {

std::unique_ptr<Component> createObject(const QString& classId, const QString& appFolder, QString* error)
{
    auto setError = [&](const QString& text) { if (error) *error = text; };
    const int dot = classId.indexOf(QLatin1Char('.'));
    // Both sides of the first dot must be non-empty: "A", ".A" and "A." are refused, while "A.B.C"
    // means class "B.C" in library "A".
    if (dot <= 0 || dot == classId.size() - 1) {
        setError(QStringLiteral("部件标识无效: %1").arg(classId));
        return nullptr;
    }
    const QString libraryName = classId.left(dot);
    const QString className = classId.mid(dot + 1);
    const QString path = QDir(appFolder).filePath(QStringLiteral("lib") + libraryName + QStringLiteral(".so"));
    if (!QFileInfo::exists(path)) {
        setError(QStringLiteral("找不到部件库 %1，请重新安装系统。").arg(path));
        return nullptr;
    }
    // Libraries stay loaded for the life of the process, as the objects they made may outlive
    // any one caller.
    QLibrary library(path);
    // Makes unresolved symbols fail in load(), where they can be reported, not in a later call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        setError(QStringLiteral("无法加载部件库 %1: %2").arg(path, library.errorString()));
        return nullptr;
    }
    auto create = reinterpret_cast<CreateFunction>(library.resolve("pelvanCreateComponent"));
    if (!create) {
        setError(QStringLiteral("部件库 %1 不是本系统的部件").arg(path));
        return nullptr;
    }
    std::unique_ptr<Component> object(create(className.toUtf8().constData()));
    if (!object) {
        setError(QStringLiteral("部件库 %1 中没有类 %2").arg(libraryName, className));
        return nullptr;
    }
    object->setAppPath(appFolder);
    return object;
}

} // namespace component
