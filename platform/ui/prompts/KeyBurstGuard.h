#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace ui {

// Keeps keys typed faster than a person types out of a box: a barcode scanner goes on typing
// its digits and Enter whatever window is in front, and its Enter must not answer a question
// that opened meanwhile. While the guard lives, a key press meant for `box` that comes within
// MinGapMs of the box opening or of the key before it is dropped; a key pressed by a person
// who has read the box gets through.
class KeyBurstGuard : public QObject {
public:
    static constexpr qint64 MinGapMs = 50;

    explicit KeyBurstGuard(QWidget& box);
    ~KeyBurstGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        const void* event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
        bool operator==(const Press&) const = default;
    };

    QWidget& m_box;
    QElapsedTimer m_sinceLastKey;
    Press m_last;
    bool m_dropping = false;
};

} // namespace ui
