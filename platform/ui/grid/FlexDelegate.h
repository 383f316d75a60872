#pragma once

#include <QStyledItemDelegate>

class QHeaderView;

namespace ui {

// Paints list-grid cells: row tint, formatted text with the column's alignment, and the row's
// border lines over the light grid lines. Selected rows are highlighted as a whole.
class FlexDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FlexDelegate(const QHeaderView* columns, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintFocusedRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, bool firstCell,
                         bool lastCell) const;

    const QHeaderView* m_columns;
};

} // namespace ui
