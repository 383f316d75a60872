#pragma once

#include "platform/component/Component.h"

#include <QString>
#include <memory>

namespace component {

// Creates a module's public class by its class identifier "<Library>.<Class>", loading
// lib<Library>.so from the application folder. Returns nullptr with a message in `error`
// when the library or the class is missing; the program stays up.
std::unique_ptr<Component> createObject(const QString& classId, const QString& appFolder,
                                        QString* error = nullptr);

// createObject + a check that the object is of the interface the caller needs.
template <typename Interface>
std::unique_ptr<Interface> createAs(const QString& classId, const QString& appFolder, QString* error = nullptr)
{
    std::unique_ptr<Component> object = createObject(classId, appFolder, error);
    if (!object)
        return nullptr;
    if (auto* typed = dynamic_cast<Interface*>(object.get())) {
        object.release();
        return std::unique_ptr<Interface>(typed);
    }
    if (error)
        *error = QStringLiteral("部件 %1 不支持所需的接口").arg(classId);
    return nullptr;
}

} // namespace component
