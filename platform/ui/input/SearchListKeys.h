#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace ui {

class FlexGrid;

// The keys of a picker made of a search box over a list: Down or Page Down in the box goes to
// the list, Up on the list's first row comes back, Enter in the box goes to the list once it
// holds rows, and Enter on the list runs `onEnter` (pick the current row).
class SearchListKeys : public QObject {
    Q_OBJECT
public:
    // The keys live as long as `search`.
    static void attach(QLineEdit* search, FlexGrid* list, std::function<void()> onEnter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchListKeys(QLineEdit* search, FlexGrid* list, std::function<void()> onEnter);
    bool listHasRows() const;

    QLineEdit* m_search;
    FlexGrid* m_list;
    std::function<void()> m_onEnter;
};

} // namespace ui
