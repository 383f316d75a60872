#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

namespace ui {

class GridViewBase;

// Keeps the shown columns of a grid wide enough for their texts, headings included, within
// the grid's width: a cut column grows from its base width (the width it had when fitting
// began, or the one the window set later), all of them in proportion to what they lack when
// there is no room for every text. Kept sections stay at their base width. The columns are
// fitted again whenever the rows change or the grid is resized, until fitting stops (the
// operator dragged a column).
class ColumnFitter : public QObject {
public:
    // `apply` sets a section's width in pixels the grid's own way.
    ColumnFitter(GridViewBase* view, std::function<void(int section, int px)> apply);

    void start(const QSet<int>& kept = {});
    void stop() { m_on = false; }
    // True while the fitter itself sets a width.
    bool isApplying() const { return m_applying; }
    // A width the window sets becomes the section's base; applied at the next fitting.
    void setBase(int section, int px) { m_base.insert(section, px); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowsChanged();
    void fit();
    int neededWidth(int section);

    GridViewBase* m_view;
    std::function<void(int, int)> m_apply;
    QHash<int, int> m_base;     // pixels
    QHash<int, int> m_needed;   // pixels, measured since the rows last changed
    QSet<int> m_kept;
    int m_fittedTo = -1;        // the grid width the columns were last fitted to
    bool m_on = false;
    bool m_applying = false;
    bool m_pending = false;
};

} // namespace ui
