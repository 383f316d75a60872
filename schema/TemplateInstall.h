#pragma once

#include <QString>

namespace schema {

struct InstallOutcome {
    bool ok = false;
    QString writtenTo;   // the file the fresh template went to
    QString note;        // a line for the build output when the set at the target was kept
    QString error;
};

// Builds the template account set and puts it at `target`, but only while the file there is
// the one the build wrote last (its checksum is kept in `stampFile`); a set someone has worked
// in is left alone and the fresh template goes beside it.
InstallOutcome installTemplate(const QString& target, const QString& stampFile);

} // namespace schema
