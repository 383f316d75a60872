// The constants a server set's functions share with the program, each written on both sides: the
// lock keys, the parameter rows a save reads, what the save answers and the spaces a number is
// trimmed of. Each case reads the functions' text and fails when one side moves without the other.
#include "billframe/store/BillNumbering.h"
#include "billframe/store/SaveAnswer.h"
#include "common/ParameterRows.h"
#include "common/Session.h"
#include "platform/db/file/FigureBounds.h"
#include "platform/db/server/ServerLocks.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The leading colon makes this a Qt resource path, so the cases read the SQL built into the test
// program, not files on disk or a live server.
const QString kFunctions = QStringLiteral(":/schema/server");

// Joins the matching files in name order into one text, so a function can be cut out by the CREATE
// that follows it even where that stands in the next file.
QString functionsText(const QString& pattern = QStringLiteral("api-*.sql"))
{
    QString text;
    for (const QString& name : QDir(kFunctions).entryList({pattern}, QDir::Files, QDir::Name)) {
        QFile file(kFunctions + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        text += QString::fromUtf8(file.readAll());
    }
    // A pattern that matches no file fails here; otherwise a loop over the numbers found could
    // pass with nothing compared.
    EXPECT_FALSE(text.isEmpty()) << pattern.toStdString();
    return text;
}

// The text of the function `name` as the schema makes it, from its CREATE to the end of its body.
QString functionBody(const QString& name)
{
    const QString text = functionsText();
    // The opening bracket belongs to the search, so asking for api.parameter cannot stop at
    // api.parameters.
    const qsizetype start = text.indexOf(QStringLiteral("CREATE FUNCTION %1(").arg(name));
    EXPECT_GE(start, 0) << name.toStdString();
    // The slice runs to the next CREATE FUNCTION at the start of a line, so it also holds the
    // comments above that next function. The last function has none after it and is taken to the
    // end of the text.
    const qsizetype end = text.indexOf(QStringLiteral("\nCREATE FUNCTION "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// The comments above the function `name`, as one line.
QString commentOf(const QString& name)
{
    const QString text = functionsText();
    const qsizetype start = text.indexOf(QStringLiteral("CREATE FUNCTION %1(").arg(name));
    // The nearest "$$;" before the CREATE closes the previous body, so what lies between the two
    // is this function's comment.
    const qsizetype end = text.lastIndexOf(QStringLiteral("$$;"), start);
    // Each line break with its comment dashes becomes one space, so a phrase wrapped over two
    // lines, "the number" and then "the pattern gives", is still found whole.
    return text.mid(end, start - end).replace(QRegularExpression(QStringLiteral("\\s*\\n--\\s*")), QStringLiteral(" "));
}

// Gives the first capture of each match in text order, repeats included. Callers comparing lists
// therefore check order and count as well, while those comparing sets check only which numbers
// occur.
QList<qint64> numbersIn(const QString& text, const QString& pattern)
{
    QList<qint64> found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1).toLongLong();
    return found;
}

// Reads the key out of a lock statement, where it must be the one number standing alone in
// brackets. With none the check fails and value(0) gives 0 instead of reading past the end.
qint64 keyOf(const QByteArray& statement)
{
    const QList<qint64> keys = numbersIn(QString::fromLatin1(statement), QStringLiteral("\\((\\d+)\\)"));
    EXPECT_EQ(keys.size(), 1) << statement.toStdString();
    return keys.value(0);
}

TEST(ServerConstantsTest, TheFunctionsTakeTheProgramsLocks)
{
    using namespace db::ServerLocks;
    const qint64 writers = keyOf(writersTurn(false, Way::Direct));
    const qint64 closing = keyOf(closingTurn(Way::Direct));
    // A claim carries its key as the first bound parameter, not in the statement's text, so keyOf
    // does not serve here.
    const qint64 presence = claim(db::AccountSetLock::Kind::Shared, Way::Direct).params.value(0).toLongLong();
    const qint64 costing = claim(db::AccountSetLock::Kind::Costing, Way::Direct).params.value(0).toLongLong();
    // Advisory locks shut each other out only on the same key, so both forms of the writers' turn
    // must carry one.
    EXPECT_EQ(keyOf(writersTurn(true, Way::Direct)), writers);

    const QString text = functionsText();
    // A turn is taken through api.wait_turn with its key, a claim by the lock functions.
    const QList<qint64> taken = numbersIn(text, QStringLiteral("(?:pg_advisory_\\w*lock\\w*|api\\.wait_turn)\\((\\d+)[,)]"));
    // As sets, a key may be taken many times, but a third literal key fails, and so does a turn of
    // the program's that no function takes.
    EXPECT_EQ(QSet<qint64>(taken.cbegin(), taken.cend()), (QSet<qint64>{writers, closing}))
        << "every lock the functions take by its key is the program's writers' turn or its closing turn";
    EXPECT_EQ(numbersIn(functionBody(QStringLiteral("api.save_bill")), QStringLiteral("api\\.wait_turn\\((\\d+), false\\)")),
              QList<qint64>{closing})
        << "a new bill takes its id and number in the closing turn";
    // api.claim_key chooses its key in a CASE, which the search above does not match, so each
    // branch is read by its own wording: 'costing' gives the costing key and ELSE the shared one.
    EXPECT_EQ(numbersIn(functionBody(QStringLiteral("api.claim_key")), QStringLiteral("WHEN 'costing' THEN (\\d+) ELSE")),
              QList<qint64>{costing});
    EXPECT_EQ(numbersIn(functionBody(QStringLiteral("api.claim_key")), QStringLiteral(" ELSE (\\d+) END")), QList<qint64>{presence});
}

TEST(ServerConstantsTest, TheFunctionsReadTheParameterRowsTheProgramReads)
{
    using namespace parameterrows;
    const QSet<qint64> known = {StartYear, StartPeriod, CurrentYear, CurrentPeriod, TypedNumbers, InitialStockDone,
                                ReuseFreedNumbers, NoNegativeStock, DefaultWarehouse, CreditControl, Demonstration};
    // Only rows written as literal numbers are matched. The check goes one way: the program may
    // name rows that no function reads.
    const QList<qint64> read = numbersIn(functionsText(), QStringLiteral("api\\.parameter\\((\\d+)\\)"));
    ASSERT_FALSE(read.isEmpty());
    for (qint64 row : read)
        EXPECT_TRUE(known.contains(row)) << "the functions read parameter row " << row << ", which the program names nowhere";

    // api.save_bill names them option[1] to option[6], in this order.
    const QList<qint64> rows = numbersIn(
        functionBody(QStringLiteral("api.save_bill")).section(QStringLiteral("api.parameters(ARRAY["), 1, 1).section(QLatin1Char(']'), 0, 0),
        QStringLiteral("(\\d+)"));
    // The two sections cut out what stands between "ARRAY[" and the next "]". Order matters
    // because the options are read by position: with the first two rows swapped, option[1] would
    // hold ReuseFreedNumbers where TypedNumbers is expected.
    EXPECT_EQ(rows, (QList<qint64>{parameterrows::TypedNumbers, parameterrows::ReuseFreedNumbers, parameterrows::CurrentYear,
                                   parameterrows::CurrentPeriod, parameterrows::NoNegativeStock, parameterrows::DefaultWarehouse}));
}

TEST(ServerConstantsTest, TheSavesAnswersMeanWhatTheProgramReadsThemAs)
{
    using namespace saveanswer;
    const struct {
        Answer answer;
        const char* meaning;
    } answers[] = {
        {NoSuchBill, "no such bill"},       {Checked, "checked"},
        {Cancelled, "cancelled"},           {ClosedPeriod, "the closed period"},
        {NegativeRefused, "negative stock refused"}, {NegativeAsked, "asked about"},
        {NumberTaken, "the typed number"},  {NumberRepeats, "the number the pattern gives"},
    };
    const QString listed = commentOf(QStringLiteral("api.save_bill"));
    // Saved is entered by hand because it has no wording to look up; the loop adds the other
    // answers, so it must run before the reasons are checked against this set.
    QSet<qint64> known = {Saved};
    for (const auto& a : answers) {
        EXPECT_TRUE(listed.contains(QStringLiteral("%1 %2").arg(a.answer).arg(QLatin1String(a.meaning))))
            << a.answer << " " << a.meaning << " in: " << listed.toStdString();
        known << a.answer;
    }
    // The sign is part of the capture, so a negative reason is compared as it stands.
    const QList<qint64> given = numbersIn(functionsText(QStringLiteral("api-1*.sql")), QStringLiteral("reason := (-?\\d+)"));
    ASSERT_FALSE(given.isEmpty());
    for (qint64 reason : given)
        EXPECT_TRUE(known.contains(reason)) << "the functions answer reason " << reason << ", which the program does not read";
}

TEST(ServerConstantsTest, ANumberIsTrimmedOfTheSameSpacesOnBothSides)
{
    QSet<qint64> spaces;
    // The spaces are asked of Qt itself, not listed by hand. The loop stops short of 0xFFFF
    // because a char16_t wraps to 0 after it, and a condition of <= would hold for ever.
    for (char16_t c = 0; c < 0xFFFF; ++c)
        if (QChar(c).isSpace())
            spaces << c;
    const QList<qint64> listed = numbersIn(functionBody(QStringLiteral("api.number_spaces")), QStringLiteral("chr\\((\\d+)\\)"));
    EXPECT_EQ(QSet<qint64>(listed.cbegin(), listed.cend()), spaces) << "what QString::trimmed takes off";

    // The ranges a stored number is looked up in: the lowest begins below everything and ends at
    // '!', the others at characters the function names.
    QSet<qint64> bounds;
    // Starts with all the spaces and loses those that some range covers; what is left at the end
    // lies in no range.
    QSet<qint64> outside = spaces;
    for (const billnumbering::SpaceRange& range : billnumbering::SpaceRanges) {
        // A range takes in its first character but not its last, and an empty `from` has no lower
        // limit. The plain space, 32, lies in the range ending at '!', 33. Removing from `outside`
        // leaves `spaces`, which is being walked, untouched.
        for (qint64 space : std::as_const(spaces))
            if ((range.from.isEmpty() || space >= range.from.front().unicode()) && space < range.to.front().unicode())
                outside.remove(space);
        if (!range.from.isEmpty())
            bounds << range.from.front().unicode();
        // '!' is kept out of the bounds because the SQL writes it as a literal, not through chr;
        // the last check of this case looks for it.
        if (range.to != u"!")
            bounds << range.to.front().unicode();
    }
    EXPECT_TRUE(outside.isEmpty()) << "every space lies in a range";
    const QString carried = functionBody(QStringLiteral("api.number_carried"));
    const QList<qint64> named = numbersIn(carried, QStringLiteral("chr\\((\\d+)\\)"));
    EXPECT_EQ(QSet<qint64>(named.cbegin(), named.cend()), bounds);
    EXPECT_TRUE(carried.contains(QStringLiteral("p_number || '!'")) && carried.contains(QStringLiteral("< '!'")));
}

// The figures both engines bound alike: the finest figure kept, the right that shows cost, and how
// long the writers' turn may be held.
TEST(ServerConstantsTest, TheBoundsAndTheCostRightAreTheProgramsOnTheServer)
{
    // The bound is captured as text and compared as text, so both sides must write it alike: 1e-3
    // and 0.001 would count as different.
    QRegularExpressionMatchIterator finer =
        QRegularExpression(QStringLiteral("abs\\(NEW\\.\\w+\\) < ([0-9.e+-]+)")).globalMatch(functionsText(QStringLiteral("api-05-*.sql")));
    int bounds = 0;
    for (; finer.hasNext(); ++bounds)
        EXPECT_EQ(finer.next().captured(1), db::FigureBounds::finest()) << "the server's finer-than bound";
    // Without a least count, a change of wording in the SQL that left the pattern without matches
    // would let the loop pass unrun.
    EXPECT_GE(bounds, 4);

    EXPECT_TRUE(functionBody(QStringLiteral("api.sees_cost")).contains(QStringLiteral("p.fnumber = '%1'").arg(QLatin1String(Session::kCostRight))))
        << "the server shows cost by the program's right";

    const QString ending = functionBody(QStringLiteral("api.end_idle_holders"));
    EXPECT_TRUE(ending.contains(QStringLiteral("held_ms >= %1").arg(db::ServerLocks::kTurnHeldBoundMs)));
    // The server writes the same bound twice, in milliseconds and in seconds. The division drops
    // any remainder, so the bound should be whole seconds: 15000 gives 15, but 2500 would give 2.
    EXPECT_TRUE(ending.contains(QStringLiteral("interval '%1 seconds'").arg(db::ServerLocks::kTurnHeldBoundMs / 1000)));
}

} // namespace
