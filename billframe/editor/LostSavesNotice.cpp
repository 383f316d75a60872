#include "billframe/editor/LostSavesNotice.h"

#include "billframe/editor/frmMainBill.h"
#include "platform/db/LostSaves.h"
#include "platform/ui/prompts/PromptService.h"

#include <QApplication>
#include <QPointer>

namespace LostSavesNotice {

void install()
{
    // Found by whichever connection reached the server, on its own thread, perhaps in the middle
    // of a save: told once that work is done.
    db::LostSaves::setTeller([](const QString&, const QList<db::SavedBill>& lost) {
        QMetaObject::invokeMethod(qApp, [lost] { show(lost); }, Qt::QueuedConnection);
    });
}

void show(const QList<db::SavedBill>& lost)
{
    ui::prompts().warn(db::LostSaves::text(lost));
    QList<QPointer<frmMainBill>> editors;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* editor = qobject_cast<frmMainBill*>(widget))
            editors << editor;
    for (const QPointer<frmMainBill>& editor : std::as_const(editors))
        for (const db::SavedBill& bill : lost)
            if (editor)
                editor->offerSaveAgain(bill);
}

} // namespace LostSavesNotice
