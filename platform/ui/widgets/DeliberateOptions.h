#pragma once

#include <QObject>

class QMenu;

namespace ui {

// A menu opened by its key starts on its first entry, and Enter or Space would toggle that
// entry at once when it is an option. An option of such a menu changes only when the clerk
// went to it (an arrow, its letter) or clicked it, never by the key that opened the menu
// followed by a stray Enter. Commands are left as they are.
class DeliberateOptions : public QObject {
public:
    // Guards `menu` for as long as it lives.
    static void install(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DeliberateOptions(QMenu* menu);

    QMenu* m_menu;
    bool m_moved = false;   // the highlight was moved since the menu opened
};

} // namespace ui
