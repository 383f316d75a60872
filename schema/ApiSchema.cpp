#include "schema/ApiSchema.h"

#include "common/owed/OwedRules.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/server/ServerRoles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace schema::ApiSchema {

namespace {

const QString kFolder = QStringLiteral(":/schema/server");

// The functions, and the set's rounding, which a set made by an earlier program takes anew.
QStringList scripts()
{
    QStringList texts;
    const QStringList names{QStringLiteral("api-*.sql"), QStringLiteral("before-rounding.sql")};
    for (const QString& name : QDir(kFolder).entryList(names, QDir::Files, QDir::Name)) {
        QFile file(kFolder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            throw db::DbError(QStringLiteral("无法读取 %1").arg(file.fileName()));
        QString text = QString::fromUtf8(file.readAll());
        // The rules a file's SQL keeps too are written once, in the program.
        for (const auto& [marker, body] : owed::OwedRules::functionBodies())
            text.replace(marker, body);
        texts << text;
    }
    return texts;
}

// What the functions are, as the schema's comment keeps it: a digest of their text, so that a
// set whose functions an earlier or later program installed has them installed anew.
QString version(const QStringList& texts)
{
    return QStringLiteral("pelvan api ")
           + QString::fromLatin1(QCryptographicHash::hash(texts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString currentVersion()
{
    static const QString v = version(scripts());
    return v;
}

} // namespace

db::Connection::Statement stateRead()
{
    return {QStringLiteral("SELECT obj_description(to_regnamespace('api')::oid, 'pg_namespace'), "
                           "CASE WHEN pg_has_role(datdba, 'USAGE') THEN 1 ELSE 0 END FROM pg_database WHERE datname = current_database()"),
            {}};
}

bool isCurrent(const db::Recordset& state)
{
    return state.rows().value(0).value(0).toString() == currentVersion();
}

bool isOthers(const db::Recordset& state)
{
    return !state.rows().value(0).value(0).toString().isEmpty() && !isCurrent(state)
           && state.rows().value(0).value(1).toInt() == 0;
}

bool needsInstall(const db::Recordset& state)
{
    return !isCurrent(state) && state.rows().value(0).value(1).toInt() == 1;
}

void install(db::Connection& c)
{
    const QStringList texts = scripts();
    db::Transaction tx(c);
    for (const QString& text : texts)
        c.executeScript(text);
    c.executeScript(QStringLiteral("COMMENT ON SCHEMA api IS '%1'").arg(version(texts)));
    db::ServerRoles::keepCostFromClerks(c);
    tx.commit();
}

} // namespace schema::ApiSchema
