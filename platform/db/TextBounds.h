#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// How long a text the clerks' work writes may be: every text column of the books' tables (bills
// and their lines, payments, the initial rows, the basic data of every class) holds at most
// kChars characters (a user report's SQL kSqlChars), whoever writes it. A file set holds the bound by triggers of each
// connection the program opens (the file itself is not changed); a server set by the set's own
// triggers (api-08-text-bounds.sql), with the same words after the server's "服务器拒绝了这项操作：".
// The windows' editors take no more.
namespace TextBounds {

constexpr int kChars = 255;
// A user report's SQL (tblselfreport.fsql) is the one longer text.
constexpr int kSqlChars = 65536;

// The most characters `column` of `table` (lower case) holds.
int charsOf(const QString& table, const QString& column);

// The tables whose texts are bounded, in lower case: the books' own and those of the classes
// named in `classTables` (tblItemClass.fitemtable).
QStringList tables(const QStringList& classTables);

// The refusal of a write that would store a longer text in `column` of `table` (lower case).
QString tooLong(const QString& table, const QString& column);

// The triggers of a connection to the file set `set`, for the tables and columns it holds: one
// script, which makes only the triggers the connection lacks.
QString fileTriggers(Connection& set);

// Whether `engineText`, an engine's refusal, is one of the refusals above.
bool isRefusal(const QString& engineText);

} // namespace TextBounds

} // namespace db
