#pragma once

#include <QString>

class QWidget;
struct Session;

// The full copy of the set a carry-forward keeps before it trims the set: a file set's into a
// file the operator names; a server set's into a new database beside it where the role may
// make one, else into a file.
namespace CarryForwardCopy {

// Makes the copy of the session's set, asking the operator over `parent` where it goes; what to
// say once the set is trimmed, empty when no copy was made (the operator told or drawing back).
QString made(QWidget* parent, const Session& s);

} // namespace CarryForwardCopy
