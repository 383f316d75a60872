/*
 * Builds SQLite TEMP triggers that refuse an insert or update whose text is longer than its
 * column's limit, from a fixed list of columns. One message template works in both directions:
 * filled in, it is what a trigger raises, and its fixed beginning and end are how an engine's
 * error is later recognised as such a refusal. The triggers are returned as script text, so they
 * take effect once the caller runs it on the connection.
 */
#include "platform/db/TextBounds.h"

#include "platform/db/Connection.h"

#include <QStringList>

namespace db::TextBounds {

namespace {

// %1 and %2 take the table and column, %3 the limit. head() and tail() cut at %1 and %3, so a
// rewording must keep these markers in order and put none after %3, or isRefusal() stops matching
// the filled-in text.
const QString kWords = QStringLiteral("一项文字（%1.%2）超过了 %3 个字，本程序不保存这么长的文字，这次的操作没有保存。请把它缩短后再保存。");

// The words before the field's name and after its bound, by which a refusal is known.
QString head()
{
    return kWords.section(QStringLiteral("%1"), 0, 0);
}

QString tail()
{
    return kWords.section(QStringLiteral("%3"), 1);
}

} // namespace

// Flattens the per-table lists into one Field per column, built anew at each call. A column named
// fsql gets kSqlChars, the others kChars.
QList<Field> fields()
{
    // The same list as api.bounded_texts() on a server.
    static const QList<std::pair<const char*, QStringList>> columns = {
        {"icstockbill", {QStringLiteral("fbillno"), QStringLiteral("fnote")}},
        {"icstockbillentry", {QStringLiteral("fbatchno"), QStringLiteral("fmemory")}},
        {"tblstockbal", {QStringLiteral("fmemory")}},
        {"tblpayment", {QStringLiteral("fbillno"), QStringLiteral("fnote")}},
        {"tblowedbal", {QStringLiteral("fnote")}},
        {"tblitem", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"icitem", {QStringLiteral("fnumber"), QStringLiteral("fname"), QStringLiteral("fmodel"), QStringLiteral("funit"),
                    QStringLiteral("fa"), QStringLiteral("fb"), QStringLiteral("fc"), QStringLiteral("ff"), QStringLiteral("fg"),
                    QStringLiteral("fbarcode")}},
        {"tblorganization", {QStringLiteral("fnumber"), QStringLiteral("fname"), QStringLiteral("faddress"), QStringLiteral("fphone"),
                             QStringLiteral("flinker")}},
        {"tblsupply", {QStringLiteral("fnumber"), QStringLiteral("fname"), QStringLiteral("faddress"), QStringLiteral("fphone"),
                       QStringLiteral("flinker")}},
        {"tblstock", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"tbldepartment", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"tblemp", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"tblmeasureunit", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"tblsubtype", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"tblpayaccount", {QStringLiteral("fnumber"), QStringLiteral("fname")}},
        {"tblreportkey", {QStringLiteral("fkey"), QStringLiteral("fkeyname")}},
        {"tblselfreport", {QStringLiteral("freportname"), QStringLiteral("fsql")}},
    };
    QList<Field> out;
    for (const auto& [table, names] : columns)
        for (const QString& column : names)
            out << Field{QString::fromLatin1(table), column, column == QLatin1String("fsql") ? kSqlChars : kChars};
    return out;
}

QString tooLong(const Field& field)
{
    // The two-argument arg() fills %1 and %2 in one pass, which leaves %3 for the number: icitem,
    // fname and 255.
    return kWords.arg(field.table, field.column).arg(field.chars);
}

QString fileTriggers(Connection& set)
{
    QString script;
    for (const Field& field : fields()) {
        // The listed names are lower case while a set may spell its tables otherwise, hence
        // NOCASE. A missing table or column is skipped, because a trigger on it would fail.
        if (set.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {field.table})
                    .toInt() == 0
            || !set.columnExists(field.table, field.column))
            continue;
        // The message goes inside a quoted SQL literal, which an undoubled quote would end early.
        const QString words = tooLong(field).replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString name = QStringLiteral("bound_text_%1_%2").arg(field.table, field.column);
        const QString column = Connection::quoteName(field.column);
        // With a limit of 255, a text of 255 characters passes and one of 256 is refused. A NULL
        // gives NULL here, so the trigger does not fire.
        const QString test = QStringLiteral("length(NEW.%1) > %2").arg(column).arg(field.chars);
        // ABORT undoes the refused statement but leaves the transaction's earlier ones in place.
        script += QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON main.%2 WHEN %3 "
                                 "BEGIN SELECT RAISE(ABORT, '%4'); END;\n")
                      .arg(Connection::quoteName(name + QStringLiteral("_added")), Connection::quoteName(field.table), test, words);
        // A text kept from before the bound stays as long as nobody changes it.
        script += QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE UPDATE OF %2 ON main.%3 "
                                 "WHEN %4 AND NEW.%2 IS NOT OLD.%2 BEGIN SELECT RAISE(ABORT, '%5'); END;\n")
                      .arg(Connection::quoteName(name + QStringLiteral("_changed")), column, Connection::quoteName(field.table), test,
                           words);
    }
    return script;
}

bool isRefusal(const QString& engineText)
{
    // The names and the number in between are not compared, so one test covers each field.
    // Anything an engine puts before or after the message makes it fail.
    return engineText.startsWith(head()) && engineText.endsWith(tail());
}

} // namespace db::TextBounds
