#include "app/login/LoginCheck.h"

#include "app/login/AccountSetUpgrade.h"
#include "app/login/DemoRefresh.h"
#include "app/login/StartInfo.h"
#include "common/ParameterRows.h"
#include "common/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/server/SharedConnections.h"

namespace {

// Parameter rows the log-in loads; numeric rows must hold a number.
void loadParameter(Session& s, int id, const QString& value, int* demoFlag)
{
    auto number = [&]() {
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        if (!ok)
            throw db::DbError(QStringLiteral("类型不匹配: 参数 %1 的值 '%2' 不是数字").arg(id).arg(value));
        return v;
    };
    switch (id) {
    case parameterrows::StartYear: s.gStartYear = number(); break;
    case parameterrows::StartPeriod: s.gStartPeriod = number(); break;
    case parameterrows::CurrentYear: s.gCurrentYear = number(); break;
    case parameterrows::CurrentPeriod: s.gCurrentPeriod = number(); break;
    case parameterrows::TypedNumbers: s.gIsUpdateBillNo = number(); break;
    case 8: s.intZeroNumber = number(); break;
    case parameterrows::InitialStockDone: s.gIsInit = number(); break;
    case 15: s.gAccountSetName = value; break;
    case 16: s.gColor1 = value; break;
    case 17: s.gColor2 = value; break;
    case 18: s.gSetDataVersion = value; break;
    case parameterrows::ReuseFreedNumbers: s.gIsAddDelNumber = number(); break;
    case 21: s.gSetEditionCode = value; break;
    case 30: s.intPriceNumber = number(); break;
    case 31: s.gFPrice1 = number(); break;
    case 34: s.gFPrice4 = number(); break;
    case parameterrows::NoNegativeStock: s.gYXFKC = number(); break;
    case 43: s.gItemAllName = value; break;
    case parameterrows::DefaultWarehouse: s.gDefaultStockId = value.trimmed().isEmpty() ? 0 : number(); break;
    case parameterrows::Demonstration: *demoFlag = number(); break;
    default: break;
    }
}

// What the log-in reads of the set, in one exchange: the operators of the name typed (the first
// is the one logging in), the rights of that first one, the parameter rows, what the main window
// opens with, what the upgrade starts from, and on a server first the role's own standing.
struct LogInRead {
    // On a server set with the program's functions: the users' read gives the salt of each
    // one's key (fkeysalt) in place of the verifier, and the server checks the password.
    bool proofByServer = false;
    QString roleRefusal;
    db::Recordset users;
    db::Recordset rights;
    db::Recordset parameters;
    MainWindowOpening opening;
    QList<db::Recordset> upgrade;
    // The challenge of the claim's session, where the log-in takes a claim beside the check.
    QString claimChallenge;
};

LogInRead readForLogIn(db::Connection& c, const QString& userName, bool proofByServer, qint64 claimSession)
{
    const QString firstUser = QStringLiteral("SELECT fuserid FROM tblUser WHERE fusername = ? ORDER BY fuserid LIMIT 1");
    QList<db::Connection::Statement> reads;
    if (c.isServer())
        reads << db::ServerRoles::loginRoleRead();
    reads << db::Connection::Statement{
        QStringLiteral("SELECT fuserid, fusername, %1, fusertype FROM tblUser WHERE fusername = ? ORDER BY fuserid")
            .arg(proofByServer ? QStringLiteral("api.key_salt(fuserid) AS fkeysalt") : QStringLiteral("fpassword")),
        {userName}}
          << db::Connection::Statement{QStringLiteral("SELECT p.fnumber FROM tblUserPrivillenge u "
                                                      "JOIN tblSystemPrivillenge p ON p.fitemid = u.fPrivillengeid "
                                                      "WHERE u.fuserid = (") + firstUser
                                           + QStringLiteral(") AND p.fisdetail = 1 ORDER BY p.fnumber"),
                                       {userName}}
          << db::Connection::Statement{QStringLiteral("SELECT ftypeid, fvalue FROM tblSystemInfo ORDER BY ftypeid"), {}}
          << MainWindowOpening::reads() << AccountSetUpgrade::reads(c);
    const bool claimBeside = proofByServer && claimSession != 0;
    if (claimBeside)
        reads << db::OperatorProof::challengeRead(claimSession);
    QList<db::Recordset> answers = c.queryAll(reads);
    LogInRead read;
    read.proofByServer = proofByServer;
    if (claimBeside)
        read.claimChallenge = db::OperatorProof::challengeFrom(answers.takeLast());
    if (c.isServer())
        read.roleRefusal = db::ServerRoles::loginRefusalFrom(answers.takeFirst());
    read.users = answers.takeFirst();
    read.rights = answers.takeFirst();
    read.parameters = answers.takeFirst();
    const qsizetype openingReads = MainWindowOpening::reads().size();
    read.opening = MainWindowOpening::from(answers.mid(0, openingReads));
    read.upgrade = answers.mid(openingReads);
    return read;
}

// A server set proves the password to the server's function; one whose owner has not yet
// logged in with this program lacks it, and its verifiers are read as in a file.
LogInRead readForLogIn(db::Connection& c, const QString& userName, qint64 claimSession)
{
    if (!c.isServer())
        return readForLogIn(c, userName, false, 0);
    try {
        return readForLogIn(c, userName, true, claimSession);
    } catch (const db::DbError&) {
        return readForLogIn(c, userName, false, 0);
    }
}

// Where the set has the program's functions: logs the session in as `userId` with the key of
// `password`, and keeps the key for the program's other sessions with the set. False for a
// wrong password. `claim` is given, as the log-in goes, the one of the claim's session whose
// challenge is `claimChallenge`; where that session's is unknown the claim proves the operator
// by itself once the check has.
bool proveToServer(db::Connection& c, int userId, const QString& password, const QString& salt,
                   const QString& claimChallenge = {}, const LoginCheck::ClaimBeside& claim = {})
{
    const db::OperatorProof::Credentials who{userId, salt.isEmpty() ? QByteArray() : password::key(password, salt)};
    if (!salt.isEmpty() && who.key.isEmpty())
        return false;
    const db::Connection::Statement logIn = db::OperatorProof::logIn(c, who);
    if (claim.proving && (!claimChallenge.isEmpty() || who.key.isEmpty()))
        claim.proving(db::OperatorProof::logIn(claimChallenge, who));
    if (!db::OperatorProof::passed(c.query(logIn.sql, logIn.params)))
        return false;
    db::OperatorProof::remember(c, who);
    return true;
}

// What the log-in says of a password a server set's functions did not pass: wrong, or, while
// the pause after the user's wrong passwords in a row lasts, perhaps not checked at all.
QString refusedPassword(db::Connection& c, int userId)
{
    const QVariantList counted = db::ServerRoles::mayCall(c, QStringLiteral("failed_log_ins"))
        ? c.query(QStringLiteral("SELECT failures, pause_seconds FROM api.failed_log_ins() WHERE fuserid = ?"), {userId}).rows().value(0)
        : QVariantList();
    const int pause = counted.value(1).toInt();
    if (pause <= 0)
        return QStringLiteral("密码不正确！");
    return QStringLiteral("密码不正确，或者没有核对：这个用户的密码已连续输错 %1 次，服务器暂停核对它的密码，还有 %2 秒。"
                          "请等 %2 秒后再输入密码登陆；如果不是您输错的，请告诉管理员（“用户管理”中列有每个用户连续输错密码的次数）。")
        .arg(counted.value(0).toInt())
        .arg(pause);
}

// After the upgrade of a set whose functions the log-in could not call: the owner's log-in
// installs them, and the session then proves the operator to them; a role not let call them
// (a clerks' role the owner has not yet logged in after) goes on without.
void proveAfterUpgrade(db::Connection& c, int userId, const QString& password, const QString& verifier)
{
    if (db::ServerRoles::mayCall(c, QStringLiteral("log_in")))
        proveToServer(c, userId, password, password::saltOf(verifier));
}

QString rightsOf(const db::Recordset& rs)
{
    QString rights = QStringLiteral(",");
    for (const QVariantList& row : rs.rows())
        rights += row.at(0).toString() + QLatin1Char(',');
    return rights == QLatin1String(",") ? QString() : rights;
}

// A name typed or pasted at any length is shown as far as a message line can carry it.
QString shownName(const QString& userName)
{
    constexpr int kShownChars = 30;
    return userName.size() <= kShownChars ? userName : userName.left(kShownChars) + QStringLiteral("…");
}

// Why a user of a server set may not log in with no password: anyone who reaches the server
// as the clerks' role would have his rights. Only the administrator's first log-in, by the
// owner of the set's database, passes: he then sets the administrator's password. Empty where
// the log-in goes on.
QString emptyPasswordRefusal(db::Connection& c, const QString& userName, bool admin, bool* firstPassword)
{
    if (!c.isServer())
        return {};
    if (!admin)
        return QStringLiteral("用户“%1”还没有密码，服务器上的账套不能以空密码登陆。请管理员在“用户管理”中为该用户设置密码后再登陆。")
            .arg(shownName(userName));
    const db::ServerRoles::Owner owner = db::ServerRoles::ownerOf(c);
    if (owner.name.isEmpty()) {
        *firstPassword = true;
        return {};
    }
    return QStringLiteral("管理员还没有密码，服务器上的账套不能以空密码登陆。只有账套数据库的所有者“%1”可以做管理员的第一次登陆并设置管理员的密码；"
                          "现在连接服务器的数据库用户是“%2”。请用数据库用户“%1”登陆一次（在登陆窗口的“服务器”中把数据库用户改为“%1”）。")
        .arg(owner.name, owner.current);
}

// A refused read of the set: where the role lacks a right the owner's log-in gives the clerks,
// which one.
QString lackingRights(db::Connection& c, const db::DbError& refused)
{
    try {
        if (const QString lacking = db::ServerRoles::rightsRefusal(c); !lacking.isEmpty())
            return lacking;
    } catch (const db::DbError&) {
    }
    return refused.message();
}

} // namespace

db::ConnectionPtr LoginCheck::openSet(const QString& filePath, QString* error)
{
    return db::SharedConnections::borrow(filePath, error, QStringLiteral("tblSystemInfo"));
}

LoginCheck::Outcome LoginCheck::run(const QString& filePath, const QString& userName,
                                    const QString& password, const Session& base, const QDate& today,
                                    const std::function<void()>& whenRead,
                                    const ClaimBeside& claim)
{
    Outcome out;
    out.session = base;
    Session& s = out.session;
    s.connection.filePath = filePath;

    QString openError;
    db::ConnectionPtr c = openSet(filePath, &openError);
    if (!c) {
        out.message = openError;
        out.icon = ui::Icon::Critical;
        return out;
    }
    try {
        const LogInRead read = readForLogIn(*c, userName, c->isServer() && claim.session ? claim.session() : 0);
        if (!read.roleRefusal.isEmpty()) {
            out.message = read.roleRefusal;
            out.icon = ui::Icon::Critical;
            return out;
        }
        const db::Recordset& user = read.users;
        if (user.recordCount() == 0) {
            out.message = shownName(userName) + QStringLiteral("用户名不存在！");
            out.focus = Focus::UserName;
            return out;
        }
        const int userId = int(user.integer(QStringLiteral("fuserid")));
        const QString stored = user.text(read.proofByServer ? QStringLiteral("fkeysalt") : QStringLiteral("fpassword"));
        const bool passwordKnown = read.proofByServer ? stored.isEmpty() == password.isEmpty() : password::verify(password, stored);
        if (!passwordKnown) {
            out.message = QStringLiteral("密码不正确！");
            out.focus = Focus::Password;
            return out;
        }
        if (password.isEmpty()) {
            const bool admin = user.integer(QStringLiteral("fusertype")) == 1;
            if (const QString refused = emptyPasswordRefusal(*c, userName, admin, &out.needsFirstPassword); !refused.isEmpty()) {
                out.message = refused;
                out.focus = Focus::Password;
                return out;
            }
        }
        if (read.proofByServer && !proveToServer(*c, userId, password, stored, read.claimChallenge, claim)) {
            out.message = refusedPassword(*c, userId);
            out.focus = Focus::Password;
            return out;
        }
        s.gLoginUserId = user.text(QStringLiteral("fuserid"));
        s.gLoginUserName = user.text(QStringLiteral("fusername"));
        s.gUserType = int(user.integer(QStringLiteral("fusertype")));
        s.rights = s.isAdmin() ? QString() : rightsOf(read.rights);

        int demoFlag = 0;
        QList<int> typeIds;
        for (const QVariantList& row : read.parameters.rows()) {
            typeIds << row.at(0).toInt();
            loadParameter(s, typeIds.last(), row.at(1).toString(), &demoFlag);
        }
        out.startInfoMissing = StartInfo::missingAmong(typeIds);
        if (whenRead)
            whenRead();
        if (demoFlag == 1)
            DemoRefresh::run(*c, today);
        if (s.gSetDataVersion == QLatin1String(Session::ProgramDataVersion)) {
            AccountSetUpgrade::run(*c, read.upgrade);
            if (c->isServer() && !read.proofByServer)
                proveAfterUpgrade(*c, userId, password, stored);
        }
        // Neither the demonstration's dates nor an upgrade touch the stock or the classes.
        out.opening = read.opening;
    } catch (const db::DbError& e) {
        out.message = e.kind() == db::DbError::Kind::Denied ? lackingRights(*c, e) : e.message();
        out.icon = ui::Icon::Critical;
        return out;
    }
    c.reset();

    if (s.gSetDataVersion != QLatin1String(Session::ProgramDataVersion)) {
        out.message = QStringLiteral("当前软件程序为") + QLatin1String(Session::ProgramDataVersion)
                      + QStringLiteral("版,而账套文件为") + s.gSetDataVersion
                      + QStringLiteral("版，请联系") + QStringLiteral("Pelvan 软件服务部")
                      + QStringLiteral("进行数据升级！");
        return out;
    }
    if (s.gSetEditionCode != QLatin1String(Session::ProgramEditionCode)) {
        out.message = QStringLiteral("软件版本不一致，登陆不成功！");
        return out;
    }
    out.ok = true;
    return out;
}
