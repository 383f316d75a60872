#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/prompts/PromptService.h"

#include <QString>
#include <optional>

// Whole account-set files: backup, restore and compaction. A file is only ever replaced by a
// complete, synced copy renamed over it, so a failure or a crash at any moment leaves either
// the old file or the new one, never a part of either. A file named through links is written
// where the links lead, and the links stay links. A log that a set no longer there left beside
// the name a file goes under is removed first (db::StaleLog).
//
// A set on a server is backed up into a file set made from one snapshot of it, restored from a
// file set in one transaction that empties the server set, copies every table and gives the
// set's clerks' role its rights, and compacted by the server's own upkeep; restore and
// compaction need the set to itself there too.
namespace AccountSetFiles {

struct Result {
    bool ok = false;
    QString message;
    ui::Icon icon = ui::Icon::Warning;
};

enum class Existing { Keep, Replace };

// A consistent copy of the set at `openFile` as the file `target`, taken while others may go
// on working in the set. An existing target is kept (the backup is refused), or replaced only
// once the copy is complete. Refused when the set's file has other hard links, and when the
// target is a folder or its folder is missing.
Result backup(const QString& openFile, const QString& target, Existing existing = Existing::Keep);
// Replaces (or creates) `target` with a copy of the account set `source`. Refused when the
// source is not an account set (the refusal names the source), when the target is the open
// set (however its path is spelt), a folder or in a missing folder, when another program has
// the target open or when the target's file has other hard links.
Result restore(const QString& source, const QString& target, const QString& openFile);
// The refusals of restore() that need neither file read: the target is the open set, or the
// source itself. Asked before the operator is asked to replace the target.
std::optional<Result> refusedRestore(const QString& source, const QString& target, const QString& openFile);
// Rewrites the set at `file` without its free space. Needs the set to itself; refused when the
// set's file has other hard links.
Result compact(const QString& file);
// What a compaction of a server set reports when done.
QString serverCompactDone();

// Empty when `path` is an account set that passes the integrity check; else why it is not.
// Read as a logged-in program reads it, the set is first repaired of what an interrupted
// writer left; ReadOnly leaves the file exactly as it is.
QString accountSetProblem(const QString& path, db::Connection::OpenMode mode = db::Connection::OpenMode::ExistingFile);
// The chosen file name, with ".<extension>" added when it has none, so that the open dialogs
// (which list only their own extensions) show the file later.
QString withExtension(const QString& chosen, const QString& extension);
// A name typed into a file box, taken as the save dialog would take it: with ".<extension>"
// when it has none, and in the folder the dialog opens in when it names no folder.
QString typedTarget(const QString& typed, const QString& extension);
// Why no file can be made as `file`: the name is a folder's, or its folder is missing or no
// folder. Empty when a file can go there.
QString placeProblem(const QString& file);
// Whether the two paths name one file (relative, linked and differently spelt paths alike).
bool sameFile(const QString& a, const QString& b);

} // namespace AccountSetFiles
