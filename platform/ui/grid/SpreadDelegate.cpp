/*
 * Paints sheet cells and runs their editors: the cell's format picks a line edit, text box, date
 * picker or list, and a check cell gets none. createEditor() remembers the editor in m_editor,
 * setEditorData() fills it and setModelData() writes its content back to the model. Two flags keep
 * events apart: m_loading marks changes made by filling the editor, which are not typing, and
 * m_forwarding marks keys sent in through sendKey(), which must not be offered to the view a
 * second time.
 */
#include "platform/ui/grid/SpreadDelegate.h"

#include "platform/ui/grid/CellText.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/ListCellEditor.h"
#include "platform/ui/input/NumberValidator.h"
#include "platform/ui/grid/SpreadModel.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/db/TextBounds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace ui {

namespace {

constexpr int kTextMargin = celltext::kTextMargin;
constexpr int kButtonWidth = 16;
// Name of a dynamic property on the date editor: true while the cell held no valid date and none
// has been entered since.
const char* const kWasEmpty = "pelvanWasEmpty";

CellFormat formatOf(const SpreadModel* model, const QModelIndex& index)
{
    // The model's format() counts rows and columns from 1 and Qt's indexes count from 0, so index
    // (0, 0) asks for (1, 1).
    return model->format(index.row() + 1, index.column() + 1);
}

} // namespace

SpreadDelegate::SpreadDelegate(SpreadModel* model, SpreadView* view)
    : QStyledItemDelegate(view), m_model(model), m_view(view)
{
}

int SpreadDelegate::buttonWidth()
{
    return kButtonWidth;
}

QWidget* SpreadDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const CellFormat f = formatOf(m_model, index);
    QWidget* editor = nullptr;
    switch (f.kind) {
    case CellKind::Text:
        if (f.multiLine) {
            auto* edit = new QPlainTextEdit(parent);
            // textChanged also fires when setEditorData() fills the box, unlike the textEdited
            // signal of a line edit, so loading has to be filtered out here.
            connect(edit, &QPlainTextEdit::textChanged, this, [this] {
                if (!m_loading)
                    m_view->editorTextChanged();
            });
            editor = edit;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setMaxLength(db::TextBounds::kChars);
            connect(edit, &QLineEdit::textEdited, m_view, &SpreadView::editorTextChanged);
            editor = edit;
        }
        break;
    case CellKind::Number:
    case CellKind::Money:
    case CellKind::Percent:
        editor = createNumberEditor(parent, index);
        break;
    case CellKind::Date: {
        auto* edit = new DatePicker(parent);
        edit->setFrame(false);
        edit->setEnterMovesOn(false);
        // A date typed and taken fills an empty cell even when it is the date the editor showed.
        const auto taken = [edit] { edit->setProperty(kWasEmpty, false); };
        connect(edit, &DatePicker::typing, m_view, &SpreadView::editorTextChanged);
        connect(edit, &DatePicker::dateEntered, this, taken);
        // dateChanged fires for setDate() as well. Without the m_loading test, showing today's
        // date in an empty cell would clear the empty mark, and closing the untouched editor would
        // then store that date.
        connect(edit, &QDateEdit::dateChanged, this, [this, taken] {
            if (m_loading)
                return;
            taken();
            m_view->editorTextChanged();
        });
        editor = edit;
        break;
    }
    case CellKind::List:
    case CellKind::EditableList: {
        auto* edit = new ListCellEditor(f.kind == CellKind::EditableList, parent);
        edit->setItems(f.items);
        edit->lineEdit()->setMaxLength(db::TextBounds::kChars);
        // Keys arrive at the inner line edit and not at the list editor around it, so
        // eventFilter() has to watch that one too. The cast is needed because createEditor() is
        // const.
        edit->lineEdit()->installEventFilter(const_cast<SpreadDelegate*>(this));
        connect(edit, &ListCellEditor::textEdited, m_view, &SpreadView::editorTextChanged);
        connect(edit, &ListCellEditor::buttonPressed, m_view, &SpreadView::editorButtonPressed);
        connect(edit, &ListCellEditor::stepped, m_view, &SpreadView::editorListStepped);
        connect(edit, &ListCellEditor::listClosed, m_view, &SpreadView::editorListClosed);
        editor = edit;
        break;
    }
    // A check cell has no editor; m_editor is left as it was.
    case CellKind::Check:
        return nullptr;
    }
    editor->setFont(m_view->font());
    // editorText(), keyTarget() and the key methods work on this editor without being handed it.
    m_editor = editor;
    return editor;
}

QWidget* SpreadDelegate::createNumberEditor(QWidget* parent, const QModelIndex& index) const
{
    const CellFormat f = formatOf(m_model, index);
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The validator is a child of the line edit, so it goes away with it; setModelData() finds it
    // there again to check and fit the text.
    auto* validator = new NumberValidator(f.decimals, f.lowerBound(), f.upperBound(), edit);
    validator->setExactPlaces(f.exactPlaces);
    edit->setValidator(validator);
    connect(edit, &QLineEdit::textEdited, m_view, &SpreadView::editorTextChanged);
    return edit;
}

void SpreadDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // Set around the whole fill, since the change signals of the text box and the date picker
    // arrive during the calls below.
    m_loading = true;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->setPlainText(text);
    else if (auto* list = qobject_cast<ListCellEditor*>(editor))
        list->setText(text);
    else if (auto* date = qobject_cast<DatePicker*>(editor)) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        // The picker cannot show an empty date, so an empty or unreadable one appears as today and
        // is marked. The mark is set before setDate() and survives it because m_loading is on.
        date->setProperty(kWasEmpty, !d.isValid());
        date->setDate(d.isValid() ? d : QDate::currentDate());
    }
    m_loading = false;
}

void SpreadDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const auto* validator = qobject_cast<const NumberValidator*>(line->validator());
        if (validator && !validator->acceptable(line->text()))
            return;   // refused by the view: the cell keeps its value
        // Number cells store the text as the validator fits it, other line edits store it as
        // typed.
        text = validator ? validator->fitted(line->text()) : line->text();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        text = plain->toPlainText();
    } else if (auto* list = qobject_cast<ListCellEditor*>(editor)) {
        text = list->text();
    } else if (auto* date = qobject_cast<DatePicker*>(editor)) {
        // An empty date cell that was opened and left without entering a date stays empty,
        // although the picker showed today.
        if (date->property(kWasEmpty).toBool())
            return;
        text = date->date().toString(Qt::ISODate);
    }
    model->setData(index, text, Qt::EditRole);
}

void SpreadDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// Gives what the open editor shows at this moment, without the checks of setModelData(): numbers
// are not fitted, and an untouched empty date cell yields the date on display. Without an editor
// the result is a null string.
QString SpreadDelegate::editorText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_editor))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_editor))
        return plain->toPlainText();
    if (auto* list = qobject_cast<ListCellEditor*>(m_editor))
        return list->text();
    if (auto* date = qobject_cast<DatePicker*>(m_editor))
        return date->date().toString(Qt::ISODate);
    return QString();
}

// A list editor takes its typing in the inner line edit; the other editors take keys themselves,
// and without an editor the result is null.
QWidget* SpreadDelegate::keyTarget() const
{
    if (auto* list = qobject_cast<ListCellEditor*>(m_editor))
        return list->lineEdit();
    return m_editor;
}

void SpreadDelegate::typeKey(QKeyEvent* event)
{
    // Selecting everything first makes the key replace the old content instead of adding to it.
    // The first branch also covers list editors, through keyTarget().
    if (auto* line = qobject_cast<QLineEdit*>(keyTarget()))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_editor))
        plain->selectAll();
    else if (auto* date = qobject_cast<DatePicker*>(m_editor))
        date->selectAll();
    sendKey(event);
}

void SpreadDelegate::sendKey(QKeyEvent* event)
{
    QWidget* target = keyTarget();
    if (!target)
        return;
    m_forwarding = true;   // the view has already seen this key
    // sendEvent() delivers before it returns, so eventFilter() runs while m_forwarding is set. A
    // posted event would arrive after the flag had been cleared.
    QCoreApplication::sendEvent(target, event);
    m_forwarding = false;
}

void SpreadDelegate::openEditorList()
{
    if (auto* list = qobject_cast<ListCellEditor*>(m_editor))
        list->openList();
}

bool SpreadDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Keys go to the view first; focus changes are the grid's business, so the default
    // commit-on-focus-out of item delegates is left out.
    if (event->type() != QEvent::KeyPress || !m_editor)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!m_forwarding && m_view->editorKey(key))
        return true;
    auto* plain = qobject_cast<QPlainTextEdit*>(object);
    // An Enter that gets this far was not taken by the view, or was forwarded by it, and so
    // becomes a line break in the text box.
    if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        plain->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return false;
}

// Paints in layers: background, then check box or text with its list button, and the focus frame
// last so that nothing covers it. Colours missing from the model fall back to the palette.
void SpreadDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CellFormat f = formatOf(m_model, index);
    const QRect rect = option.rect;
    const QVariant background = index.data(Qt::BackgroundRole);
    painter->fillRect(rect, background.isValid() ? background.value<QColor>() : option.palette.color(QPalette::Base));

    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.isValid() ? foreground.value<QColor>() : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const bool active = index == m_view->currentIndex();
    QRect textRect = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    if (f.kind == CellKind::Check) {
        paintCheck(painter, rect, index.data(SpreadModel::CheckRole).toBool(), f.checkCaption);
    } else {
        const bool button = f.isList() && active && m_view->isEditable(index.row() + 1, index.column() + 1);
        if (button) {
            // For a cell whose right edge is at 99, the text ends at 83 and the 16-pixel button
            // covers 84 to 99.
            textRect.setRight(rect.right() - kButtonWidth);
            paintButton(painter, QRect(rect.right() - kButtonWidth + 1, rect.top(), kButtonWidth, rect.height()));
        }
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        // A single-line text is fitted to the width left beside the button, so textRect must be
        // final by now; a multi-line text is wrapped instead.
        const QString text = f.multiLine ? index.data().toString()
                                         : celltext::fitted(option.fontMetrics, index.data().toString(), textRect.width(), f.isNumeric());
        painter->drawText(textRect, align | (f.multiLine ? Qt::TextWordWrap : 0), text);
    }
    if (active && m_view->hasFocus()) {
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 pixels wide and centred on the rectangle, so moving it in by one pixel
        // keeps the frame inside the cell.
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

void SpreadDelegate::paintCheck(QPainter* painter, const QRect& rect, bool ticked, const QString& caption) const
{
    QStyleOptionButton box;
    const int size = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // A box without a caption is centred in the cell; with one it sits at the left margin, and the
    // caption starts one margin after it.
    const int left = caption.isEmpty() ? rect.center().x() - size / 2 : rect.left() + kTextMargin;
    box.rect = QRect(left, rect.center().y() - size / 2, size, size);
    box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
    if (!caption.isEmpty())
        painter->drawText(rect.adjusted(left - rect.left() + size + kTextMargin, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, caption);
}

void SpreadDelegate::paintButton(QPainter* painter, const QRect& rect) const
{
    QStyleOption arrow;
    // Insets the arrow by 3 pixels at the sides and centres a band about 8 pixels high: a 16 by 20
    // button leaves it 10 by 8.
    arrow.rect = rect.adjusted(3, rect.height() / 2 - 4, -3, -(rect.height() / 2 - 4));
    arrow.palette = m_view->palette();
    arrow.state = QStyle::State_Enabled;
    painter->fillRect(rect, m_view->palette().color(QPalette::Button));
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
}

} // namespace ui
