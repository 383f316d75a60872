#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvan"));
    if (!mdlMain::Main())
        return 0;
    return QApplication::exec();
}
