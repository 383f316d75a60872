#pragma once

#include "platform/ui/grid/GridViewBase.h"

#include <QPointer>
#include <functional>
#include <optional>

class QTimer;

namespace ui {

class SpreadModel;
class SpreadDelegate;
class TipLabel;
struct TipStyle;

// The sheet grid's view. Every move of the active cell goes through requestMove: commit the
// open editor, raise leavingCell, then move or stay. Positions are in grid numbering.
class SpreadView : public GridViewBase {
    Q_OBJECT
public:
    SpreadView(SpreadModel* model, QWidget* parent);
    ~SpreadView() override;

    int activeRow() const { return m_row; }
    int activeCol() const { return m_col; }
    bool requestMove(int row, int col, bool notify = true);
    void resetActiveCell();                 // after rows or columns were removed under it
    bool isEditing() const;
    bool openEditor();
    bool commitEdit();
    void cancelEdit();
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setEnterGoesDown(bool down) { m_enterGoesDown = down; }
    void setArrowsSkipLocked(bool skip) { m_arrowsSkipLocked = skip; }
    void setEntryOrder(const QList<int>& columns) { m_entryOrder = columns; }
    bool isEditable(int row, int col) const;
    // The operator's entry ends in the active cell: no cell he can type into comes after it, in
    // reading order, or the grid's owner says the entry ends there.
    bool atLastEntryCell() const;
    // Where, besides the last cell, an entry ends: a grid of conditions ends after the last one.
    void setEntryEnd(std::function<bool(int row, int col)> endsAt) { m_entryEnd = std::move(endsAt); }
    // From a cell the operator cannot type into, on to the next (previous) one he can; to the
    // other side when there is none that way.
    void enterEntryCell(bool backwards = false);
    QRect gridCellRect(int row, int col) const;   // in viewport coordinates
    // The least height that shows a line of text of the grid's font in a cell, as unsized rows have.
    int textRowHeight() const;
    void setTipStyle(const TipStyle& style);
    void setTipsEnabled(bool enabled) { m_tipsEnabled = enabled; }

    // Called by the delegate for every key that reaches an open editor; true when consumed.
    bool editorKey(QKeyEvent* event);
    void editorTextChanged();
    void editorListClosed(int index);
    void editorListStepped(int index);
    void editorButtonPressed();
    // Called by the grid when the focus left it or came back.
    void focusLeftGrid(QWidget* newFocus);
    // During the leave check: the move goes on to this cell instead.
    void redirectMove(int row, int col) { m_redirect = {row, col}; }

Q_SIGNALS:
    void leavingCell(int row, int col, int newRow, int newCol, bool* cancel);
    void editing(int row, int col);
    void edited(int row, int col);
    void dropDownPressed(int row, int col);
    void listClosed(int row, int col, int index);
    void listIndexChanged(int row, int col, int index);
    void tipRequested(int row, int col, QString* text, bool* show);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void gridDoubleClicked(int row, int col);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool navigate(int key, Qt::KeyboardModifiers modifiers);
    void leaveGrid(bool backwards);
    void pasteIntoCell(QKeyEvent* event);
    bool startTyping(QKeyEvent* event);
    void toggleCheck();
    void clearCell();
    void showTip();
    void hideTip();
    int nextColumn(int col, int step) const;
    std::pair<int, int> stepCell(int row, int col, bool backwards) const;
    std::pair<int, int> stepEntry(int row, int col, bool backwards) const;
    QList<int> entryColumns() const;
    std::pair<int, int> nextEntryCell(bool backwards) const;
    std::optional<std::pair<int, int>> entryCellFrom(bool backwards) const;
    int nextRow(int row, int step) const;
    // The cell an arrow leads to from the active one, `rowStep` rows and `colStep` columns on.
    std::pair<int, int> arrowTarget(int rowStep, int colStep) const;
    int firstColumn() const;
    int lastColumn() const;
    int pageRows() const;
    bool onButton(const QPoint& pos, int row, int col) const;
    QWidget* openEditorWidget() const;
    bool refusedValue();

    SpreadModel* m_model;
    SpreadDelegate* m_delegate;
    TipLabel* m_tip;
    QTimer* m_tipTimer;
    QPoint m_tipPos;
    int m_row = 1;
    int m_col = 1;
    QString m_textBeforeEdit;
    std::function<bool(int row, int col)> m_entryEnd;
    bool m_readOnly = false;
    bool m_enterGoesDown = false;
    bool m_arrowsSkipLocked = false;
    QList<int> m_entryOrder;   // Tab and Enter go through these columns first, in this order
    bool m_tipsEnabled = false;
    bool m_moving = false;
    bool m_committing = false;
    bool m_refusing = false;
    std::optional<std::pair<int, int>> m_redirect;
};

} // namespace ui
