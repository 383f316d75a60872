#include "common/mdlMain.h"

#include "common/Session.h"
#include "platform/db/ConnectionHolder.h"
#include "platform/db/DbError.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/PromptService.h"

#include <QDir>

namespace mdlMain {

namespace {

db::ConnectionHolder& holder()
{
    static db::ConnectionHolder h;
    return h;
}

} // namespace

bool openDB(bool reportFailure)
{
    if (holder().acquire(session().stockFile()))
        return true;
    if (reportFailure)
        ui::prompts().message(QStringLiteral("数据库文件不存在或读取错误!"), session().msgTitle, ui::Icon::Critical);
    return false;
}

void closeDB()
{
    holder().release();
}

db::Connection& conn()
{
    if (!holder().isOpen())
        throw db::DbError(QStringLiteral("数据库连接未打开"));
    return *holder();
}

QString AppProfileName()
{
    return QDir(session().gAppPath).filePath(QStringLiteral("setupInfo.ini"));
}

QString GetIniS(const QString& section, const QString& key, const QString& defaultValue)
{
    const settings::IniFile file(AppProfileName());
    const QString value = file.read(section, key);
    if (!value.isEmpty())
        return value;
    file.write(section, key, defaultValue);
    return defaultValue;
}

void SetIniS(const QString& section, const QString& key, const QString& value)
{
    settings::IniFile(AppProfileName()).write(section, key, value);
}

bool hasRight(const QString& rights, bool isAdmin, const QString& code)
{
    if (isAdmin)
        return true;
    return rights.contains(QLatin1Char(',') + code + QLatin1Char(','), Qt::CaseInsensitive);
}

bool isHaveRight(const QString& code)
{
    if (hasRight(session().rights, session().isAdmin(), code))
        return true;
    ui::prompts().message(QStringLiteral("您无此权限！请与系统管理员联系"), session().msgTitle, ui::Icon::Warning);
    return false;
}

} // namespace mdlMain
