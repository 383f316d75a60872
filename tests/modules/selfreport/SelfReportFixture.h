#pragma once

#include "modules/selfreport/SelfReportModule.h"
#include "tests/support/LoggedInFixture.h"

// A copy of the account set handed to the module as clsSelfReport::selfReport hands it: on a
// server, on the set's clerks' role with the administrator logged in through the set's
// functions, as a clerk's program hands it.
class SelfReportFixture : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        selfreport::State& s = selfreport::state();
        s = selfreport::State();
        s.connection.filePath = programSet();
        s.msgTitle = QStringLiteral("测试");
        s.appPath = folder();
    }
    void TearDown() override
    {
        selfreport::state() = selfreport::State();
        LoggedInFixture::TearDown();
    }

    // A report row written directly, for windows that read it.
    qint64 addReport(const QString& name, const QString& sql, const QByteArray& templateBytes = QByteArray())
    {
        const qint64 id = db().scalar(QStringLiteral("SELECT ifnull(max(noid), 0) + 1 FROM tblSelfReport")).toLongLong();
        db().execute(QStringLiteral("INSERT INTO tblSelfReport (noid, freportname, freporttype, fsql, fModuleName) "
                                    "VALUES (?, ?, '1', ?, ?)"),
                     {id, name, sql, templateBytes});
        return id;
    }
};
