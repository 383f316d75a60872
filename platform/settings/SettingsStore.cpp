/*
 * Maps an application name to its INI file and hands each call to a fresh IniFile, so nothing is
 * cached and a saved value is there for the next read.
 */
#include "platform/settings/SettingsStore.h"

#include "platform/settings/IniFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace settings {

namespace {

QString fileOf(const QString& application)
{
    QString safe = application;
    // A slash becomes "_" and cannot add a folder level. Names that differ only in replaced
    // characters share a file: "A/B" and "A_B" both use A_B.ini.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.\\-\\x{4e00}-\\x{9fff}]")),
                 QStringLiteral("_"));
    return SettingsStore::folder() + QLatin1Char('/') + safe + QStringLiteral(".ini");
}

} // namespace

QString SettingsStore::folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Pelvan");
}

void SettingsStore::saveSetting(const QString& application, const QString& section,
                                   const QString& name, const QString& value)
{
    IniFile(fileOf(application)).write(section, name, value);
}

QString SettingsStore::getSetting(const QString& application, const QString& section,
                                  const QString& name, const QString& defaultValue)
{
    const QString v = IniFile(fileOf(application)).read(section, name);
    // Tests for null, not empty: an option saved as "" returns "" instead of the default.
    return v.isNull() ? defaultValue : v;
}

} // namespace settings
