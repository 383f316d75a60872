#include "platform/ui/grid/SpreadView.h"

#include "platform/ui/grid/CellText.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/FocusChain.h"
#include "platform/ui/input/NumberValidator.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadDelegate.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadModel.h"
#include "platform/ui/grid/TipLabel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace ui {

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys the window owns: Ctrl+Tab, Ctrl+PgUp and Ctrl+PgDn turn its pages, Alt+letter presses
// its buttons.
bool isWindowKey(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers == Qt::ControlModifier)
        return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    return modifiers == Qt::AltModifier
           && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9));
}

// F7 as in every look-up, F4 and Alt+Down as in a combo box.
bool isListKey(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_F7 || key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
}

} // namespace

SpreadView::SpreadView(SpreadModel* model, QWidget* parent)
    : GridViewBase(parent), m_model(model), m_delegate(new SpreadDelegate(model, this)),
      m_tip(new TipLabel(this)), m_tipTimer(new QTimer(this))
{
    setModel(model);
    setItemDelegate(m_delegate);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    setVerticalScrollMode(ScrollPerItem);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The grid keeps rows at least textRowHeight() itself; the header must not add its own.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(textRowHeight());
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(TipStyle{}.delayMs);
    connect(m_tipTimer, &QTimer::timeout, this, &SpreadView::showTip);
}

SpreadView::~SpreadView() = default;

int SpreadView::textRowHeight() const
{
    return fontMetrics().height() + 6;
}

bool SpreadView::isEditable(int row, int col) const
{
    return !m_readOnly && !m_model->isLocked(row, col);
}

bool SpreadView::atLastEntryCell() const
{
    if (m_row >= m_model->gridRows())   // a grid without rows has no cell to type into
        return true;
    return (m_entryEnd && m_entryEnd(m_row, m_col)) || !entryCellFrom(false);
}

// The first cell the operator can type into after (before) the active one, in entry order.
std::optional<std::pair<int, int>> SpreadView::entryCellFrom(bool backwards) const
{
    const std::pair<int, int> active{m_row, m_col};
    for (std::pair<int, int> cell = stepEntry(m_row, m_col, backwards); cell != active;) {
        if (isEditable(cell.first, cell.second))
            return cell;
        const std::pair<int, int> after = stepEntry(cell.first, cell.second, backwards);
        if (after == cell)
            break;
        cell = after;
    }
    return std::nullopt;
}

void SpreadView::enterEntryCell(bool backwards)
{
    if (m_readOnly || isEditable(m_row, m_col))
        return;
    std::optional<std::pair<int, int>> cell = entryCellFrom(backwards);
    if (!cell)
        cell = entryCellFrom(!backwards);
    if (cell)
        requestMove(cell->first, cell->second, false);
}

bool SpreadView::isEditing() const
{
    return m_delegate->editor() != nullptr && state() == EditingState;
}

QWidget* SpreadView::openEditorWidget() const
{
    return isEditing() ? m_delegate->editor() : nullptr;
}

// The single gate: commit, ask, then move.
bool SpreadView::requestMove(int row, int col, bool notify)
{
    if (m_moving || row < 1 || col < 1 || row >= m_model->gridRows() || col >= m_model->gridColumns())
        return false;
    if (m_refusing || refusedValue())
        return false;
    commitEdit();
    if (row == m_row && col == m_col)
        return true;
    if (notify) {
        bool cancel = false;
        m_moving = true;
        m_redirect.reset();
        Q_EMIT leavingCell(m_row, m_col, row, col, &cancel);
        m_moving = false;
        if (m_redirect)
            std::tie(row, col) = *std::exchange(m_redirect, std::nullopt);
        if (cancel || row >= m_model->gridRows() || col >= m_model->gridColumns())
            return false;
    }
    m_row = row;
    m_col = col;
    hideTip();   // the hint belongs to the cell just left
    resetActiveCell();
    return true;
}

void SpreadView::hideTip()
{
    m_tipTimer->stop();
    m_tip->hide();
}

void SpreadView::resetActiveCell()
{
    m_row = std::clamp(m_row, 1, std::max(1, m_model->gridRows() - 1));
    m_col = std::clamp(m_col, 1, std::max(1, m_model->gridColumns() - 1));
    const QModelIndex index = m_model->indexAt(m_row, m_col);
    if (!index.isValid())
        return;
    m_moving = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_moving = false;
    scrollTo(index);
    viewport()->update();
}

bool SpreadView::openEditor()
{
    const QModelIndex index = m_model->indexAt(m_row, m_col);
    if (isEditing() || !isEditable(m_row, m_col) || !(m_model->flags(index) & Qt::ItemIsEditable))
        return isEditing();
    m_textBeforeEdit = m_model->cell(m_row, m_col).text;
    return edit(index, AllEditTriggers, nullptr);
}

bool SpreadView::commitEdit()
{
    QWidget* editor = openEditorWidget();
    if (!editor || m_committing || m_refusing)
        return false;
    if (refusedValue()) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);   // the cell keeps its value
        return false;
    }
    m_committing = true;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_committing = false;
    return true;
}

// A number the open editor holds that its column cannot take is told to the operator with
// the column's caption, a date that does not exist as the date boxes tell it; the editor
// stays open for mending. True when refused.
bool SpreadView::refusedValue()
{
    if (auto* date = qobject_cast<DatePicker*>(openEditorWidget())) {
        m_refusing = true;
        const bool refused = !date->takeTyped();
        m_refusing = false;
        if (refused)
            date->setFocus();
        return refused;
    }
    auto* line = qobject_cast<QLineEdit*>(openEditorWidget());
    const auto* validator = line ? qobject_cast<const NumberValidator*>(line->validator()) : nullptr;
    const QString problem = validator ? validator->problem(line->text()) : QString();
    if (problem.isEmpty())
        return false;
    m_refusing = true;
    prompts().message(m_model->cell(0, m_col).text + QStringLiteral("录入错误!\n") + problem, prompts().defaultTitle(),
                      Icon::Critical);
    m_refusing = false;
    line->setFocus();
    line->selectAll();
    return true;
}

void SpreadView::cancelEdit()
{
    if (QWidget* editor = openEditorWidget())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void SpreadView::commitData(QWidget* editor)
{
    GridViewBase::commitData(editor);
    const QString now = m_model->cell(m_row, m_col).text;
    if (now == m_textBeforeEdit)
        return;
    m_textBeforeEdit = now;
    Q_EMIT edited(m_row, m_col);
}

void SpreadView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint)
{
    // Moving on after an edit is the gate's job, never the delegate's hint.
    GridViewBase::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void SpreadView::setReadOnly(bool readOnly)
{
    commitEdit();
    m_readOnly = readOnly;
    viewport()->update();
}

QRect SpreadView::gridCellRect(int row, int col) const
{
    return visualRect(m_model->indexAt(row, col));
}

void SpreadView::setTipStyle(const TipStyle& style)
{
    m_tip->setStyle(style);
    m_tipTimer->setInterval(style.delayMs);
}

int SpreadView::nextColumn(int col, int step) const
{
    for (int c = col + step; c >= 1 && c < m_model->gridColumns(); c += step)
        if (!isSectionHiddenByCaller(c - 1))
            return c;
    return col;
}

int SpreadView::nextRow(int row, int step) const
{
    for (int r = row + step; r >= 1 && r < m_model->gridRows(); r += step)
        if (!isRowHidden(r - 1))
            return r;
    return row;
}

std::pair<int, int> SpreadView::arrowTarget(int rowStep, int colStep) const
{
    std::pair<int, int> cell{m_row, m_col};
    for (;;) {
        const std::pair<int, int> next{rowStep ? nextRow(cell.first, rowStep) : cell.first,
                                       colStep ? nextColumn(cell.second, colStep) : cell.second};
        if (next == cell)
            return m_arrowsSkipLocked ? std::pair{m_row, m_col} : next;
        if (!m_arrowsSkipLocked || isEditable(next.first, next.second))
            return next;
        cell = next;
    }
}

int SpreadView::firstColumn() const
{
    return nextColumn(0, 1) == 0 ? m_col : nextColumn(0, 1);
}

int SpreadView::lastColumn() const
{
    const int last = nextColumn(m_model->gridColumns(), -1);
    return last == m_model->gridColumns() ? m_col : last;
}

int SpreadView::pageRows() const
{
    const int height = std::max(1, rowHeight(std::max(0, m_row - 1)));
    return std::max(1, viewport()->height() / height - 1);
}

// The cell after (before) the active one in reading order, wrapping to the next (previous) row.
std::pair<int, int> SpreadView::stepCell(int row, int col, bool backwards) const
{
    const int next = nextColumn(col, backwards ? -1 : 1);
    if (next != col)
        return {row, next};
    const int nextRowNumber = nextRow(row, backwards ? -1 : 1);
    if (nextRowNumber == row)
        return {row, col};
    const int edge = nextColumn(backwards ? m_model->gridColumns() : 0, backwards ? -1 : 1);
    return {nextRowNumber, edge == 0 || edge == m_model->gridColumns() ? col : edge};
}

// The shown columns in the order Tab and Enter take them: the entry order's, then the rest.
QList<int> SpreadView::entryColumns() const
{
    QList<int> columns;
    for (const int c : m_entryOrder)
        if (c >= 1 && c < m_model->gridColumns() && !isSectionHiddenByCaller(c - 1) && !columns.contains(c))
            columns << c;
    for (int c = 1; c < m_model->gridColumns(); ++c)
        if (!isSectionHiddenByCaller(c - 1) && !columns.contains(c))
            columns << c;
    return columns;
}

// The cell after (before) (row, col) in the entry order, wrapping to the next (previous) row.
std::pair<int, int> SpreadView::stepEntry(int row, int col, bool backwards) const
{
    if (m_entryOrder.isEmpty())
        return stepCell(row, col, backwards);
    const QList<int> columns = entryColumns();
    const qsizetype at = columns.indexOf(col);
    if (at < 0 || columns.isEmpty())
        return stepCell(row, col, backwards);
    const qsizetype next = at + (backwards ? -1 : 1);
    if (next >= 0 && next < columns.size())
        return {row, columns[next]};
    const int nextRowNumber = nextRow(row, backwards ? -1 : 1);
    if (nextRowNumber == row)
        return {row, col};
    return {nextRowNumber, backwards ? columns.last() : columns.first()};
}

// Tab and Enter stop on the cells the operator can type into, within this row and the next;
// the arrows still reach every cell. Without such a cell they go to the neighbour.
std::pair<int, int> SpreadView::nextEntryCell(bool backwards) const
{
    const std::pair<int, int> neighbour = stepEntry(m_row, m_col, backwards);
    if (m_readOnly)
        return neighbour;
    std::pair<int, int> cell = neighbour;
    while (std::abs(cell.first - m_row) <= 1 && cell != std::pair{m_row, m_col}) {
        if (isEditable(cell.first, cell.second))
            return cell;
        const std::pair<int, int> after = stepEntry(cell.first, cell.second, backwards);
        if (after == cell)
            break;
        cell = after;
    }
    return neighbour;
}

bool SpreadView::navigate(int key, Qt::KeyboardModifiers modifiers)
{
    if (isWindowKey(key, modifiers))
        return false;
    int row = m_row;
    int col = m_col;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool backwards = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Left: std::tie(row, col) = arrowTarget(0, -1); break;
    case Qt::Key_Right: std::tie(row, col) = arrowTarget(0, 1); break;
    case Qt::Key_Up: std::tie(row, col) = arrowTarget(-1, 0); break;
    case Qt::Key_Down: std::tie(row, col) = arrowTarget(1, 0); break;
    case Qt::Key_Home:
        col = firstColumn();
        row = ctrl ? nextRow(0, 1) : row;
        break;
    case Qt::Key_End:
        col = lastColumn();
        row = ctrl ? nextRow(m_model->gridRows(), -1) : row;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        for (int i = 0; i < pageRows(); ++i)
            row = nextRow(row, key == Qt::Key_PageUp ? -1 : 1);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_readOnly) {   // a list: Tab goes on to the next control, as from any list
            leaveGrid(backwards);
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_enterGoesDown && isEnter(key)) {
            row = nextRow(m_row, backwards ? -1 : 1);
            break;
        }
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !entryCellFrom(backwards)) {
            leaveGrid(backwards);
            return true;
        }
        std::tie(row, col) = nextEntryCell(backwards);
        break;
    default: return false;
    }
    requestMove(row, col);
    return true;
}

// Tab past the last cell, or Shift+Tab before the first, goes on to the window's next or
// previous control, once what the cell holds is taken.
void SpreadView::leaveGrid(bool backwards)
{
    if (isEditing() && !commitEdit())
        return;
    backwards ? FocusChain::previous(this) : FocusChain::next(this);
}

void SpreadView::keyPressEvent(QKeyEvent* event)
{
    if (m_delegate->isForwarding()) {
        event->ignore();
        return;
    }
    hideTip();
    if (isEditing()) {
        if (isWindowKey(event->key(), event->modifiers()))
            event->ignore();
        else if (!editorKey(event))
            m_delegate->sendKey(event);
        return;
    }
    bool handled = false;
    Q_EMIT keyPressed(event->key(), event->modifiers(), &handled);
    if (handled)
        return;
    const CellFormat f = m_model->format(m_row, m_col);
    if (isListKey(event) && f.isList()) {
        editorButtonPressed();
        return;
    }
    if (navigate(event->key(), event->modifiers()))
        return;
    if (event->matches(QKeySequence::Paste)) {
        pasteIntoCell(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_F2: openEditor(); return;
    case Qt::Key_Delete: clearCell(); return;
    case Qt::Key_Space:
        if (f.kind == CellKind::Check) {
            toggleCheck();
            return;
        }
        break;
    default: break;
    }
    if (!startTyping(event))
        event->ignore();
}

// Ctrl+V on a cell that is not being edited pastes into it, as in spreadsheets: what is pasted
// replaces what the cell holds and is taken at once, checked as a typed entry is.
void SpreadView::pasteIntoCell(QKeyEvent* event)
{
    const CellKind kind = m_model->format(m_row, m_col).kind;
    if (kind == CellKind::List || kind == CellKind::Check || !openEditor())
        return;
    m_delegate->typeKey(event);
    commitEdit();
}

bool SpreadView::startTyping(QKeyEvent* event)
{
    const QString text = event->text();
    // A character beyond the basic plane (an emoji) comes as a surrogate pair.
    const bool printable = !text.isEmpty() && QChar::isPrint(text.toUcs4().value(0))
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const CellKind kind = m_model->format(m_row, m_col).kind;
    if (!printable || kind == CellKind::List || kind == CellKind::Check || !openEditor())
        return false;
    m_delegate->typeKey(event);
    return true;
}

bool SpreadView::editorKey(QKeyEvent* event)
{
    hideTip();
    bool handled = false;
    Q_EMIT keyPressed(event->key(), event->modifiers(), &handled);
    if (handled)
        return true;
    const CellFormat f = m_model->format(m_row, m_col);
    const int key = event->key();
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (key == Qt::Key_Escape) {
        cancelEdit();
        return true;
    }
    if (isWindowKey(key, event->modifiers())) {   // not the editor's: an editor would type Alt's letter
        QCoreApplication::sendEvent(parentWidget(), event);
        event->accept();   // delivered: not to be passed up from the editor a second time
        return true;
    }
    if (f.isList() && isListKey(event)) {
        editorButtonPressed();
        return true;
    }
    if (isEnter(key) && f.multiLine && (event->modifiers() & Qt::ControlModifier))
        return false;
    if (vertical && (f.multiLine || f.kind == CellKind::EditableList || f.kind == CellKind::Date))
        return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || isEnter(key) || vertical)
        return navigate(key, event->modifiers());
    return false;
}

void SpreadView::editorTextChanged()
{
    Q_EMIT editing(m_row, m_col);
}

void SpreadView::editorListClosed(int index)
{
    if (index >= 0 && isEditing())
        commitData(m_delegate->editor());
    Q_EMIT listClosed(m_row, m_col, index);
}

void SpreadView::editorListStepped(int index)
{
    Q_EMIT listIndexChanged(m_row, m_col, index);
}

void SpreadView::editorButtonPressed()
{
    if (!isEditable(m_row, m_col))
        return;
    const CellFormat f = m_model->format(m_row, m_col);
    Q_EMIT dropDownPressed(m_row, m_col);
    if (!f.pickerButton && (isEditing() || openEditor()))
        m_delegate->openEditorList();
}

void SpreadView::toggleCheck()
{
    if (!isEditable(m_row, m_col))
        return;
    const bool ticked = m_model->cell(m_row, m_col).text == QLatin1String("1");
    m_model->setText(m_row, m_col, ticked ? QStringLiteral("0") : QStringLiteral("1"));
    Q_EMIT edited(m_row, m_col);
}

void SpreadView::clearCell()
{
    if (!isEditable(m_row, m_col) || m_model->cell(m_row, m_col).text.isEmpty())
        return;
    m_model->setText(m_row, m_col, QString());
    Q_EMIT edited(m_row, m_col);
}

// Coming in by the keyboard, or with the page it stands on, the grid opens in a cell the
// operator can type into, never on a caption; a click chooses its cell itself.
void SpreadView::focusInEvent(QFocusEvent* event)
{
    GridViewBase::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
        || reason == Qt::OtherFocusReason)
        enterEntryCell(reason == Qt::BacktabFocusReason);
}

void SpreadView::focusLeftGrid(QWidget*)
{
    hideTip();
    if (m_moving || !commitEdit())
        return;
    bool cancel = false;   // nothing to keep: the focus has gone already
    Q_EMIT leavingCell(m_row, m_col, -1, -1, &cancel);
}

bool SpreadView::onButton(const QPoint& pos, int row, int col) const
{
    const QRect rect = gridCellRect(row, col);
    return m_model->format(row, col).isList() && pos.x() > rect.right() - SpreadDelegate::buttonWidth();
}

void SpreadView::mousePressEvent(QMouseEvent* event)
{
    m_tip->hide();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    if (!requestMove(row, col) || event->button() != Qt::LeftButton)
        return;
    if (m_model->format(row, col).kind == CellKind::Check)
        toggleCheck();
    else if (onButton(event->position().toPoint(), row, col))
        editorButtonPressed();
}

void SpreadView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tipsEnabled)
        return;
    if (m_tip->isVisible() && indexAt(event->position().toPoint()) == indexAt(m_tipPos))
        return;
    m_tip->hide();
    m_tipPos = event->position().toPoint();
    m_tipTimer->start();
}

void SpreadView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index != currentIndex())
        return;
    Q_EMIT gridDoubleClicked(m_row, m_col);
    const CellKind kind = m_model->format(m_row, m_col).kind;
    if (kind != CellKind::Check && kind != CellKind::List)
        openEditor();
}

void SpreadView::leaveEvent(QEvent* event)
{
    hideTip();
    GridViewBase::leaveEvent(event);
}

void SpreadView::showTip()
{
    const QModelIndex index = indexAt(m_tipPos);
    if (!index.isValid())
        return;
    QString text;
    bool show = false;
    const QString shown = index.data().toString();
    const bool figure = m_model->format(index.row() + 1, index.column() + 1).isNumeric();
    if (celltext::showsTooNarrow(fontMetrics(), shown, visualRect(index).width(), figure)) {
        text = celltext::tooNarrowTip(shown, model()->headerData(index.column(), Qt::Horizontal).toString());
        show = true;
    } else {
        Q_EMIT tipRequested(index.row() + 1, index.column() + 1, &text, &show);
    }
    if (!show || text.isEmpty())
        return;
    // Above the cell: a look-up list opens below it, and the hint must never cover the list.
    m_tip->fitText(text);
    const QRect cell = visualRect(index);
    m_tip->showAt(viewport()->mapToGlobal(QPoint(m_tipPos.x() + 12, cell.top() - m_tip->height() - 2)), text);
}

} // namespace ui
