#include "tests/support/UniqueName.h"

#include <QRandomGenerator>

namespace testing_support {

QString runTag()
{
    static const QString tag = [] {
        // Lower case and digits: the server folds an unquoted name to lower case.
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        QString made;
        for (int i = 0; i < 6; ++i)
            made += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))]);
        return made;
    }();
    return tag;
}

QString uniqueName(const QString& prefix)
{
    static int made = 0;
    return QStringLiteral("%1%2_%3").arg(prefix, runTag()).arg(++made);
}

} // namespace testing_support
