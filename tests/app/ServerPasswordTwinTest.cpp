// A clerk changes his own password on a server set, once logged in, on a clerks' role that may
// only read the users: through the set's function, as the program changes it in a file twin.
// The verifiers differ by their salt, and the server keeps its key's image, so the users are
// compared by what each password proves: the same users, kinds and names, and for each the
// password that logs him in, or none changed.
#include "app/users/UserAdmin.h"
#include "common/PasswordHash.h"
#include "tests/support/ClerkTwinFixture.h"

namespace {

using testing_support::ClerkOperator;

const QString kNew = QStringLiteral("新密码2025");

class ServerPasswordTwinTest : public testing_support::ClerkTwinFixture {
protected:
    ServerPasswordTwinTest() : ClerkTwinFixture({QStringLiteral("tbluser")}) {}

    // Each user of `c`, with the password that now proves him where his verifier is not the one
    // `before` holds.
    static QStringList users(db::Connection& c, const QHash<int, QString>& before)
    {
        QStringList rows;
        for (const QVariantList& r : c.query(QStringLiteral("SELECT fuserid, fusername, fusertype, fpassword FROM tblUser ORDER BY fuserid")).rows()) {
            const QString stored = r.at(3).toString();
            QString proof = QStringLiteral("as before");
            if (stored != before.value(r.at(0).toInt()))
                proof = stored.isEmpty()                            ? QStringLiteral("no password")
                        : password::verify(kNew, stored)             ? QStringLiteral("the new password")
                        : password::verify(ClerkOperator::password(), stored) ? QStringLiteral("the old password")
                                                                            : QStringLiteral("another password");
            rows << QStringLiteral("%1 %2 %3: %4").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), proof);
        }
        return rows;
    }

    static QHash<int, QString> verifiers(db::Connection& c)
    {
        QHash<int, QString> stored;
        for (const QVariantList& r : c.query(QStringLiteral("SELECT fuserid, fpassword FROM tblUser")).rows())
            stored.insert(r.at(0).toInt(), r.at(1).toString());
        return stored;
    }
};

// A wrong present password changes nothing; the right one, typed with blanks, gives the new
// one; the new one then gives no password. Every other user keeps his verifier.
TEST_F(ServerPasswordTwinTest, AClerksOwnPasswordChangesAsInTheFile)
{
    clerk->logInWith({});
    file->execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, ?, ?, 0)"),
                  {ClerkOperator::kId, ClerkOperator::name(), password::hash(ClerkOperator::password())});
    const QHash<int, QString> onServer = verifiers(db());
    const QHash<int, QString> inFile = verifiers(*file);
    const struct {
        const char* what;
        QString old, next;
        bool changed;
        const char* proof;   // what proves the clerk after the step
    } steps[] = {
        {"a wrong present password", QStringLiteral("不是旧密码"), kNew, false, "as before"},
        {"the present one, with blanks", QStringLiteral(" ") + ClerkOperator::password(), kNew + QLatin1Char(' '), true, "the new password"},
        {"the new one, to none", kNew, QString(), true, "no password"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(UserAdmin::changePassword(*asClerk, ClerkOperator::kId, step.old, step.next), step.changed) << step.what;
        EXPECT_EQ(UserAdmin::changePassword(*file, ClerkOperator::kId, step.old, step.next), step.changed) << step.what;
        const QStringList server = users(db(), onServer);
        EXPECT_EQ(server, users(*file, inFile)) << step.what;
        EXPECT_EQ(server, (QStringList{QStringLiteral("1 管理员 1: as before"),
                                       QStringLiteral("70 %1 0: %2").arg(ClerkOperator::name(), QLatin1String(step.proof))}))
            << step.what;
    }
}

} // namespace
