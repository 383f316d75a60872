#pragma once

#include "common/Session.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

// The demonstration account set, logged in as the administrator, with a current stock the
// test sets row by row.
class TimeStockFixture : public testing_support::AccountSetFixture {
protected:
    struct Stock {
        qint64 item;
        double qty;
        double amount;
    };

    void SetUp() override
    {
        AccountSetFixture::SetUp();
        Session s;
        s.connection.filePath = setPath();
        s.gAppPath = folder();
        s.gLoginUserId = QStringLiteral("1");
        s.gLoginUserName = QStringLiteral("管理员");
        s.gUserType = 1;
        s.intZeroNumber = 2;
        s.intPriceNumber = 2;
        publishSession(s);
    }
    void TearDown() override
    {
        publishSession(Session());
        AccountSetFixture::TearDown();
    }
    void setSession(const std::function<void(Session&)>& change)
    {
        Session s = session();
        change(s);
        publishSession(s);
    }
    void setStock(const QList<Stock>& rows)
    {
        db().execute(QStringLiteral("DELETE FROM tblTimeStock"));
        for (const Stock& r : rows)
            db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?)"),
                         {r.item, r.qty, r.amount});
    }
    static void saveScreenshot(QWidget& window, const QString& name)
    {
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
        dir.mkpath(QStringLiteral("."));
        EXPECT_TRUE(window.grab().save(dir.filePath(name)));
    }
};
