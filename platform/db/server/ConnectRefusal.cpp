#include "platform/db/server/ConnectRefusal.h"

#include "platform/db/SetName.h"

#include <QDir>
#include <QRegularExpression>

namespace db::ConnectRefusal {

namespace {

// The certificate authority's file that libpq holds the server's certificate against.
QString rootCertificateOf(const QString& uri)
{
    QString file = SetName::optionOf(uri, QStringLiteral("sslrootcert"));
    if (file.isEmpty())
        file = qEnvironmentVariable("PGSSLROOTCERT");
    return file.isEmpty() ? QDir::homePath() + QStringLiteral("/.postgresql/root.crt") : file;
}

// Why an encrypted connection the URI asked for was refused; empty when TLS was not the cause.
QString tlsRefusal(const QString& uri, const QString& text)
{
    if (text.contains(QLatin1String("server does not support SSL")))
        return QStringLiteral("数据库服务器不提供加密连接（TLS），而账套的名称要求加密连接（sslmode）。"
                              "请数据库管理员在服务器上开启 TLS；经过互联网连接时不要改用不加密的连接。");
    if (text.contains(QLatin1String("root certificate file")))
        return QStringLiteral("证书机构的证书文件“%1”不存在或无法读取，无法核对数据库服务器的证书。"
                              "请向数据库管理员要服务器的证书机构证书，放在这个位置，或在账套名称中用 sslrootcert= 指向它。")
            .arg(rootCertificateOf(uri));
    if (text.contains(QLatin1String("certificate verify failed")))
        return QStringLiteral("数据库服务器的证书不是证书文件“%1”中的证书机构签发的，连接已拒绝（连到的可能不是贵公司的服务器）。"
                              "请向数据库管理员要服务器的证书机构证书，并检查 sslrootcert= 指向的是它。")
            .arg(rootCertificateOf(uri));
    if (text.contains(QLatin1String("does not match host name")))
        return QStringLiteral("数据库服务器证书上的名称与账套名称中的服务器名不符，连接已拒绝。"
                              "请按证书上的名称填写服务器名，或请数据库管理员检查服务器的证书。");
    return {};
}

// The database user libpq names in `text` (`for user "…"`), else the one `uri` names, as the
// refusals below write it in words and in SQL; words alone where neither names one.
struct NamedUser {
    QString words;
    QString sql;
};

NamedUser userNamedIn(const QString& text, const QString& uri)
{
    static const QRegularExpression named(QStringLiteral("for user \"([^\"]+)\""));
    const QRegularExpressionMatch m = named.match(text);
    const QString user = m.hasMatch() ? m.captured(1) : SetName::partsOf(uri).role;
    if (user.isEmpty())
        return {QStringLiteral("这个数据库用户"), QStringLiteral("数据库用户名")};
    return {QStringLiteral("数据库用户“%1”").arg(user), QStringLiteral("\"%1\"").arg(QString(user).replace(QLatin1Char('"'), QStringLiteral("\"\"")))};
}

// The administrator's cure for a database user several clerks share, which any of them may change
// for all: a role for each clerk, a member of the shared one.
QString ownRoles(const NamedUser& user)
{
    return QStringLiteral("并为每位职员建立自己的数据库用户（createuser --pwprompt 职员名，再 GRANT %1 TO 职员名），"
                          "这样谁也改不了别人的密码和设置。")
        .arg(user.sql);
}

// A refused password: mistyped, or changed by someone who logs in as the same database user
// (every role may change its own password, so one clerk of a shared role locks the others out).
QString passwordRefusal(const QString& uri, const QString& text)
{
    const NamedUser user = userNamedIn(text, uri);
    return QStringLiteral("数据库服务器拒绝了数据库用户或密码。请检查数据库用户名和密码，或请数据库管理员为您开通。\n"
                          "如果密码确实没有错：任何能以%1连接的人都能改它的密码（ALTER ROLE … PASSWORD），"
                          "几个人共用一个数据库用户时，其中一人改了密码，其余的人就都登陆不了。"
                          "请数据库管理员以超级用户重设它的密码（ALTER ROLE %2 PASSWORD '新密码'），告诉使用它的人；")
               .arg(user.words, user.sql)
           + ownRoles(user);
}

// Whether the server, reached, ended the connection for its own state (starting, stopping, full)
// rather than for the role's.
bool serverBusy(const QString& text)
{
    return text.contains(QLatin1String("the database system is")) || text.contains(QLatin1String("too many"))
           || text.contains(QLatin1String("connection slots")) || text.contains(QLatin1String("cannot be reached"));
}

// A server that took the connection and ended it while the session began: a setting of the
// role or the database (ALTER ROLE … SET, which every role may do to itself) that no session can
// start with.
QString startRefusal(const QString& uri, const QString& text)
{
    const NamedUser user = userNamedIn(text, uri);
    return QStringLiteral("数据库服务器接受了连接，却在开始会话时结束了它（原因见下面的数据库信息）。"
                          "这多半是数据库用户或数据库的设置造成的：任何能以某个数据库用户连接的人都能改它的设置（ALTER ROLE … SET），"
                          "一个坏的设置会让以它连接的所有人都登陆不了。"
                          "请数据库管理员以超级用户查看这些设置（psql -c '\\drds'），撤销造成问题的那一项"
                          "（ALTER ROLE %1 RESET 设置名，或 ALTER DATABASE 数据库名 RESET 设置名）；")
               .arg(user.sql)
           + ownRoles(user);
}

} // namespace

// Why the server refused a connection, judged from libpq's account of it; empty when it could
// not be reached at all.
QString reason(const QString& uri, const QString& text, bool needsPassword)
{
    if (needsPassword)
        return QStringLiteral("数据库服务器要求输入数据库用户的密码。请输入密码，或请数据库管理员在 ~/.pgpass 中为您设置。");
    if (const QString tls = tlsRefusal(uri, text); !tls.isEmpty())
        return tls;
    // A server older than the settings each session of the program starts with.
    if (text.contains(QLatin1String("unrecognized configuration parameter \"client_connection_check_interval\"")))
        return QStringLiteral("数据库服务器的版本太旧：本程序需要 PostgreSQL 14 或更新的版本。请数据库管理员升级数据库服务器。");
    if (text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("authentication failed")))
        return passwordRefusal(uri, text);
    if (text.contains(QLatin1String("role")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("数据库服务器上没有这个数据库用户。请检查数据库用户名，或请数据库管理员为您建立。");
    if (text.contains(QLatin1String("database")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("数据库服务器上没有这个数据库。请检查数据库名，或请数据库管理员先用 createdb 建立它。");
    if (text.contains(QLatin1String("no pg_hba.conf entry")) || text.contains(QLatin1String("permission denied")))
        return QStringLiteral("数据库服务器不允许从本机以这个数据库用户连接。请数据库管理员检查服务器的访问设置。");
    if (text.contains(QLatin1String("invalid URI")) || text.contains(QLatin1String("invalid connection option"))
        || text.contains(QLatin1String("missing")) || text.contains(QLatin1String("invalid")))
        return QStringLiteral("服务器账套的名称写得不对。请用“服务器”按钮重新填写服务器、端口和数据库。");
    return {};
}

// What a refused connection means to the operator. The set is named without a password
// written in its URI.
QString advice(const QString& uri, const QString& text, bool needsPassword)
{
    QString what = reason(uri, text, needsPassword);
    // A server that answered, then ended the session as it began, is no refusal the program
    // waits out or passes for the next server; only the words differ.
    if (what.isEmpty() && text.contains(QLatin1String("FATAL:")) && !serverBusy(text))
        what = startRefusal(uri, text);
    if (what.isEmpty())
        what = QStringLiteral("连接不上数据库服务器。请检查服务器名（或地址）和端口是否正确、服务器是否已启动、网络是否通畅，然后再试。");
    return QStringLiteral("无法打开服务器上的账套：%1\n%2\n（数据库信息：%3）").arg(SetName::withoutPassword(uri), what, text);
}

} // namespace db::ConnectRefusal
