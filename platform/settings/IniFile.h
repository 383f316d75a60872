#pragma once

#include <QString>

namespace settings {

// A UTF-8 profile file: "[section]" lines and "key=value" lines. Section and key names are
// matched without regard to case; a key written again keeps its place and its first spelling.
// Values are kept whole (no length cut) and read back without surrounding spaces, as profile
// files always did. Reads of a missing or unreadable file behave as an
// empty file; writes create the file and are replaced atomically.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    // The stored value, or a null QString when the key is missing.
    QString read(const QString& section, const QString& key) const;
    bool write(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_path;
};

} // namespace settings
