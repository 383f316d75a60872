/*
 * Fills a line edit with a basic-data code that is typed, scanned or picked from a list. F7 and
 * the button both end in pickCode(), which writes the result with setText(). For goods, the text
 * is looked up as a barcode when editing finishes, which Qt signals on Enter or when the focus
 * leaves.
 */
#include "modules/report/CodeBox.h"

#include "basedata/GoodsBarcode.h"
#include "basedata/ItemClass.h"
#include "basedata/clsBaseItem.h"
#include "common/Session.h"

#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

CodeBox::CodeBox(int classId, QWidget* parent) : QLineEdit(parent), m_classId(classId), m_seek(new QToolButton(parent))
{
    m_seek->setText(QStringLiteral("…"));
    m_seek->setToolTip(QStringLiteral("选择 (F7)"));
    m_seek->setCursor(Qt::PointingHandCursor);
    m_seek->setFocusPolicy(Qt::NoFocus);
    // A scanner ends with Enter, a hand with Tab or a click elsewhere: either way a scanned
    // barcode reads as its goods item's code.
    if (classId == basedata::ItemClass::Goods)
        connect(this, &QLineEdit::editingFinished, this, [this] {
            const QString code = basedata::GoodsBarcode::codeForTyped(text());
            // setText() clears the undo history and moves the cursor, so unchanged text is left
            // alone.
            if (code != text())
                setText(code);
        });
    connect(m_seek, &QToolButton::clicked, this, [this] {
        pickCode();
        setFocus();
    });
}

void CodeBox::pickCode()
{
    clsBaseItem picker;
    picker.ShowItems(m_classId, QStringLiteral("fNumber"), QString(), session().connection, clsBaseItem::PickMode,
                     QString::fromLatin1(clsBaseItem::CallerCode), 0, QString());
    if (!picker.ItemNumber.isEmpty() || !m_keepOnCancel)
        setText(picker.ItemNumber);
}

void CodeBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F7) {
        pickCode();
        selectAll();
        return;
    }
    // The key stops here and the line edit never sees it; editingFinished then comes from the
    // focus leaving the box.
    if (m_enterMovesOn && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        focusNextChild();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CodeBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // After the click that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] {
        const QString shown = text();
        // "A01" followed by two blanks gives 3, so the blanks stay outside the selection; a box of
        // blanks selects nothing.
        int end = int(shown.size());
        while (end > 0 && shown.at(end - 1).isSpace())
            --end;
        setSelection(0, end);
    });
}
