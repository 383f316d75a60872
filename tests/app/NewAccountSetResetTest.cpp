// A new account set is a copy of the template emptied by the log-in window's reset; what the
// reset keeps must still form a working account set.
#include "app/login/AccountSetCreator.h"
#include "common/BillKindView.h"
#include "tests/support/AccountSetFixture.h"

namespace {

using testing_support::AccountSetFixture;

class NewAccountSetReset : public AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        PELVAN_FILE_SET_ONLY();
        captionsBefore = captions();
        AccountSetCreator::clearAccountSet(db(), QString());
    }

    qint64 integer(const QString& sql) { return db().scalar(sql).toLongLong(); }

    QStringList captions()
    {
        QStringList rows;
        db::Recordset rs = db().query(QStringLiteral("SELECT ftypeid, fFieldName, fFieldDesc FROM tblViewDesc ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext())
            rows << rs.text(QStringLiteral("ftypeid")) + u'|' + rs.text(QStringLiteral("fFieldName")) + u'|'
                        + rs.text(QStringLiteral("fFieldDesc"));
        return rows;
    }

    QStringList captionsBefore;
};

TEST_F(NewAccountSetReset, WhatIsKeptStillHangsTogether)
{
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(db().query(QStringLiteral("PRAGMA foreign_key_check")).eof());
    // Units survive with their tree rows; nothing points at a deleted item.
    EXPECT_GT(integer(QStringLiteral("SELECT count(*) FROM tblMeasureUnit")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM tblMeasureUnit WHERE fitemid NOT IN (SELECT fitemid FROM tblItem)")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM tblItem WHERE fparentid <> 0 AND fparentid NOT IN (SELECT fitemid FROM tblItem)")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM tblUserPrivillenge")), 0) << "grants would pass to the next user 2";
    // Counters are kept, so new ids never collide with kept rows.
    EXPECT_GE(integer(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'")),
              integer(QStringLiteral("SELECT max(fitemid) FROM tblItem")));
    EXPECT_EQ(integer(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblUser'")), 1);
    // Rows the log-in needs to accept the file are kept.
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM tblSystemInfo WHERE ftypeid IN (18, 21, 42, 43)")), 4);
}

TEST_F(NewAccountSetReset, ViewsWorkOnTheEmptySetAndLayoutsCanBeSavedAgain)
{
    db::Recordset views = db().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
    ASSERT_EQ(views.recordCount(), 21);
    for (; !views.eof(); views.moveNext())
        EXPECT_NO_THROW(db().query(QStringLiteral("SELECT * FROM %1").arg(views.text(QStringLiteral("name")))));
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM vGNotice")), 0);

    db::Transaction tx(db());
    for (int kind = 0; kind <= 9; ++kind)
        EXPECT_NO_THROW(billview::recreateBillKindView(db(), kind)) << kind;
    tx.commit();
    EXPECT_EQ(captions(), captionsBefore);
}

} // namespace
