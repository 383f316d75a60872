#include "platform/db/server/ConnectRefusal.h"

#include "platform/db/SetName.h"

#include <QDir>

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
        return QStringLiteral("数据库服务器拒绝了数据库用户或密码。请检查数据库用户名和密码，或请数据库管理员为您开通。");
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
    if (what.isEmpty())
        what = QStringLiteral("连接不上数据库服务器。请检查服务器名（或地址）和端口是否正确、服务器是否已启动、网络是否通畅，然后再试。");
    return QStringLiteral("无法打开服务器上的账套：%1\n%2\n（数据库信息：%3）").arg(SetName::withoutPassword(uri), what, text);
}

} // namespace db::ConnectRefusal
