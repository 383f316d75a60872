#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/ui/prompts/PromptService.h"

#include <QString>

// The state the windows of the user-defined report module share, and its one connection.
// clsSelfReport::selfReport stores the account set, title and folder it is handed; the
// windows hand each other the chosen report and key and the editors' modes through here.
namespace selfreport {

struct State {
    db::ConnectionString connection;
    QString msgTitle;
    QString appPath;
    qint64 lngCurrentReportId = 0;
    int intReportEditMode = 0;   // 0 new report, 1 modify lngCurrentReportId
    int intKeyEditMode = 0;      // 0 add, 1 modify lngCurrentKeyId
    qint64 lngCurrentKeyId = 0;
};

State& state();

// Opens (or joins) the module's connection to the stored account set. A failure shows
// "数据库不存在或服务器拒绝访问!" and returns false; the caller stops without a further message.
bool openDB();
void closeDB();
// The open connection; only valid between openDB() and the matching closeDB().
db::Connection& conn();

// openDB()/closeDB() for one scope.
class DbScope {
public:
    DbScope() : m_ok(openDB()) {}
    ~DbScope() { if (m_ok) closeDB(); }
    DbScope(const DbScope&) = delete;
    DbScope& operator=(const DbScope&) = delete;
    explicit operator bool() const { return m_ok; }
    db::Connection& operator*() const { return conn(); }

private:
    bool m_ok;
};

// A message box titled with the module's message title.
ui::Answer tell(const QString& text, ui::Icon icon, ui::Buttons buttons = ui::Buttons::Ok);
// What failed, in the operator's words, followed by the engine's description.
void failed(const QString& what, const QString& detail, ui::Icon icon = ui::Icon::Warning);

} // namespace selfreport
