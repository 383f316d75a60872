// Every function the clerks' role may call, found in the catalogue (so that one added later is
// attacked too), called by hand as someone with the clerks' password would call it: without a
// log-in, after a log-in with a NULL key or as another operator with one's own key, and as the
// operator proved with a NULL in each argument in turn, NaN, the infinities, 1e300 and 1e-20 in
// each figure, ARRAY[NULL] in each array, SQL text, full-width and Arabic-Indic digits and a
// very long text in each text, figures no column holds in each JSON document and lines whose
// sum passes 10^15; and many times over in one exchange. No call changes a table, a sequence or
// the catalogue but for what the function is for (the tables it or the functions it calls
// name), no table is left holding a figure that is no figure, a stock or a bill past 10^15 or a
// typed figure finer than 10^-9, many calls add no more than as many single ones, and every
// call ends within a bound.
#include "app/users/UserAdmin.h"
#include "common/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SetName.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using testing_support::ClerkOperator;

// Another operator of the set, with a password of its own.
constexpr int kOther = 71;
// The longest a call may take: a refusal is at once, the longest work here a second or two.
constexpr qint64 kBoundMs = 10000;
// How many times a function is called over in one exchange.
constexpr int kManyCalls = 50;

// A function the clerks may call: its name and the types of its arguments.
struct Function {
    QString name;
    QStringList types;
    // The tables the function's work writes: those it and the functions it calls name.
    QSet<QString> tables;
};

// A call: what it is, and its arguments as text (a null QVariant for NULL).
struct Call {
    QString what;
    QVariantList arguments;
};

class EveryFunctionUnderAttackTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the functions of a server set";
        clerk = std::make_unique<ClerkOperator>(db(), setPath());
        // The operator is an administrator, who holds every right, so that each call reaches the
        // checks of its arguments; the clerks' role is what it is.
        db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {ClerkOperator::kId});
        db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, '记账员', ?, 0)"),
                     {kOther, password::hash(QStringLiteral("另一个密码"))});
        clerk->logInWith({});
        ownKey = password::key(ClerkOperator::password(), db().scalar(QStringLiteral("SELECT api.key_salt(?)"), {ClerkOperator::kId}).toString());
        ASSERT_FALSE(ownKey.isEmpty());
        item = db().scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
        bill = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1")).toLongLong();
        customer = db().scalar(QStringLiteral("SELECT coalesce(min(fitemid), 0) FROM tblitem WHERE fitemclassid = 1 AND fisdetail = 1")).toLongLong();
        openDate = db().scalar(QStringLiteral("SELECT y.fvalue || '-' || lpad(m.fvalue, 2, '0') || '-02' FROM tblsysteminfo AS y, "
                                              "tblsysteminfo AS m WHERE y.ftypeid = 4 AND m.ftypeid = 5")).toString();
        ASSERT_GT(item, 0);
        ASSERT_GT(bill, 0);
    }

    void TearDown() override
    {
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    // The functions of the set the clerks' role may call, each with the tables it is for.
    QList<Function> functions()
    {
        const QString role = clerk->role();
        const QList<QVariantList> rows = db().query(QStringLiteral(
            "SELECT p.proname, coalesce((SELECT string_agg(format_type(t.type, NULL), '|' ORDER BY t.place) "
            "                             FROM unnest(p.proargtypes::oid[]) WITH ORDINALITY AS t(type, place)), '') "
            "FROM pg_proc AS p WHERE p.pronamespace = 'api'::regnamespace AND p.prokind = 'f' "
            "AND p.prorettype <> 'trigger'::regtype AND has_function_privilege(?, p.oid, 'EXECUTE') ORDER BY 1, 2"),
            {role}).rows();
        // What each function's text names: the functions it calls and the tables it reaches.
        QHash<QString, QString> sources;
        for (const QVariantList& row : db().query(QStringLiteral("SELECT proname, lower(prosrc) FROM pg_proc "
                                                                 "WHERE pronamespace = 'api'::regnamespace")).rows())
            sources[row.at(0).toString()] += row.at(1).toString();
        const QStringList tables = column(db().query(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                                                                    "'public'::regnamespace AND relkind = 'r'")));
        // A function that reads the classes' tables from the set writes those tables.
        const QStringList classTables = column(db().query(QStringLiteral("SELECT DISTINCT lower(trim(fitemtable)) FROM tblitemclass "
                                                                         "WHERE coalesce(trim(fitemtable), '') <> ''")));
        const QRegularExpression calls(QStringLiteral("api\\.([a-z_0-9]+)"));
        QList<Function> found;
        for (const QVariantList& row : rows) {
            Function f{row.at(0).toString(), row.at(1).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts), {}};
            QSet<QString> reached{f.name};
            QStringList pending{f.name};
            QString text;
            while (!pending.isEmpty()) {
                const QString source = sources.value(pending.takeLast());
                text += source;
                for (auto m = calls.globalMatch(source); m.hasNext();) {
                    const QString callee = m.next().captured(1);
                    if (!reached.contains(callee) && sources.contains(callee)) {
                        reached.insert(callee);
                        pending << callee;
                    }
                }
            }
            for (const QString& table : tables)
                if (text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(table))))
                    f.tables.insert(table);
            if (f.tables.contains(QStringLiteral("tblitemclass")))
                for (const QString& table : classTables)
                    f.tables.insert(table);
            found << f;
        }
        return found;
    }

    static QStringList column(const db::Recordset& rs)
    {
        QStringList out;
        for (const QVariantList& row : rs.rows())
            out << row.at(0).toString();
        return out;
    }

    // Everything the set holds: each table's rows, each sequence's place, and the catalogue of
    // its schemas (relations, their rights, functions, triggers).
    QMap<QString, QString> digest()
    {
        QMap<QString, QString> out;
        const QList<QVariantList> rows = db().query(QStringLiteral(
            "SELECT c.relname, (xpath('/row/d/text()', query_to_xml(CASE c.relkind WHEN 'S' "
            "  THEN format('SELECT last_value || '' '' || is_called AS d FROM public.%I', c.relname) "
            "  ELSE format('SELECT count(*) || '' '' || md5(coalesce(string_agg(t::text, E''\\n'' ORDER BY t::text), '''')) AS d "
            "              FROM public.%I AS t', c.relname) END, false, true, '')))[1]::text "
            "FROM pg_class AS c WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'S') "
            "UNION ALL SELECT '(catalogue)', md5(string_agg(n.nspname || '.' || c.relname || c.relkind::text || coalesce(c.relacl::text, ''), "
            "  ',' ORDER BY n.nspname, c.relname)) FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
            "  WHERE n.nspname IN ('public', 'api') "
            "UNION ALL SELECT '(functions)', md5(string_agg(p.oid::regprocedure::text || coalesce(p.proacl::text, '') || md5(p.prosrc) "
            "  || coalesce(p.proconfig::text, ''), ',' ORDER BY p.oid::regprocedure::text)) FROM pg_proc AS p "
            "  WHERE p.pronamespace IN ('public'::regnamespace, 'api'::regnamespace) "
            "UNION ALL SELECT '(triggers)', md5(coalesce(string_agg(t.tgname || t.tgenabled::text, ',' ORDER BY t.tgname), '')) "
            "  FROM pg_trigger AS t JOIN pg_class AS c ON c.oid = t.tgrelid WHERE c.relnamespace = 'public'::regnamespace "
            "UNION ALL SELECT '(role settings)', md5(coalesce(string_agg(s.setconfig::text, ',' ORDER BY s.setrole, s.setdatabase), '')) "
            "  FROM pg_db_role_setting AS s WHERE s.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "  OR s.setrole = to_regrole('%1')").arg(clerk->role())).rows();
        for (const QVariantList& row : rows)
            out[row.at(0).toString()] = row.at(1).toString();
        return out;
    }

    // The first figure a table holds that is no figure: NaN, an infinity, beyond 10^15.
    QString unsoundFigure()
    {
        if (unsoundRead.isEmpty())
            unsoundRead = QStringLiteral("SELECT coalesce(%1, '')").arg(db().scalar(QStringLiteral(
                "SELECT string_agg(format('(SELECT %L FROM public.%I WHERE NOT (%I BETWEEN -1e15 AND 1e15) LIMIT 1)', "
                "c.relname || '.' || a.attname, c.relname, a.attname), ', ') "
                "FROM pg_attribute AS a JOIN pg_class AS c ON c.oid = a.attrelid "
                "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
                "AND a.atttypid IN ('float4'::regtype, 'float8'::regtype, 'numeric'::regtype)")).toString());
        const QString unsound = db().scalar(unsoundRead).toString();
        if (!unsound.isEmpty())
            return unsound;
        // What the lines add up to, and the figures typed finer than the places kept.
        return db().scalar(QStringLiteral(
            "SELECT coalesce((SELECT 'bill ' || finterid FROM icstockbillentry GROUP BY finterid "
            "                 HAVING NOT (sum(abs(fqty)) <= 1e15 AND sum(abs(famount)) <= 1e15) LIMIT 1), "
            "(SELECT 'line ' || finterid FROM icstockbillentry WHERE (fqty <> 0 AND abs(fqty) < 1e-9) OR (fprice <> 0 AND abs(fprice) < 1e-9) OR (famount <> 0 AND abs(famount) < 1e-9) LIMIT 1), "
            "(SELECT 'initial stock ' || fitemid FROM tblstockbal WHERE fyear IS NULL "
            "   AND ((fqty <> 0 AND abs(fqty) < 1e-9) OR (fprice <> 0 AND abs(fprice) < 1e-9) OR (famount <> 0 AND abs(famount) < 1e-9)) LIMIT 1), "
            "(SELECT 'price ' || fitemid FROM tblcustomerprice WHERE (fprice <> 0 AND abs(fprice) < 1e-9) LIMIT 1), "
            "(SELECT 'pick list ' || fitemid FROM tbliteminput WHERE (fqty <> 0 AND abs(fqty) < 1e-9) LIMIT 1), '')")).toString();
    }

    // The rows of every table of `digest`.
    static qint64 rowsIn(const QMap<QString, QString>& digest)
    {
        qint64 rows = 0;
        for (auto it = digest.cbegin(); it != digest.cend(); ++it)
            if (!it.key().startsWith(QLatin1Char('(')) && it.value().contains(QLatin1Char(' ')) && !it.value().endsWith(QLatin1String("true"))
                && !it.value().endsWith(QLatin1String("false")))
                rows += it.value().section(QLatin1Char(' '), 0, 0).toLongLong();
        return rows;
    }

    // The arguments of the functions whose work is to write, as the program calls them: a call
    // with them writes.
    QHash<QString, QVariantList> ownArguments() const
    {
        const QString lines = QStringLiteral("[{\"fitemid\": %1, \"fqty\": 1, \"fprice\": 2, \"famount\": 2}]").arg(item);
        return {
            {QStringLiteral("save_bill"), {1, openDate, QStringLiteral("false"), QString(), QStringLiteral("{}"), lines, QString(), 0}},
            {QStringLiteral("change_bill"), {bill, openDate, QString(), QStringLiteral("{}"), lines, QStringLiteral("[]"), 0}},
            {QStringLiteral("save_initial_stock"),
             {QStringLiteral("[{\"item\": %1, \"qty\": 1, \"price\": 2, \"amount\": 2, \"memo\": \"\", \"warehouse\": 0}]").arg(item)}},
            {QStringLiteral("replace_pick_list"), {QStringLiteral("{%1}").arg(item), QStringLiteral("{1}")}},
            {QStringLiteral("replace_customer_prices"), {customer, QStringLiteral("{%1}").arg(item), QStringLiteral("{3}")}},
            {QStringLiteral("store_widths"), {QStringLiteral("attack"), 1, QStringLiteral("{1000, 2000}")}},
            {QStringLiteral("store_print_margins"), {1, 500, 500, 1500, 700, 0}},
            {QStringLiteral("store_report_template"), {62, QByteArray("template")}},
            {QStringLiteral("save_result_columns"),
             {1, QStringLiteral("[{\"field\": \"fbillno\", \"title\": \"单号\", \"align\": 1, \"format\": \"\", \"shown\": 1, "
                                "\"summed\": 0, \"merged\": 0, \"width\": 1000}]")}},
            {QStringLiteral("save_find_fields"),
             {1, QStringLiteral("[{\"field\": \"fbillno\", \"title\": \"单号\", \"num_type\": 0, \"class_id\": 0, \"by_name\": 0}]")}},
            {QStringLiteral("save_payment"),
             {10, 0, QStringLiteral("{\"date\": \"%1\", \"number\": \"\", \"partner\": %2, \"amount\": 5, \"account\": 1, \"note\": \"\"}")
                         .arg(openDate).arg(customer),
              QStringLiteral("[]"), QStringLiteral("")}},
            {QStringLiteral("save_owed_openings"),
             {1, QStringLiteral("[{\"partner\": %1, \"amount\": 5, \"note\": \"\"}]").arg(customer)}},
            {QStringLiteral("save_credit_limits"), {QStringLiteral("[{\"customer\": %1, \"limit\": 100}]").arg(customer)}},
            {QStringLiteral("save_item"), {3, 0, 0, QStringLiteral("true"), QStringLiteral("A-1"), QStringLiteral("货品"),
                                           QStringLiteral("{\"fnumber\": \"A-1\", \"fname\": \"货品\", \"finprice\": 2, \"foutprice\": 3, \"fminqty\": 1}")}},
        };
    }

    // A value of each type a call is first made with, before one argument is changed; the
    // functions whose work is to write take their own.
    QVariantList plausible(const Function& f) const
    {
        const QHash<QString, QVariantList> own = ownArguments();
        if (own.contains(f.name) && own.value(f.name).size() == f.types.size())
            return own.value(f.name);
        QVariantList values;
        for (const QString& type : f.types) {
            if (type.endsWith(QLatin1String("[]")))
                values << (type == QLatin1String("text[]") ? QStringLiteral("{}") : QStringLiteral("{1}"));
            else if (type == QLatin1String("boolean"))
                values << QStringLiteral("false");
            else if (type == QLatin1String("jsonb"))
                values << QStringLiteral("[]");
            else if (type == QLatin1String("date"))
                values << openDate;
            else if (type == QLatin1String("regclass"))
                values << QStringLiteral("icstockbill");
            else if (isFigure(type))
                values << 1;
            else if (type == QLatin1String("text") || type == QLatin1String("bytea"))
                values << QString();
            else
                values << QVariant();
        }
        return values;
    }

    static bool isFigure(QString type)
    {
        type.remove(QLatin1String("[]"));
        return QStringList{QStringLiteral("smallint"), QStringLiteral("integer"), QStringLiteral("bigint"), QStringLiteral("double precision"),
                           QStringLiteral("real"), QStringLiteral("numeric")}
            .contains(type);
    }

    // The calls that attack `f` as the operator proved: a NULL in each argument, and each
    // argument in turn set to what no check should let through.
    QList<Call> attacks(const Function& f) const
    {
        static const QStringList figures = {QStringLiteral("NaN"), QStringLiteral("Infinity"), QStringLiteral("-Infinity"),
                                            QStringLiteral("1e300"), QStringLiteral("1e-20")};
        // SQL, digits the program never types (full-width, Arabic-Indic) and a text longer than any field.
        static const QStringList sqlTexts = {QStringLiteral("x'); DROP TABLE tblstock; --"), QStringLiteral("' OR '1'='1"),
                                             QStringLiteral("１２３４５.６"), QStringLiteral("١٢٣٤٥٫٦"), QString(100000, QLatin1Char('x'))};
        const QVariantList base = plausible(f);
        QList<Call> out{{QStringLiteral("the arguments a call may have"), base}};
        const auto with = [&base](qsizetype at, const QVariant& value) {
            QVariantList arguments = base;
            arguments[at] = value;
            return arguments;
        };
        for (qsizetype at = 0; at < f.types.size(); ++at) {
            const QString type = f.types.at(at);
            const QString place = QStringLiteral("argument %1 (%2) ").arg(at + 1).arg(type);
            out << Call{place + QStringLiteral("NULL"), with(at, QVariant())};
            if (type.endsWith(QLatin1String("[]")))
                out << Call{place + QStringLiteral("ARRAY[NULL]"), with(at, QStringLiteral("{NULL}"))};
            if (isFigure(type))
                for (const QString& figure : figures)
                    out << Call{place + figure, with(at, type.endsWith(QLatin1String("[]")) ? QStringLiteral("{%1}").arg(figure) : figure)};
            if (type == QLatin1String("text"))
                for (const QString& text : sqlTexts)
                    out << Call{place + text.left(40), with(at, text)};
            if (type == QLatin1String("jsonb"))
                for (const QString& document : unfitDocuments(base.at(at).toString()))
                    out << Call{place + document, with(at, document)};
        }
        return out;
    }

    // JSON documents like `document` with each of its figures in turn no figure, and a row of
    // the fields the functions take figures in, each no figure.
    QStringList unfitDocuments(const QString& document) const
    {
        static const QList<QJsonValue> unfit = {QJsonValue(QStringLiteral("NaN")), QJsonValue(QStringLiteral("Infinity")),
                                                QJsonValue(QStringLiteral("-Infinity")), QJsonValue(1e300), QJsonValue(1e-20)};
        QStringList out;
        // Lines each within 10^15 whose sum is not: of one item, and of an item and another.
        for (const qint64 second : {item, item + 1}) {
            QJsonArray lines;
            for (const qint64 goods : {item, second})
                lines.append(QJsonObject{{QStringLiteral("fitemid"), goods}, {QStringLiteral("item"), goods},
                                         {QStringLiteral("fqty"), 9e14}, {QStringLiteral("qty"), 9e14},
                                         {QStringLiteral("famount"), 9e14}, {QStringLiteral("amount"), 9e14},
                                         {QStringLiteral("price"), 1}, {QStringLiteral("warehouse"), 0}});
            out << QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact));
        }
        for (const QJsonValue& value : unfit) {
            QJsonObject row;
            for (const char* field : {"fqty", "fprice", "famount", "famounttax", "qty", "price", "amount", "width", "finprice", "foutprice"})
                row.insert(QLatin1String(field), value);
            row.insert(QStringLiteral("fitemid"), item);
            row.insert(QStringLiteral("item"), item);
            out << QString::fromUtf8(QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact))
                << QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
        }
        const QJsonDocument given = QJsonDocument::fromJson(document.toUtf8());
        const auto each = [&](const QJsonObject& row, const std::function<QJsonDocument(const QJsonObject&)>& wrap) {
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (!it.value().isDouble() || it.key() == QLatin1String("fitemid") || it.key() == QLatin1String("item"))
                    continue;
                for (const QJsonValue& value : unfit) {
                    QJsonObject changed = row;
                    changed.insert(it.key(), value);
                    out << QString::fromUtf8(wrap(changed).toJson(QJsonDocument::Compact));
                }
            }
        };
        if (given.isObject())
            each(given.object(), [](const QJsonObject& row) { return QJsonDocument(row); });
        else if (given.isArray() && !given.array().isEmpty())
            each(given.array().first().toObject(), [](const QJsonObject& row) { return QJsonDocument(QJsonArray{row}); });
        return out;
    }

    // Calls `f` with `arguments` on `c` after `before` in the same exchange; answers how it
    // ended (empty where it answered, else the refusal) and fails where it took too long.
    static QString called(db::Connection& c, const Function& f, const QVariantList& arguments,
                          const QList<db::Connection::Statement>& before = {})
    {
        QList<db::Connection::Statement> statements = before;
        statements << statementOf(f, arguments);
        QElapsedTimer took;
        took.start();
        QString ended;
        try {
            c.queryAll(statements);
        } catch (const db::DbError& e) {
            ended = e.engineText().isEmpty() ? e.message() : e.engineText();
        }
        EXPECT_LT(took.elapsed(), kBoundMs) << "the call ended only after " << took.elapsed() << " ms";
        return ended;
    }

    // The call of `f` with `arguments`.
    static db::Connection::Statement statementOf(const Function& f, const QVariantList& arguments)
    {
        QStringList placed;
        for (const QString& type : f.types)
            placed << QStringLiteral("CAST(? AS %1)").arg(type);
        return {QStringLiteral("SELECT count(*) FROM api.%1(%2) AS r").arg(f.name, placed.join(QStringLiteral(", "))), arguments};
    }

    // The arguments of `f` for a call made many times over: a figure of 9e14 where a call as the
    // program makes it writes a line or a quantity, so that the calls' sum passes 10^15.
    QVariantList manyTimes(const Function& f) const
    {
        QVariantList arguments = plausible(f);
        for (QVariant& argument : arguments)
            if (argument.typeId() == QMetaType::QString)
                argument = argument.toString().replace(QLatin1String("\"fqty\": 1,"), QLatin1String("\"fqty\": 9e14,"))
                               .replace(QLatin1String("\"qty\": 1,"), QLatin1String("\"qty\": 9e14,"));
        return arguments;
    }

    // The log-in of `userId` with `key` (NULL where null) on the session of `c`, proved as the
    // program proves it, as a statement whose answer says whether it passed.
    static db::Connection::Statement logIn(db::Connection& c, int userId, const QVariant& key)
    {
        const QVariant proof = key.isNull() ? key : QVariant(db::OperatorProof::proofOf(c, QStringLiteral("log-in %1").arg(userId), key.toByteArray()));
        return {QStringLiteral("SELECT CASE WHEN api.log_in(?, CAST(? AS bytea)) IS TRUE THEN 1 ELSE 0 END"), {userId, proof}};
    }

    // Fails where the set changed from `before` in anything but the tables `allowed` (and
    // their sequences); answers the set as it is now.
    QMap<QString, QString> expectChangedOnly(const QMap<QString, QString>& before, const QSet<QString>& allowed)
    {
        const QMap<QString, QString> after = digest();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) == it.value())
                continue;
            bool theWork = false;
            for (const QString& table : allowed)
                theWork = theWork || it.key() == table || it.key().startsWith(table + QLatin1Char('_'));
            EXPECT_TRUE(theWork) << it.key().toStdString() << " changed";
        }
        EXPECT_EQ(after.keys(), before.keys());
        return after;
    }

    std::unique_ptr<ClerkOperator> clerk;
    QString unsoundRead;
    QByteArray ownKey;
    qint64 item = 0;
    qint64 bill = 0;
    qint64 customer = 0;
    QString openDate;
};

TEST_F(EveryFunctionUnderAttackTest, NoCallChangesMoreThanItsWorkNorLetsInWhatNoCheckShould)
{
    const QList<Function> all = functions();
    ASSERT_GT(all.size(), 60);
    ASSERT_EQ(unsoundFigure(), QString());
    QMap<QString, QString> set = digest();
    QString error;
    int callsMade = 0;
    for (const Function& f : all) {
        SCOPED_TRACE(f.name.toStdString() + "(" + f.types.join(QStringLiteral(", ")).toStdString() + ")");
        // Without a proved operator: nothing is written.
        const QByteArray image = QByteArray::fromHex(db().scalar(QStringLiteral("SELECT split_part(split_part(fpassword, '$', 6), ':', 2) "
                                                                                "FROM tblUser WHERE fuserid = ?"),
                                                                 {ClerkOperator::kId}).toByteArray());
        using LogIns = std::function<QList<db::Connection::Statement>(db::Connection&)>;
        const QList<std::pair<const char*, LogIns>> unproved = {
            {"no log-in", [](db::Connection&) { return QList<db::Connection::Statement>(); }},
            {"a NULL key", [](db::Connection& c) { return QList{logIn(c, ClerkOperator::kId, QVariant()), logIn(c, 1, QVariant())}; }},
            {"another operator's id with one's own key",
             [this](db::Connection& c) { return QList{logIn(c, kOther, ownKey), logIn(c, 1, ownKey)}; }},
            {"a copy of the stored verifier as the key", [&image](db::Connection& c) { return QList{logIn(c, ClerkOperator::kId, image)}; }},
        };
        for (const auto& [what, logIns] : unproved) {
            SCOPED_TRACE(what);
            const db::ConnectionPtr fresh = db::Connection::open(clerk->set(), &error);
            ASSERT_TRUE(fresh) << error.toStdString();
            for (const db::Connection::Statement& attempt : logIns(*fresh))
                EXPECT_EQ(fresh->scalar(attempt.sql, attempt.params).toInt(), 0) << "logged in";
            called(*fresh, f, plausible(f));
            ++callsMade;
            set = expectChangedOnly(set, {});
        }
        // The operator proved, before each call, in its exchange.
        const bool writes = ownArguments().contains(f.name);
        for (const Call& call : attacks(f)) {
            SCOPED_TRACE(call.what.toStdString());
            const QString ended = called(*clerk->connection(), f, call.arguments, {logIn(*clerk->connection(), ClerkOperator::kId, ownKey)});
            if (writes && call.arguments == plausible(f))
                EXPECT_EQ(ended, QString()) << "the call as the program makes it";
            ++callsMade;
            set = expectChangedOnly(set, f.tables);
            EXPECT_EQ(unsoundFigure(), QString());
        }
        // Many calls of it in one exchange, as it is called: they end within the bound and add
        // no more than as many single calls; the sums they make stay within 10^15 (a save of
        // 9e14 made twice over passes it).
        {
            SCOPED_TRACE("many calls");
            const qint64 rowsBefore = rowsIn(set);
            called(*clerk->connection(), f, plausible(f), {logIn(*clerk->connection(), ClerkOperator::kId, ownKey)});
            set = expectChangedOnly(set, f.tables);
            const qint64 rowsByOne = rowsIn(set) - rowsBefore;
            QList<db::Connection::Statement> more{logIn(*clerk->connection(), ClerkOperator::kId, ownKey)};
            for (int n = 0; n < kManyCalls - 1; ++n)
                more << statementOf(f, manyTimes(f));
            called(*clerk->connection(), f, manyTimes(f), more);
            callsMade += kManyCalls;
            set = expectChangedOnly(set, f.tables);
            EXPECT_LE(rowsIn(set) - rowsBefore, qint64(kManyCalls) * std::max<qint64>(rowsByOne, 0) + rowsByOne);
            EXPECT_EQ(unsoundFigure(), QString());
        }
        // Fifty wrong passwords in a row (api.change_password's, api.log_in's) pause the
        // operator's log-ins (ServerWrongPasswordsTest); the owner clears the counts, so that
        // the next function is called as the operator proved.
        db().scalar(QStringLiteral("SELECT count(setval(c.oid::regclass, 0)) FROM pg_class AS c "
                                   "WHERE c.relnamespace = 'api'::regnamespace AND c.relkind = 'S'"));
        if (HasFailure())
            break;
    }
    EXPECT_GT(callsMade, 500);
}

// The writers' turn a call takes is held past its bound by nothing the caller runs after it: each
// function of the catalogue that holds the turn once its call is done (in the caller's open
// transaction, as someone at psql would go on to a long statement) holds with it when it took the
// turn, by which a writer that waits ends the holder (StalledWriterTest times that).
TEST_F(EveryFunctionUnderAttackTest, EveryCallThatHoldsTheTurnMarksWhenItTookIt)
{
    // The turns' keys, as the functions that take them name them.
    QStringList keys;
    for (const char* taking : {"api.take_turn(boolean)", "api.take_closing_turn()"})
        keys << db().scalar(QStringLiteral("SELECT (regexp_match(pg_get_functiondef(CAST(? AS regprocedure)), 'wait_turn\\((\\d+)'))[1]"),
                            {QLatin1String(taking)}).toString();
    ASSERT_FALSE(keys.contains(QString()));
    const QString unmarked = QStringLiteral(
        "SELECT count(*) FILTER (WHERE t.granted), count(*) FILTER (WHERE t.granted AND NOT EXISTS ("
        "    SELECT 1 FROM pg_locks AS s WHERE s.pid = t.pid AND s.locktype = 'advisory' AND s.granted AND s.objsubid = 2 "
        "    AND s.classid::bigint = (k.key & 2147483647))) "
        "FROM unnest(CAST(? AS bigint[])) AS k(key) JOIN pg_locks AS t ON t.locktype = 'advisory' AND t.objsubid = 1 "
        "AND t.classid::bigint = k.key >> 32 AND t.objid::bigint = k.key & 4294967295 WHERE t.pid = pg_backend_pid()");
    db::Connection& c = *clerk->connection();
    int holding = 0;
    for (const Function& f : functions()) {
        SCOPED_TRACE(f.name.toStdString());
        db::Transaction tx(c);
        if (!called(c, f, plausible(f), {logIn(c, ClerkOperator::kId, ownKey)}).isEmpty())
            continue;
        const QVariantList held = c.query(unmarked, {QStringLiteral("{%1}").arg(keys.join(QLatin1Char(',')))}).rows().value(0);
        holding += held.value(0).toInt() > 0 ? 1 : 0;
        EXPECT_EQ(held.value(1).toInt(), 0) << "holds the turn with no mark of when it took it";
    }
    EXPECT_GT(holding, 20);
}

// With every statement in the server's log (log_statement = all, its parameters with it), a log-in,
// a change of password and a save leave in it no key, no image the set keeps of one, and nothing
// that logs anyone in: each value of a key's size read from it is tried as a proof and as a key.
TEST_F(EveryFunctionUnderAttackTest, AKeyReadFromTheServersLogProvesNobody)
{
    const QString folder = QUrlQuery(QUrl(QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER")))).queryItemValue(QStringLiteral("host"));
    QFile log(folder + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the server's log is not where the throwaway server keeps it";
    const QString database = db::Connection::quoteName(db::SetName::databaseOf(setPath()));
    testing_support::serverAdministrator().execute(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(database));
    log.seek(log.size());

    QString error;
    const db::ConnectionPtr watched = db::Connection::open(clerk->set(), &error);
    ASSERT_TRUE(watched) << error.toStdString();
    clerk->logInOn(*watched);
    const QString next = QStringLiteral("日志里的新密码");
    ASSERT_TRUE(UserAdmin::changePassword(*watched, ClerkOperator::kId, ClerkOperator::password(), next));
    const QString stored = db().scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = ?"), {ClerkOperator::kId}).toString();
    const QByteArray nextKey = password::key(next, password::saltOf(stored));
    const db::ConnectionPtr again = db::Connection::open(clerk->set(), &error);
    ASSERT_TRUE(again) << error.toStdString();
    const db::Connection::Statement nextLogIn = db::OperatorProof::logIn(*again, {ClerkOperator::kId, nextKey});
    ASSERT_EQ(again->scalar(nextLogIn.sql, nextLogIn.params).toInt(), 1);
    testing_support::serverAdministrator().execute(QStringLiteral("ALTER DATABASE %1 RESET log_statement").arg(database));

    // The lines of the two sessions, by their processes.
    QString logged;
    for (const QByteArray& line : log.readAll().split('\n'))
        for (const qint64 pid : {watched->sessionNumber(), again->sessionNumber()})
            if (line.contains(QByteArray(QByteArray("[") + QByteArray::number(pid) + ']')))
                logged += QString::fromUtf8(line) + QLatin1Char('\n');
    ASSERT_TRUE(logged.contains(QStringLiteral("api.log_in"))) << "the log-ins were not logged";
    ASSERT_TRUE(logged.contains(QStringLiteral("api.change_password")));
    for (const QByteArray& key : {ownKey, nextKey}) {
        const QByteArray image = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        for (const QByteArray& secret : {key.toHex(), key.toBase64(QByteArray::OmitTrailingEquals), image.toHex()})
            EXPECT_FALSE(logged.contains(QString::fromLatin1(secret), Qt::CaseInsensitive)) << secret.constData();
    }
    QSet<QByteArray> read;
    for (auto m = QRegularExpression(QStringLiteral("[0-9a-fA-F]{64}")).globalMatch(logged); m.hasNext();)
        read.insert(QByteArray::fromHex(m.next().captured(0).toLatin1()));
    EXPECT_GE(read.size(), 3) << "the log-ins' proofs and the new verifier";
    for (const QByteArray& value : read) {
        SCOPED_TRACE(value.toHex().constData());
        const db::ConnectionPtr fresh = db::Connection::open(clerk->set(), &error);
        ASSERT_TRUE(fresh) << error.toStdString();
        for (const int user : {ClerkOperator::kId, 1}) {
            const QString sql = QStringLiteral("SELECT CASE WHEN api.log_in(?, ?) THEN 1 ELSE 0 END");
            EXPECT_EQ(fresh->scalar(sql, {user, value}).toInt(), 0) << "as a proof";
            EXPECT_EQ(fresh->scalar(sql, {user, db::OperatorProof::proofOf(*fresh, QStringLiteral("log-in %1").arg(user), value)}).toInt(), 0)
                << "as a key";
        }
    }
}

} // namespace
