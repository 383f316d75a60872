#pragma once

#include <QHash>
#include <QSet>
#include <QTableView>

class QScrollBar;

namespace ui {

// A table view that scrolls sideways by whole columns and keeps its first sections fixed.
// The view's own horizontal bar stays at 0; an external bar picks the leftmost scrolling
// section, and the sections between the fixed block and it are hidden. Hiding by the caller
// is tracked apart, so scrolling never changes what the caller hid.
class GridViewBase : public QTableView {
    Q_OBJECT
public:
    explicit GridViewBase(QWidget* parent = nullptr);

    // markEdge draws the frozen edge after the fixed block.
    void setFixedSections(int count, bool markEdge = true);
    int fixedSections() const { return m_fixed; }
    int leftSection() const { return m_left; }
    void setLeftSection(int section);
    void scrollColumns(int step);            // by shown columns, as the bar's arrows do
    void setSectionHiddenByCaller(int section, bool hidden);
    bool isSectionHiddenByCaller(int section) const { return m_callerHidden.contains(section); }
    // Widths go through here: a section hidden by scrolling keeps its width.
    void setSectionWidth(int section, int px);
    int sectionWidth(int section) const;
    // The pixels that show the section's widest text whole, of its heading and of the first few
    // hundred shown rows, with the cell's margins.
    int textWidth(int section) const;
    void setColumnBarVisible(bool visible);
    QScrollBar* columnBar() const { return m_bar; }
    // Re-applies hidden sections after the model's columns changed.
    void refreshSections();
    // Scrolls by whole columns: a column left of the leftmost one becomes the leftmost, one cut
    // off at the right brings enough columns in to fit.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void leftSectionChanged(int oldLeft, int newLeft);

protected:
    // The width of the section's heading text.
    virtual int headingWidth(int section) const;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    int firstScrollable() const;
    int maxLeft() const;
    void applyLeft();
    void updateBar();
    bool fitsFrom(int left, int section) const;
    int fixedWidth() const;
    int nextShown(int section, int step) const;

    QScrollBar* m_bar;
    QSet<int> m_callerHidden;
    QHash<int, int> m_widths;
    int m_fixed = 0;
    int m_left = 0;
    bool m_barVisible = true;
    bool m_markEdge = true;
    bool m_applying = false;
};

} // namespace ui
