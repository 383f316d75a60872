/*
 * Turns the user's query conditions into SQL text with bound values, ready to follow an existing
 * WHERE condition because each non-empty fragment starts with AND. where() joins two parts:
 * seek(), which picks the simple search or the condition grid, and states(), which adds period,
 * flags and direction. Column names supplied with the conditions reach the SQL only through the
 * map filled by the constructor, while values are bound to placeholders. Bad input surfaces as an
 * exception of one of two types, depending on whether a column or a number is at fault.
 */
#include "billframe/journal/BillCondition.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LikePattern.h"
#include "platform/ui/input/NumberText.h"

#include <stdexcept>

namespace {

const QString Like = QStringLiteral(" LIKE ?") + db::LikePattern::escape();
const QString NotLike = QStringLiteral(" NOT LIKE ?") + db::LikePattern::escape();

// Comparison operators by their words; the same words mean the same test for every kind.
QString comparison(const QString& words)
{
    // The leading space matters, as the symbol is glued straight onto the column name. Unknown
    // words give an empty string, which rowTest() takes as no comparison.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("大于"), QStringLiteral(" > ?")},   {QStringLiteral("大于等于"), QStringLiteral(" >= ?")},
        {QStringLiteral("等于"), QStringLiteral(" = ?")},   {QStringLiteral("小于"), QStringLiteral(" < ?")},
        {QStringLiteral("小于等于"), QStringLiteral(" <= ?")}, {QStringLiteral("不等于"), QStringLiteral(" <> ?")},
    };
    return symbols.value(words);
}

// An empty value counts as 0, as the cell starts; any other text must read as a number.
double numberValue(const QueryConditions::Row& row)
{
    // So 等于 with a blank value tests for = 0 instead of dropping the row.
    if (row.value.trimmed().isEmpty())
        return 0;
    const ui::numbertext::Reading reading = ui::numbertext::read(row.value);
    if (!reading.value)
        throw std::invalid_argument(QStringLiteral("查询条件“%1”：%2").arg(row.title.trimmed(), reading.problem).toStdString());
    return *reading.value;
}

// [first, last) of the period that holds `today`.
std::pair<QDate, QDate> periodRange(int period, const QDate& today)
{
    // The end is exclusive, so any time on the last day still counts. For 2024-12-15, ThisMonth
    // gives 2024-12-01 to 2025-01-01. Other codes give null dates, which states() reads as no
    // period.
    switch (period) {
    case QueryConditions::Today: return {today, today.addDays(1)};
    case QueryConditions::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1)};
    }
    case QueryConditions::ThisYear: return {QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)};
    default: return {};
    }
}

// Flags count as set when they are not 0, so a stored -1 is set too.
void appendFlag(SqlWhere& where, const QString& column, int code)
{
    // The column name goes in unquoted and unchecked, so pass only fixed names. Any other code
    // adds no test.
    if (code == QueryConditions::Set)
        where.append(QStringLiteral(" AND ") + column + QStringLiteral(" <> 0"));
    else if (code == QueryConditions::NotSet)
        where.append(QStringLiteral(" AND ") + column + QStringLiteral(" = 0"));
}

QString iso(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

BillCondition::BillCondition(const QStringList& viewColumns)
{
    // Keys are lower-cased so lookups ignore case; the stored name keeps the view's own spelling,
    // already quoted.
    for (const QString& name : viewColumns)
        m_columns.insert(name.toLower(), db::Connection::quoteName(name));
}

// Throws for a name outside the view instead of skipping it, so a wrongly configured field cannot
// silently widen the result.
QString BillCondition::column(const QString& name) const
{
    const QString quoted = m_columns.value(name.trimmed().toLower());
    if (quoted.isEmpty())
        throw db::DbError(QStringLiteral("查询字段“%1”不在单据列表中，请在查询字段设置中改正后再查询。").arg(name.trimmed()));
    return quoted;
}

SqlWhere BillCondition::seek(const QueryConditions& conditions) const
{
    return conditions.advanced ? grid(conditions.rows) : simple(conditions);
}

SqlWhere BillCondition::simple(const QueryConditions& conditions) const
{
    // Looked up first, so a simple search fails on a view without fdate even when all boxes are
    // blank.
    const QString date = column(QStringLiteral("fdate"));
    SqlWhere where;
    where.append(QStringLiteral(" AND (") + date + QStringLiteral(" >= ? AND ") + date + QStringLiteral(" <= ?"),
                 {iso(conditions.from), iso(conditions.to)});
    for (const QueryConditions::TextBox& box : conditions.boxes) {
        // Blank boxes are passed over before their column is looked up, so an unknown column
        // matters only once text is entered.
        const QString text = box.text.trimmed();
        if (!text.isEmpty())
            where.append(QStringLiteral(" AND ") + column(box.column) + Like, {db::LikePattern::containing(text)});
    }
    where.append(QStringLiteral(")"));
    return where;
}

// An empty result means the row adds no condition. The column is resolved before operator and
// kind, so an unknown column throws even in a row that would otherwise be dropped.
std::optional<SqlWhere> BillCondition::rowTest(const QueryConditions::Row& row) const
{
    if (row.column.trimmed().isEmpty())
        return std::nullopt;   // the empty field 无
    const QString name = column(row.column);
    const QString compare = comparison(row.op);
    SqlWhere test;
    // Text that is no number converts to 0 and falls to the default, dropping the row.
    switch (row.kind.trimmed().toInt()) {
    case 1:
        if (compare.isEmpty())
            return std::nullopt;
        test.append(name + compare, {numberValue(row)});
        return test;
    case 3:
        if (compare.isEmpty())
            return std::nullopt;
        test.append(name + compare, {row.value.trimmed()});
        return test;
    // The value is bound as typed, spaces included, whereas kind 3 trims it. The two emptiness
    // tests bind nothing and treat NULL and '' alike; their brackets keep the inner OR from
    // regrouping with neighbouring rows.
    case 2:
        if (row.op == QStringLiteral("包含"))
            test.append(name + Like, {db::LikePattern::containing(row.value)});
        else if (row.op == QStringLiteral("不包含"))
            test.append(name + NotLike, {db::LikePattern::containing(row.value)});
        else if (row.op == QStringLiteral("为空"))
            test.append(QStringLiteral("(") + name + QStringLiteral(" IS NULL OR ") + name + QStringLiteral(" = '')"));
        else if (row.op == QStringLiteral("不为空"))
            test.append(QStringLiteral("(") + name + QStringLiteral(" IS NOT NULL AND ") + name + QStringLiteral(" <> '')"));
        else if (!compare.isEmpty() && row.op != QStringLiteral("大于") && row.op != QStringLiteral("小于"))
            test.append(name + compare, {row.value});
        else
            return std::nullopt;
        return test;
    default:
        return std::nullopt;
    }
}

SqlWhere BillCondition::grid(const QList<QueryConditions::Row>& rows) const
{
    SqlWhere where;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QueryConditions::Row& row = rows.at(i);
        // The first row needs no conjunction; a later row without one is ignored.
        const bool joined = i == 0 || !row.conjunction.trimmed().isEmpty();
        if (!joined || row.title.trimmed().isEmpty() || row.op.trimmed().isEmpty())
            continue;
        const std::optional<SqlWhere> test = rowTest(row);
        if (!test)
            continue;
        // The first row that yields a test opens the bracket and its conjunction is dropped, even
        // if earlier rows were skipped. Rows are not bracketed among themselves, so A, or B, 与 C
        // becomes A OR B AND C, which SQL reads as A OR (B AND C).
        if (where.isEmpty())
            where.append(QStringLiteral(" AND ("));
        else
            where.append(row.conjunction.trimmed() == QStringLiteral("与") ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
        where.append(*test);
    }
    // When no row yields a test the fragment stays empty and restricts nothing.
    if (!where.isEmpty())
        where.append(QStringLiteral(")"));
    return where;
}

SqlWhere BillCondition::states(const QueryConditions& conditions, const QDate& today)
{
    SqlWhere where;
    // The caller supplies today, so the result does not depend on the clock.
    const auto [first, end] = periodRange(conditions.period, today);
    if (first.isValid())
        where.append(QStringLiteral(" AND fdate >= ? AND fdate < ?"), {iso(first), iso(end)});
    appendFlag(where, QStringLiteral("fstatus"), conditions.checkState);
    appendFlag(where, QStringLiteral("fcancellation"), conditions.cancelState);
    if (conditions.direction == QueryConditions::Blue)
        where.append(QStringLiteral(" AND frob = 0"));
    else if (conditions.direction == QueryConditions::Red)
        where.append(QStringLiteral(" AND frob <> 0"));
    return where;
}

SqlWhere BillCondition::where(const QueryConditions& conditions, const QDate& today) const
{
    // The parts are joined by AND, so a period narrows the simple search's own date range further.
    // Text and values must be appended in the same order, since placeholders are matched by
    // position.
    SqlWhere result = seek(conditions);
    result.append(states(conditions, today));
    return result;
}
