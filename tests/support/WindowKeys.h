#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace testing_support {

// The keys a window answers by itself: the shortcuts of its actions and shortcut objects
// ("Ctrl+S", "F9"), the Alt+letter of its buttons, menus, tabs and labels that lead to a field
// ("Alt+Q"), and F1, which opens the manual in every window.
QSet<QString> keysOf(const QWidget& window);

// The Alt+letters of `window` given twice ("Alt+Q" where 确定(&Q) and 关闭(&Q) stand together);
// a letter shared by controls that are never shown at once counts too.
QStringList repeatedAltKeys(const QWidget& window);

// The Ctrl+, Alt+ and F keys the 按键 table of a manual page names for the window it tells of.
// A row whose meaning starts with a bracket names another window ("（在主窗口）"), and one that
// ends in "有明细的报表）" holds for some report windows only: both are left out, as are F7
// and F4, which open the pick list of the field the cursor is in.
QStringList keysNamedIn(const QString& pagePath);

} // namespace testing_support
