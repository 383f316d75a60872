#pragma once

#include <QString>

namespace db {

class Connection;

// What a write may make of the figures a set keeps, whoever writes them: a stock (the
// company's or a warehouse's) and a bill's totals within 10^15, where a double still holds
// every cent, and no figure of a line (its selling price too), an initial stock row or a
// customer's price finer than 10^-9, below every place the program keeps. A file set holds them
// by triggers of each connection the program opens (the file itself is not changed); a server
// set by the set's own triggers, with the same words after the server's "服务器拒绝了这项操作：".
namespace FigureBounds {

// The refusals, as the operator reads them. One for any bound passed: which trigger meets a
// write first differs between the engines, the words do not.
QString beyond();
QString finerThanKept();

// The smallest figure but 0 a write may keep, as both engines' triggers write it: "1e-9".
QString finest();

// The triggers of a connection to the file set `set`, for the tables and columns it holds: one
// script, which makes only the triggers the connection lacks.
QString fileTriggers(Connection& set);

// Whether `engineText`, an engine's refusal, is one of the refusals above.
bool isRefusal(const QString& engineText);

} // namespace FigureBounds

} // namespace db
