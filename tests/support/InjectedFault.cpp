/*
 * Puts a trigger on a table that raises an error before a row is written, in PL/pgSQL on a server
 * and in SQLite's own form in a file, and drops it on destruction. Numbered names
 * (injected_fault_1, injected_fault_2) let several faults stand at once.
 */
#include "tests/support/InjectedFault.h"

namespace testing_support {

namespace {

int made = 0;

} // namespace

InjectedFault::InjectedFault(db::Connection& connection, const QString& table, const QString& event,
                             const QString& when, const QString& message)
    : m_connection(connection), m_table(table), m_name(QStringLiteral("injected_fault_%1").arg(++made))
{
    if (m_connection.isServer()) {
        const QString raise = QStringLiteral("RAISE EXCEPTION '%1';").arg(message);
        const QString body = when.isEmpty() ? raise : QStringLiteral("IF %1 THEN %2 END IF;").arg(when, raise);
        // A BEFORE trigger that returns null makes PostgreSQL skip the row silently, so rows
        // outside the condition must be handed back: OLD for a DELETE, where NEW is null, and NEW
        // otherwise.
        m_connection.executeScript(
            QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN %2 "
                           "RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; END $f$; "
                           "CREATE TRIGGER %1 BEFORE %3 ON %4 FOR EACH ROW EXECUTE FUNCTION %1();")
                .arg(m_name, body, event, table));
    } else {
        m_connection.executeScript(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                                       .arg(m_name, event, table,
                                            when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, message));
    }
}

InjectedFault::~InjectedFault()
{
    // The trigger goes first because it depends on the function.
    if (m_connection.isServer())
        m_connection.executeScript(QStringLiteral("DROP TRIGGER %1 ON %2; DROP FUNCTION %1();").arg(m_name, m_table));
    else
        m_connection.executeScript(QStringLiteral("DROP TRIGGER %1").arg(m_name));
}

} // namespace testing_support
