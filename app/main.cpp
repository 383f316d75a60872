#include "app/login/Startup.h"
#include "platform/ui/QtTranslation.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvan"));
    ui::installQtTranslation(app);
    if (!mdlMain::Main())
        return 0;
    return QApplication::exec();
}
