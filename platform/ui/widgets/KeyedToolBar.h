#pragma once

#include <QIcon>
#include <QToolBar>

class QAction;

namespace ui {

// A tool bar whose buttons are found by key (for dispatch) and by 1-based position with
// separators counted (windows enable and hide buttons by position).
class KeyedToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit KeyedToolBar(QWidget* parent = nullptr);

    QAction* addButton(const QString& key, const QString& caption, const QIcon& icon = {},
                       bool checkable = false);
    QAction* addSeparatorItem();
    QAction* at(int position) const;          // nullptr outside 1..count()
    QAction* byKey(const QString& key) const;
    QString keyOf(const QAction* action) const;
    int count() const;
    // Gives the button of `key` a key sequence, named in its tip; no button, nothing.
    void setShortcut(const QString& key, const QKeySequence& sequence);
    // Several; the tip names the first.
    void setShortcuts(const QString& key, const QList<QKeySequence>& sequences);

Q_SIGNALS:
    void clicked(const QString& key);
};

} // namespace ui
