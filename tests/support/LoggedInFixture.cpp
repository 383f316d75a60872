/*
 * Brings the set's parameter rows into line with a test's session before that session is
 * published. The default warehouse is written by a separate call, which takes it from session()
 * rather than from an argument.
 */
#include "tests/support/LoggedInFixture.h"

#include "common/ParameterRows.h"

namespace testing_support {

void LoggedInFixture::publish(const Session& s)
{
    if (clerksPath()) {
        QList<std::pair<int, int>> rows{{parameterrows::TypedNumbers, s.gIsUpdateBillNo},
                                        {parameterrows::ReuseFreedNumbers, s.gIsAddDelNumber},
                                        {parameterrows::NoNegativeStock, s.gYXFKC}};
        // A session that names no current period keeps the set's own.
        if (s.gCurrentYear != 0)
            rows += {{parameterrows::CurrentYear, s.gCurrentYear}, {parameterrows::CurrentPeriod, s.gCurrentPeriod}};
        // UPDATE adds no row: a parameter the set has no row for stays absent, without an error.
        for (const auto& [row, value] : rows)
            db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QString::number(value), row});
    }
    publishSession(s);
}

void LoggedInFixture::storeDefaultWarehouse()
{
    // Deleting first leaves no second row on a repeated call, and no row at all for id 0.
    db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {parameterrows::DefaultWarehouse});
    if (session().gDefaultStockId != 0)
        db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (?, ?)"),
                     {parameterrows::DefaultWarehouse, QString::number(session().gDefaultStockId)});
}

} // namespace testing_support
