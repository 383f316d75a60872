#pragma once

#include <QString>
#include <optional>

// The count of list columns an operator freezes, kept as text in the settings file.
namespace frozencolumns {

// A stored or typed count: a number, rounded half to even; nothing for any other text.
std::optional<int> count(const QString& text);
// Asks "请输入锁定列数(整型)" with the stored count as the suggestion; nothing when the answer is
// empty (cancelled) or not a number. The caller checks the range.
std::optional<int> ask(const QString& stored, const QString& title);

} // namespace frozencolumns
