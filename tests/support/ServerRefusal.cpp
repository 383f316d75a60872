/*
 * Turns a statement's failure into a one-line text that a test can compare.
 */
#include "tests/support/ServerRefusal.h"

#include "platform/db/DbError.h"

namespace testing_support {

QString serverRefusal(db::Connection& c, const QString& sql, const QVariantList& params)
{
    try {
        c.query(sql, params);
    } catch (const db::DbError& e) {
        // Further lines, such as a DETAIL, are cut off.
        return e.engineText().section(QLatin1Char('\n'), 0, 0).remove(QStringLiteral("ERROR:  "));
    }
    return {};
}

} // namespace testing_support
