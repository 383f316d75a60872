/*
 * Shows texts one under another in a red label, with a beep for each one added, until acknowledge
 * empties the list; the label is hidden whenever m_texts is empty.
 */
#include "billframe/editor/ScanNotice.h"

#include <QApplication>
#include <QShortcut>

// The shortcut belongs to the editor, not to this label, so Esc works wherever in the editor the
// focus is.
ScanNotice::ScanNotice(QWidget* editor) : QLabel(editor), m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), editor))
{
    setObjectName(QStringLiteral("ScanNotice"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("background: rgb(200,0,0); color: white; font-weight: bold; padding: 6px;"));
    hide();
    // While the notice shows, Esc acknowledges it rather than closing the bill.
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &ScanNotice::acknowledge);
}

void ScanNotice::add(const QString& text)
{
    m_texts << text;
    setText(m_texts.join(u'\n') + QStringLiteral("\n（按 Esc 或点击此处表示已知道）"));
    show();
    m_escape->setEnabled(true);
    QApplication::beep();
}

bool ScanNotice::acknowledge()
{
    if (m_texts.isEmpty())
        return false;
    m_texts.clear();
    hide();
    m_escape->setEnabled(false);
    return true;
}

void ScanNotice::mousePressEvent(QMouseEvent* event)
{
    acknowledge();
    QLabel::mousePressEvent(event);
}
