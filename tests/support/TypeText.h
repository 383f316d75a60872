#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text into a widget key by key. QTest turns only ASCII into keys; other characters come
// as text, as an input method sends them.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
