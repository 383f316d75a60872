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
    // Which of a label and its field keeps its place when labels stay beside their fields.
    enum class Lead { Label, Field };
    // Places `widget` at its design rectangle (twips); a height of 0 keeps its own height.
    void place(QWidget* widget, const QRect& twips, Anchor anchor = Anchor::Scaled, bool fixedWidth = false);
    // A label with its field: the label at (left, top), the field 50 twips after the label's
    // text, its width the layout width less the label's, vertically centred on each other.
    void placePair(QWidget* label, QWidget* field, int left, int top, int width, int labelLift,
                   Anchor anchor = Anchor::Scaled, Lead lead = Lead::Label);
    // Pairs led by their labels that start at one design left form a column: their fields
    // start 50 twips after the column's widest shown label, so the boxes line up (unless
    // labels stay beside their fields). Call it once every pair is placed and shown or hidden.
    void lineUpColumns();
    // After every resize each pair is re-aligned at 50 twips between label and field: a field
    // led by its label starts after it and is as much narrower than its scaled width as the
    // label is wide. Widths are taken afresh from the design each time, so they do not shrink
    // over several resizes. A label led by its field ends 50 twips before it whether this is on
    // or not.
    void setLabelsBesideFields(bool on);
    // Makes the head tall enough for its lowest shown box, with a margin above the lines.
    void fitHeight();
    // The head's height in twips when its lowest box ends `lowest` twips from the design's top.
    static int heightFor(int lowest);
    // The one height of every box in the head, in pixels: the tallest of the kinds of box.
    static int boxHeight();
    // The height a box is placed with: its fixed height, else its own.
    static int heightOf(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QWidget* widget;
        QRect twips;
        Anchor anchor;
        bool fixedWidth;
    };
    struct Pair {
        QWidget* label;
        QWidget* field;
        int left;        // design left of the label
        int width;       // design width of label and field together
        int labelRoom;   // twips from the label's left to the field's, less the gap
        Lead lead;
    };
    void placeField(const Pair& pair);
    void apply(const Entry& entry) const;
    void alignPair(const Pair& pair) const;
    int px(int twips) const;
    int twipsOf(int pixels) const;

    QList<Entry> m_entries;
    QList<Pair> m_pairs;
    bool m_labelsBesideFields = false;
};
