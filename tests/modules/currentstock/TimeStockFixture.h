#pragma once

#include "common/Session.h"
#include "tests/support/LoggedInFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

// The demonstration account set, logged in as the administrator with two decimals for
// quantities and prices, and a current stock the test sets row by row.
class TimeStockFixture : public testing_support::LoggedInFixture {
protected:
    struct Stock {
        qint64 item;
        double qty;
        double amount;
    };

    void SetUp() override
    {
        LoggedInFixture::SetUp();
        Session s = session();
        s.intZeroNumber = 2;
        s.intPriceNumber = 2;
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
