#pragma once

#include <QString>

namespace component {

// Base of every module's public class. A module library exports
//   extern "C" component::Component* pelvanCreateComponent(const char* className);
// which returns a new object of the named class, or nullptr for a name it does not know.
class Component {
public:
    virtual ~Component() = default;
    // The application folder, set by the creator before it calls an entry member.
    virtual void setAppPath(const QString& path) { m_appPath = path; }
    QString appPath() const { return m_appPath; }

private:
    QString m_appPath;
};

using CreateFunction = Component* (*)(const char* className);

} // namespace component

#define PELVAN_EXPORT_COMPONENTS extern "C" __attribute__((visibility("default")))
