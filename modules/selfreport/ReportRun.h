#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QStringList>

// Running a user report's SQL text once its key values are in place. A user report only
// reads: the text must be one statement that the engine reports as read-only and that returns
// rows (on a server, one that calls no function doing more than read), and it runs on a
// connection that refuses writes while it runs.
namespace reportrun {

// What the text would give, learnt by preparing it without running it.
struct Shape {
    QString refusal;       // why it may not run as a report; empty when it may
    QStringList columns;   // the columns of its rows
};

// The text in the older dialect (isnull calls are rewritten) checked as above. Throws
// db::DbError when the database refuses the text.
Shape shapeOf(db::Connection& c, const QString& sql);

// The rows of `sql`, at most 100 000 of them. Throws db::DbError with the refusal, the number
// of rows of a report that has more, or the database's error.
db::Recordset run(db::Connection& c, const QString& sql);

// The operator's text for a failed run: a refusal as it stands, an error in the report's SQL
// as such with the engine's words, any other failure with the account set's advice.
QString faultText(const db::DbError& e);
// The same for the editor's trial of a text: on a server set an error in the SQL adds that the
// text is written in the server's SQL.
QString trialFaultText(const db::DbError& e, const db::Connection& c);

} // namespace reportrun
