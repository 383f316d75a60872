#pragma once

#include <QString>

namespace settings {

// The per-user store of remembered options, kept as one UTF-8 INI file per application under
// the user's configuration folder ($XDG_CONFIG_HOME/Pelvan/<application>.ini). It holds options
// only: rights, the administrator flag and passwords live in the in-process session.
class SettingsStore {
public:
    static QString folder();
    static void saveSetting(const QString& application, const QString& section,
                               const QString& name, const QString& value);
    static QString getSetting(const QString& application, const QString& section,
                              const QString& name, const QString& defaultValue = QString());
};

} // namespace settings
