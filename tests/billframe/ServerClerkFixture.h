#pragma once

#include "common/stockbooks/StockRebuild.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/ClerkOperator.h"

#include <QFile>

#include <memory>

// The bill fixture on a server set with 仓管员, an operator of the least rights, working on a
// clerk's connection through the set's functions; skipped on files.
class ServerClerkFixture : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set's functions";
        storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
        asClerk = storeman->connection();
    }

    // The storeman logs in on the clerk's connection with the rights numbered `rights` (the
    // template's ids: 11 A01, 12 A02, 21 B01, 31 C01, 251 H01).
    void logInWith(const QList<int>& rights) { storeman->logInWith(rights); }

    // The same set as a file beside the server's, both keeping all their kinds with the
    // warehouse 原料仓 as the default, and `negative` as the rule on negative stock.
    db::ConnectionPtr fileBeside(const QString& negative)
    {
        const QString path = folder() + QStringLiteral("/file.qv");
        if (!QFile::exists(path))
            QFile::copy(testing_support::builtTemplatePath(), path);
        db::ConnectionPtr file = db::Connection::open(path);
        for (db::Connection* c : {file.get(), &db()}) {
            c->execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (42, 47)"));
            c->execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (42, ?), (47, '52')"), {negative});
            StockRebuild::rebuild(*c, {}, 52);
        }
        setSession([&negative](Session& s) {
            s.gDefaultStockId = 52;
            s.gYXFKC = negative.toInt();
        });
        return file;
    }

    static constexpr int kStoreman = testing_support::ClerkOperator::kId;
    // E04, by the template's id: where the set keeps all its kinds, what goods cost shows on the
    // clerk's connection only to an operator with it, as to the program's.
    static constexpr int kSeesCost = 185;
    std::unique_ptr<testing_support::ClerkOperator> storeman;
    db::ConnectionPtr asClerk;
};
