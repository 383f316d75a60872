#pragma once

#include "platform/ui/grid/Align.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/grid/FlexRow.h"
#include "platform/ui/grid/RowBorder.h"
#include "platform/ui/grid/RowSource.h"
#include "platform/ui/grid/RowStyle.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QMetaType>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class PackedRows;

// Rows of a list grid. Grid rows 0 .. fixedRows-1 are header rows, kept apart and painted by
// the header; grid row fixedRows is model row 0. Row tints and borders are indices into a
// small style table, so a 100,000-row fill stores one int per row for them. A row appended as
// tab-separated text keeps its cells as one UTF-8 text (a cell is cut out when it is read), so
// a report of a million lines stays within a few hundred bytes a row. Between beginBulk() and
// endBulk() rows are added without notifications and the end is one reset. Rows may instead
// come from a RowSource: they are counted at once and read a page at a time when first used.
class FlexModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BorderRole = Qt::UserRole + 1;   // RowBorder of the row
    static constexpr int FigureRole = Qt::UserRole + 2;   // whether the column's format is a number's
    // Of a column's header: the texts of its header rows, each once, joined by a space, as in
    // "本期收入 单价" under a group heading.
    static constexpr int TitleRole = Qt::UserRole + 3;

    explicit FlexModel(QObject* parent = nullptr);

    int fixedRows() const { return int(m_header.size()); }
    void setFixedRows(int rows);
    int gridRows() const { return fixedRows() + int(m_rows.size()); }
    void setGridRows(int rows);
    int gridColumns() const { return m_cols; }
    void setGridColumns(int cols);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    QString displayText(int row, int col) const;
    int appendRow(const QString& tabSeparated);
    int appendRow(QStringList cells);
    // As appendRow, from UTF-8 text.
    int appendRowUtf8(QByteArray tabSeparated);
    // Takes the rows whole, each with this background and border; returns the grid row of the
    // first of them (rowCount() before, when there were none).
    int appendRows(PackedRows&& rows, const QColor& background, const RowBorder& border);
    // The same, each row in the style its look (PackedRows::append) names among `styles`; a look
    // beyond them leaves its row plain.
    int appendRows(PackedRows&& rows, const std::vector<RowStyle>& styles);
    void removeGridRow(int row);
    // Replaces the data rows with the source's, each in `style`; emptying the grid lets the
    // source go. `unread`, when made for the source (unreadRows), becomes the rows as it is.
    void setRowSource(std::shared_ptr<RowSource> source, const RowStyle& style = {}, std::vector<FlexRow> unread = {});
    // The same, each row in the style its look names among `styles`, as appendRows takes them:
    // an unread row's look is its `style` as made (0 unless set).
    void setRowSource(std::shared_ptr<RowSource> source, const std::vector<RowStyle>& styles, std::vector<FlexRow> unread);
    // The rows of a source of `count` rows before any is read, made on the thread that read the
    // source, so that the window's thread does not first touch a long list's memory.
    static std::vector<FlexRow> unreadRows(int count);
    void beginBulk();
    void endBulk();
    bool inBulk() const { return m_bulk > 0; }

    void setColumnFormat(int col, const QString& pattern);
    QString columnFormat(int col) const;
    void setColumnAlign(int col, Align align);
    void setHeaderAlign(int col, Align align);
    Qt::Alignment alignment(int row, int col) const;

    QColor rowBackground(int row) const;       // invalid: none
    void setRowBackground(int row, const QColor& color);
    RowBorder rowBorder(int row) const;
    void setRowBorder(int row, const RowBorder& border);
    bool isRowHidden(int row) const;
    // False for a row its source has not given yet; asking for its texts reads it.
    bool isRowRead(int row) const;
    void setRowHidden(int row, bool hidden);
    QList<int> hiddenDataRows() const;         // model rows

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool isCell(const QModelIndex& index) const;
    QString title(int col) const;
    using Style = RowStyle;
    struct Column {
        QString pattern;
        DisplayFormat format;
        Align align = Align::General;
        Align headerAlign = Align::Center;
    };
    using Row = FlexRow;

    int pushRow(Row&& row);
    Row* rowAt(int row);
    const Row* rowAt(int row) const;
    // Reads the source's page that holds the unread model row `r`.
    void readPage(int r);
    int styleIndex(const Style& style);
    // Each look's place in the table of styles; a look without a style leaves the row plain.
    std::function<int(int)> lookStyles(const std::vector<RowStyle>& styles);
    void restyle(int row, const std::function<void(Style&)>& change);
    void rowChanged(int modelRow);

    std::vector<QStringList> m_header;
    std::vector<RowBorder> m_headerBorders;
    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    std::vector<Style> m_styles{Style{}};
    std::shared_ptr<RowSource> m_source;
    int m_cols = 0;
    int m_bulk = 0;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::RowBorder)
