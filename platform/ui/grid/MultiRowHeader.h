#pragma once

#include <QColor>
#include <QHeaderView>
#include <QSet>

namespace ui {

class FlexModel;

// The list grid's horizontal header: paints every fixed row, merging equal neighbours across
// a row and equal cells down a column where asked. Dragging section edges resizes columns;
// clicks never sort.
class MultiRowHeader : public QHeaderView {
    Q_OBJECT
public:
    MultiRowHeader(FlexModel* model, QWidget* parent);

    void setRowHeightPx(int fixedRow, int px);
    int rowHeightPx(int fixedRow) const;
    int defaultRowHeightPx() const;
    void setFixedBackground(const QColor& color);
    QColor fixedBackground() const { return m_background; }
    void setMergeAcross(int fixedRow, bool merge);
    void setMergeDown(int col, bool merge);
    QRect span(int row, int col) const;       // (col, row, cols, rows) in grid numbering
    // The widest of a column's heading texts that it does not share with another column.
    int textWidth(int col) const;
    void updateHeight();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool sameAcross(int row, int a, int b) const;
    bool sameDown(int col, int a, int b) const;
    int rowTop(int row) const;
    void paintCell(QPainter& painter, int row, int col, const QRect& cellSpan);

    FlexModel* m_model;
    QList<int> m_rowHeights;
    QSet<int> m_mergeAcrossRows;
    QSet<int> m_mergeDownCols;
    QColor m_background{174, 198, 230};
};

} // namespace ui
