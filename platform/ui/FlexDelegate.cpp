/*
 * Paints a table cell entirely by itself, without the base class: fill first, then the text
 * shortened to fit, then the row's border on top, so that the fill cannot cover the lines.
 * Colours, alignment and border come from the model's roles, the palette filling in where no
 * background is given.
 */
#include "platform/ui/FlexDelegate.h"

#include "platform/ui/FlexModel.h"

#include <QHeaderView>
#include <QPainter>

namespace ui {

namespace {

constexpr int kTextMargin = 3;

} // namespace

FlexDelegate::FlexDelegate(const QHeaderView* columns, QObject* parent)
    : QStyledItemDelegate(parent), m_columns(columns)
{
}

void FlexDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    QColor fill = background.isValid() ? background.value<QColor>() : option.palette.color(QPalette::Base);
    // Selection wins over a background set by the model.
    if (selected)
        fill = option.palette.color(QPalette::Highlight);
    painter->fillRect(option.rect, fill);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QRect textRect = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, index.data(Qt::TextAlignmentRole).toInt(), text);

    const auto border = index.data(FlexModel::BorderRole).value<RowBorder>();
    if (!border.any())
        return;
    // The row's side lines belong on its first and last shown cells.
    const int first = m_columns->logicalIndexAt(0);
    // length() is the summed pixel width of the columns, hence the - 1: three columns of 100 give
    // 300, and pixel 299 is the last one.
    const int last = m_columns->logicalIndexAt(m_columns->length() - 1);
    border.paint(*painter, option.rect, index.column() == first, index.column() == last);
}

} // namespace ui
