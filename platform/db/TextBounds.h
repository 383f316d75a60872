#pragma once

#include <QList>
#include <QString>

namespace db {

class Connection;

// How long a text the clerks' work writes may be: each text column the program makes in the
// books' tables (bills and their lines, payments, the initial rows, the basic data, the user
// reports and their keys) holds at most kChars characters, a user report's SQL kSqlChars,
// whoever writes it. The fields an owner adds to a class or a layout are not among them: they
// come and go beside running work. A file set holds the bound by triggers of each connection
// the program opens (the file itself is not changed); a server set by the set's own triggers
// (api-08-text-bounds.sql), with the same words after the server's "服务器拒绝了这项操作：".
// The windows' editors take no more.
namespace TextBounds {

constexpr int kChars = 255;
constexpr int kSqlChars = 65536;

// A bounded column, in lower case, and the most characters it holds.
struct Field {
    QString table;
    QString column;
    int chars = kChars;
};
QList<Field> fields();

// The refusal of a write that would store a longer text in `field`.
QString tooLong(const Field& field);

// The triggers of a connection to the file set `set`, for the tables and columns it holds: one
// script, which makes only the triggers the connection lacks.
QString fileTriggers(Connection& set);

// Whether `engineText`, an engine's refusal, is one of the refusals above.
bool isRefusal(const QString& engineText);

} // namespace TextBounds

} // namespace db
