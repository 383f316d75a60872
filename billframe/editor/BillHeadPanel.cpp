/*
 * Keeps the design rectangle of every placed control in twips and works out its pixels from that
 * whenever the head changes width. place() records an entry and applies it at once; placePair()
 * adds a label and field as two entries plus a pair that ties them. A resize first applies all
 * entries and then aligns the pairs, because alignment reads the geometry just set.
 * lineUpColumns() and fitHeight() look at which widgets are hidden, so they belong after the
 * controls have been placed and shown or hidden.
 */
#include "billframe/editor/BillHeadPanel.h"

#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/input/SearchCombo.h"

#include <QLineEdit>
#include <QResizeEvent>

namespace {

constexpr int kLabelGap = 50;
constexpr int kBottomMargin = 90;   // between the lowest box and the lines grid

} // namespace

BillHeadPanel::BillHeadPanel(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(px(Bottom - Top));
}

int BillHeadPanel::px(int twips) const
{
    return ui::GridUnits::twipsToPixels(twips, ui::GridUnits::screenDpi());
}

int BillHeadPanel::twipsOf(int pixels) const
{
    return ui::GridUnits::pixelsToTwips(pixels, ui::GridUnits::screenDpi());
}

// A box given one height for the whole head keeps it; others take their own.
int BillHeadPanel::heightOf(const QWidget* widget)
{
    const int fixed = widget->minimumHeight();
    return fixed > 0 && fixed == widget->maximumHeight() ? fixed : widget->sizeHint().height();
}

void BillHeadPanel::place(QWidget* widget, const QRect& twips, Anchor anchor, bool fixedWidth)
{
    QRect rect = twips;
    if (rect.height() <= 0)
        rect.setHeight(twipsOf(heightOf(widget)));
    if (rect.width() <= 0)
        rect.setWidth(twipsOf(widget->sizeHint().width()));
    // Entries are stored relative to the head's own top: a design top of 700 becomes 100.
    m_entries << Entry{widget, rect.translated(0, -Top), anchor, fixedWidth};
    apply(m_entries.last());
}

void BillHeadPanel::placePair(QWidget* label, QWidget* field, int left, int top, int width, int labelLift,
                              Anchor anchor, Lead lead)
{
    const int labelWidth = twipsOf(label->sizeHint().width());
    const int fieldHeight = twipsOf(heightOf(field));
    const int labelHeight = twipsOf(label->sizeHint().height());
    m_pairs << Pair{label, field, left, width, labelWidth, lead};
    place(field, QRect(left, top, width, fieldHeight), anchor);
    // placeField() finds the field among the entries, so the field has to be placed first. The
    // label follows with a fixed width, so that scaling cannot cut its text.
    placeField(m_pairs.last());
    place(label, QRect(left, top + (fieldHeight - labelHeight) / 2 - labelLift, labelWidth, labelHeight), anchor, true);
}

void BillHeadPanel::placeField(const Pair& pair)
{
    for (Entry& entry : m_entries) {
        if (entry.widget != pair.field)
            continue;
        // QRect::setLeft keeps the right edge and so changes the width, which is why the width is
        // set after it. With left 120, room 900 and width 3000 the field starts at 1070 and is
        // 2100 wide. A long label leaves it at least 300.
        entry.twips.setLeft(pair.left + pair.labelRoom + kLabelGap);
        entry.twips.setWidth(std::max(pair.width - pair.labelRoom, 300));
        apply(entry);
    }
}

void BillHeadPanel::lineUpColumns()
{
    const auto inColumn = [](const Pair& pair, int left) { return pair.lead == Lead::Label && pair.left == left; };
    for (Pair& pair : m_pairs) {
        if (pair.lead != Lead::Label)
            continue;
        int room = 0;
        for (const Pair& other : std::as_const(m_pairs))
            if (inColumn(other, pair.left) && !other.label->isHidden())
                room = std::max(room, twipsOf(other.label->sizeHint().width()));
        // The pair's own label counts even while hidden, so its field never starts inside the
        // label's text should it be shown later.
        pair.labelRoom = std::max(room, twipsOf(pair.label->sizeHint().width()));
        placeField(pair);
    }
}

void BillHeadPanel::fitHeight()
{
    int lowest = Top;
    for (const Entry& entry : std::as_const(m_entries))
        if (!entry.widget->isHidden())
            lowest = std::max(lowest, Top + entry.twips.bottom());
    setMinimumHeight(px(heightFor(lowest)));
}

int BillHeadPanel::heightFor(int lowest)
{
    // A lowest edge of 1950 needs 1950 - 600 + 90 = 1440 twips; one of 1800 needs 1290 and gets
    // the design's 1350.
    return std::max(Bottom - Top, lowest - Top + kBottomMargin);
}

int BillHeadPanel::boxHeight()
{
    return std::max({QLineEdit().sizeHint().height(), ui::DatePicker().sizeHint().height(),
                     ui::SearchCombo().sizeHint().height()});
}

void BillHeadPanel::apply(const Entry& entry) const
{
    const double scale = double(width()) / px(DesignWidth);
    const QRect t = entry.twips;
    const int w = entry.fixedWidth ? px(t.width()) : int(px(t.width()) * scale);
    int x = int(px(t.left()) * scale);
    // The distance to the right edge is not scaled: a box at left 9000 and 2000 wide stays 385
    // twips from it at any window width.
    if (entry.anchor == Anchor::Right)
        x = width() - px(DesignWidth - t.left() - t.width()) - w;
    entry.widget->setGeometry(x, px(t.top()), w, px(t.height()));
}

void BillHeadPanel::setLabelsBesideFields(bool on)
{
    m_labelsBesideFields = on;
    for (const Pair& pair : std::as_const(m_pairs))
        alignPair(pair);
}

void BillHeadPanel::alignPair(const Pair& pair) const
{
    const QRect label = pair.label->geometry();
    QRect field = pair.field->geometry();
    // A field that leads widens towards its label as the head widens: the label always moves.
    if (pair.lead == Lead::Field) {
        pair.label->move(field.left() - label.width() - px(kLabelGap), label.top());
        return;
    }
    if (!m_labelsBesideFields)
        return;
    // Starts from the pair's design width, not from the field's present one, and takes the label
    // off after scaling. The floor of 300 twips keeps a narrow head from giving the field no width
    // or a negative one.
    const double scale = double(width()) / px(DesignWidth);
    field.setLeft(label.left() + label.width() + px(kLabelGap));
    field.setWidth(std::max(int(px(pair.width) * scale) - label.width(), px(300)));
    pair.field->setGeometry(field);
}

void BillHeadPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const Entry& entry : std::as_const(m_entries))
        apply(entry);
    for (const Pair& pair : std::as_const(m_pairs))
        alignPair(pair);
}
