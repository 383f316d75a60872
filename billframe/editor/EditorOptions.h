#pragma once

#include <QString>

// The editor's four remembered options, one set per user and bill kind. Absent values take
// their defaults; any AfterSaveNew other than 0 acts as 1, any other option other than 1 as 0.
struct EditorOptions {
    int AfterSaveNew = 1;
    int CopyHeader = 0;
    int CopyEntry = 0;
    int ItemNotice = 0;

    static EditorOptions read(const QString& settingsKey);
    void write(const QString& settingsKey) const;
};
