/*
 * Shows a frameless tool window with a moving busy bar and one line of text, which setText() can
 * change while the window is up.
 */
#include "modules/report/frmstatus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

frmstatus::frmstatus(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), Text1(new QLabel(this))
{
    setObjectName(QStringLiteral("frmstatus"));
    // Showing the window does not activate it, so the keyboard focus stays where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(24, 12, 24, 12);
    auto* busy = new QProgressBar(frame);
    busy->setObjectName(QStringLiteral("Animation1"));
    busy->setRange(0, 0);   // moves without a known end
    busy->setTextVisible(false);
    busy->setFixedWidth(60);
    layout->addWidget(busy);
    Text1->setObjectName(QStringLiteral("Text1"));
    QFont font = Text1->font();
    font.setPointSize(12);
    Text1->setFont(font);
    Text1->setText(QStringLiteral("正在进行操作,请稍候..."));
    // The label was created as a child of the window; adding it to this layout makes it a child of
    // `frame`.
    layout->addWidget(Text1, 1);
    // Fixed, so a longer or shorter text does not change the size of the window.
    setFixedSize(400, 80);
}

void frmstatus::setText(const QString& text)
{
    Text1->setText(text);
}

QString frmstatus::text() const
{
    return Text1->text();
}
