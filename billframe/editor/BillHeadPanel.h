#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// The bill head above the lines grid. Its controls are placed in twips as the layout rows
// give them, relative to the 11385-twip-wide design, and follow the window's width in
// proportion; right-anchored ones keep their distance to the right edge.
class BillHeadPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 11385;
    static constexpr int Top = 600;       // design top of the head (under the tool bar)
    static constexpr int Bottom = 1950;   // design top of the lines grid

    explicit BillHeadPanel(QWidget* parent = nullptr);

    enum class Anchor { Scaled, Right };
    // Places `widget` at its design rectangle (twips); a height of 0 keeps its own height.
    void place(QWidget* widget, const QRect& twips, Anchor anchor = Anchor::Scaled, bool fixedWidth = false);
    // A label with its field: the label at (left, top), the field 50 twips after the label's
    // text, its width the layout width less the label's, vertically centred on each other.
    void placePair(QWidget* label, QWidget* field, int left, int top, int width, int labelLift,
                   Anchor anchor = Anchor::Scaled);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QWidget* widget;
        QRect twips;
        Anchor anchor;
        bool fixedWidth;
    };
    void apply(const Entry& entry) const;
    int px(int twips) const;
    int twipsOf(int pixels) const;

    QList<Entry> m_entries;
};
