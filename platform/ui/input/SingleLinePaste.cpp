#include "platform/ui/input/SingleLinePaste.h"

#include <algorithm>

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace ui {

namespace {

const char* const kWatched = "pelvanSingleLinePaste";

// What was typed or pasted with a break in it is put back as one line, the cursor kept after
// what was pasted.
void keepOneLine(QLineEdit* edit, const QString& text)
{
    const QString flat = SingleLinePaste::flattened(text);
    if (flat == text)
        return;
    const int fromEnd = int(text.size()) - edit->cursorPosition();
    edit->setText(flat);
    edit->setCursorPosition(std::max(0, int(flat.size()) - fromEnd));
}

} // namespace

void SingleLinePaste::install(QCoreApplication& app)
{
    if (!app.findChild<SingleLinePaste*>(QString(), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new SingleLinePaste(&app));
}

QString SingleLinePaste::flattened(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("^[\\r\\n]+|[\\r\\n]+$"));
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
    QString flat = text;
    flat.remove(ends);
    flat.replace(breaks, QStringLiteral(" "));
    return flat;
}

// Ctrl+V puts the lines in as one line at once, so that a box whose validator refuses a break
// (a number, a date) still takes "12.5" copied with its line's end; other ways of pasting are
// put right as the text changes.
bool SingleLinePaste::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const QString pasted = QGuiApplication::clipboard()->text();
        if (edit && !edit->isReadOnly() && flattened(pasted) != pasted) {
            edit->insert(flattened(pasted));
            return true;
        }
    }
    if (event->type() == QEvent::Polish) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && !edit->property(kWatched).toBool()) {
            edit->setProperty(kWatched, true);
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) { keepOneLine(edit, text); });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
