#pragma once

#include <QKeySequence>
#include <QList>

namespace ui {

// The keys a list window takes for 新增, as in every package a clerk has used: Ctrl+N and
// Insert, after a window's own key.
inline QList<QKeySequence> newEntryKeys(const QKeySequence& own = {})
{
    QList<QKeySequence> keys;
    if (!own.isEmpty())
        keys << own;
    return keys << QKeySequence(Qt::CTRL | Qt::Key_N) << QKeySequence(Qt::Key_Insert);
}

} // namespace ui
