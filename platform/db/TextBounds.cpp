#include "platform/db/TextBounds.h"

#include "platform/db/Connection.h"

namespace db::TextBounds {

namespace {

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

QStringList tables(const QStringList& classTables)
{
    QStringList names{QStringLiteral("icstockbill"),     QStringLiteral("icstockbillentry"), QStringLiteral("tblstockbal"),
                      QStringLiteral("tblpayment"),      QStringLiteral("tblowedbal"),       QStringLiteral("tblitem"),
                      QStringLiteral("icitem"),          QStringLiteral("tblorganization"),  QStringLiteral("tblsupply"),
                      QStringLiteral("tblstock"),        QStringLiteral("tbldepartment"),    QStringLiteral("tblemp"),
                      QStringLiteral("tblmeasureunit"),  QStringLiteral("tblsubtype"),       QStringLiteral("tblpayaccount"),
                      QStringLiteral("tblreportkey"),    QStringLiteral("tblselfreport")};
    for (const QString& table : classTables)
        if (!table.isEmpty() && !names.contains(table.toLower()))
            names << table.toLower();
    return names;
}

int charsOf(const QString& table, const QString& column)
{
    return table == QLatin1String("tblselfreport") && column == QLatin1String("fsql") ? kSqlChars : kChars;
}

QString tooLong(const QString& table, const QString& column)
{
    return kWords.arg(table, column).arg(charsOf(table, column));
}

QString fileTriggers(Connection& set)
{
    QStringList classTables;
    if (set.tableExists(QStringLiteral("tblItemClass")))
        classTables = set.texts(QStringLiteral("SELECT fitemtable FROM tblItemClass WHERE fitemtable IS NOT NULL"));
    QString script;
    for (const QString& table : tables(classTables)) {
        if (set.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
                .toInt() == 0)
            continue;
        const QStringList columns = set.texts(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?) "
                                                             "WHERE upper(type) LIKE '%TEXT%' OR upper(type) LIKE '%CHAR%'"),
                                              {table});
        for (const QString& column : columns) {
            const QString words = tooLong(table, column).replace(QLatin1Char('\''), QStringLiteral("''"));
            const QString name = QStringLiteral("bound_text_%1_%2").arg(table, column);
            const QString test = QStringLiteral("length(NEW.%1) > %2").arg(Connection::quoteName(column)).arg(charsOf(table, column));
            script += QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON main.%2 WHEN %3 "
                                     "BEGIN SELECT RAISE(ABORT, '%4'); END;\n")
                          .arg(Connection::quoteName(name + QStringLiteral("_added")), Connection::quoteName(table), test, words);
            // A text kept from before the bound stays as long as nobody changes it.
            script += QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE UPDATE OF %2 ON main.%3 "
                                     "WHEN %4 AND NEW.%2 IS NOT OLD.%2 BEGIN SELECT RAISE(ABORT, '%5'); END;\n")
                          .arg(Connection::quoteName(name + QStringLiteral("_changed")), Connection::quoteName(column),
                               Connection::quoteName(table), test, words);
        }
    }
    return script;
}

bool isRefusal(const QString& engineText)
{
    return engineText.startsWith(head()) && engineText.endsWith(tail());
}

} // namespace db::TextBounds
