// import-server: a 100 000-row supplier sheet imported in append mode into a server set, as its
// administrator's program imports it, logged in through the clerks' role, against the same sheet
// imported into the same kind of set in a file. PELVAN_BENCH_SERVER names the server (the URI of
// its "postgres" database, as a superuser); the set is generated in a database of its own, which
// goes at the end. Each run starts from the set as generated, the rows of the run before removed
// (on the server) or a fresh copy (in the file), before the clock starts.
#include "BenchCommand.h"
#include "CopyClerk.h"
#include "SheetImport.h"

#include "bench/gen/AccountSetGenerator.h"
#include "bench/gen/GeneratedSetLogIn.h"
#include "platform/db/Connection.h"
#include "platform/db/SetName.h"
#include "platform/db/server/SharedConnections.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kRows = 100000;
constexpr int kSuppliers = 2;
const GenerateOptions kBooks{200, 100, 5, 1};

sheet::SheetTable supplierSheet()
{
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"),
                     QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("联系人")});
    for (int i = 0; i < kRows; ++i)
        table.appendRow({QStringLiteral("IMP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("导入供应商%1").arg(i), QString(),
                         QString(), QStringLiteral("地址%1").arg(i % 300), QStringLiteral("0571-%1").arg(i), QString()});
    return table;
}

void generate(const QString& set)
{
    QString error;
    if (!AccountSetGenerator::generate(set, kBooks, &error))
        throw std::runtime_error(error.toStdString());
}

// A database of the server's own for the set, dropped with the object.
class ServerDatabase {
public:
    explicit ServerDatabase(const QString& server)
        : m_admin(db::Connection::open(server)), m_name(QStringLiteral("pelvan_import_%1").arg(QCoreApplication::applicationPid()))
    {
        if (!m_admin)
            throw std::runtime_error("cannot reach the server");
        // Each alone: the server makes and drops a database only outside a transaction.
        m_admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        m_admin->executeScript(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        m_set = db::SetName::withDatabase(server, m_name);
    }
    ~ServerDatabase()
    {
        db::SharedConnections::closeAll();
        m_admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QString set() const { return m_set; }

private:
    db::ConnectionPtr m_admin;
    QString m_name;
    QString m_set;
};

void removeImported(db::Connection& owner)
{
    owner.executeScript(QStringLiteral(
        "DELETE FROM tblsupply WHERE fnumber LIKE 'IMP%'; DELETE FROM tblitem WHERE fitemclassid = 2 AND fnumber LIKE 'IMP%'"));
    for (const char* table : {"tblsupply", "tblitem"})
        owner.executeScript(QStringLiteral("VACUUM ANALYZE %1").arg(QLatin1String(table)));
}

void freshFile(const QString& generated, const QString& path)
{
    for (const QString& old : QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QFile::remove(old);
    if (!QFile::copy(generated, path))
        throw std::runtime_error("cannot copy the generated set");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

int run()
{
    const QString server = qEnvironmentVariable("PELVAN_BENCH_SERVER");
    if (server.isEmpty()) {
        std::printf("PELVAN_BENCH_SERVER names no server\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString generated = dir.filePath(QStringLiteral("generated.qv"));
    const QString path = dir.filePath(QStringLiteral("set.qv"));
    generate(generated);
    const ServerDatabase database(server);
    generate(database.set());
    const sheet::SheetTable table = supplierSheet();
    {
        const CopyClerk clerk(database.set());
        const db::ConnectionPtr owner = db::Connection::open(database.set());
        const db::ConnectionPtr onServer = db::Connection::open(clerk.clerkSet());
        if (!owner || !onServer)
            throw std::runtime_error("cannot open the server set");
        GeneratedSetLogIn::logIn(*onServer, clerk.administratorKey());
        compareRuns(
            "import-server", [&] { importWholeSheet(*onServer, kSuppliers, table); },
            [&] { importWholeSheet(*db::Connection::open(path), kSuppliers, table); }, 3,
            [] { std::printf("%d supplier rows imported, ours on the server, the reference in a file\n", kRows); },
            [&] {
                removeImported(*owner);
                freshFile(generated, path);
            });
    }
    return 0;
}

const BenchCommand registered("import-server", run);

} // namespace
