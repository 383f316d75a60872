/*
 * Copies the built template to twin.qv in the folder and opens the copy, not the template itself.
 */
#include "tests/support/FileTwin.h"

#include "tests/support/AccountSetFixture.h"

#include <QFile>

namespace testing_support {

db::ConnectionPtr fileTwin(const QString& folder)
{
    const QString path = folder + QStringLiteral("/twin.qv");
    QFile::copy(builtTemplatePath(), path);
    return db::Connection::open(path);
}

} // namespace testing_support
