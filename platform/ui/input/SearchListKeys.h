#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

namespace ui {

class FlexGrid;

// The keys of a picker made of a search box over a list: Down or Page Down in the box goes to
// the list, Up on the list's first row comes back, Enter in the box goes to the list once it
// holds rows, and Enter on the list runs `onEnter` (pick the current row).
// Given `listsTyped` (whether the list shows what the box holds), Enter in the box runs
// `onEnter` as well while the list holds rows and shows what was typed: type, the list
// follows, Enter picks; a changed text is searched first.
class SearchListKeys : public QObject {
    Q_OBJECT
public:
    // The keys live as long as `search`.
    static void attach(QLineEdit* search, FlexGrid* list, std::function<void()> onEnter,
                       std::function<bool()> listsTyped = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchListKeys(QLineEdit* search, FlexGrid* list, std::function<void()> onEnter, std::function<bool()> listsTyped);
    bool listHasRows() const;
    bool picksFromBox() const;

    QLineEdit* m_search;
    FlexGrid* m_list;
    std::function<void()> m_onEnter;
    std::function<bool()> m_listsTyped;
};

} // namespace ui
