/*
 * Checks how report templates are turned into JSON and read back. The helpers build inputs: the
 * templates the program ships, a smallest valid document, and lists of boxes or columns of a
 * chosen length for the limits. The tests cover exact round trips, agreement with the checked-in
 * files, refusal of foreign or oversized input, and tolerant reading of odd values. The last one
 * follows a failed load up into rk::Report.
 */
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rk::Template;
namespace io = rk::TemplateIo;

namespace {

// Pairs each built-in template with its file name. The user report has no ".json" ending, which is
// how the file comparison below knows to pass over it.
std::vector<std::pair<QString, Template>> shippedTemplates()
{
    std::vector<std::pair<QString, Template>> all;
    for (int kind : rk::DefaultTemplates::billKinds())
        all.emplace_back(QStringLiteral("bill-%1.json").arg(kind), rk::DefaultTemplates::bill(kind));
    for (int id : rk::DefaultTemplates::reportIds())
        all.emplace_back(QStringLiteral("report-%1.json").arg(id), rk::DefaultTemplates::report(id));
    all.emplace_back(QStringLiteral("user"), rk::DefaultTemplates::userReport());
    return all;
}

// The smallest document the reader accepts, plus the given keys. An extra key with the same name
// replaces the standard one.
QByteArray minimal(const QJsonObject& extra = {})
{
    QJsonObject o{{"format", "rk-template"}, {"version", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson();
}

// Yields the value for the "bands" key: one report header holding count text boxes, to reach or
// pass kMaxBoxes.
QJsonObject boxes(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"kind", "text"}, {"text", "x"}});
    return {{"reportHeader", QJsonObject{{"height", 300}, {"boxes", list}}}};
}

// Yields the value for the "grid" key, with count columns to reach or pass kMaxColumns.
QJsonObject columns(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"title", "c"}, {"field", "f"}, {"width", 10}});
    return {{"enabled", true}, {"columns", list}};
}

} // namespace

TEST(reportTemplateIo, ShippedTemplatesRoundTripByteIdentically)
{
    for (const auto& [name, t] : shippedTemplates()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = io::toJson(t);
        const auto back = io::fromJson(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == t);
        // Serialising again also catches a difference that the comparison of the two objects might
        // not cover.
        EXPECT_EQ(io::toJson(*back), bytes);
    }
}

// The schema loads the checked-in JSON files; they must be what the code builds.
TEST(reportTemplateIo, CheckedInTemplateFilesMatchTheDefaults)
{
    const QDir repo(QStringLiteral(PELVAN_SOURCE_DIR));
    for (const auto& [name, t] : shippedTemplates()) {
        if (!name.endsWith(QLatin1String(".json")))
            continue;
        SCOPED_TRACE(name.toStdString());
        QFile file(repo.filePath(QStringLiteral("schema/templates/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "run pelvan_rktemplates --json schema/templates";
        // Compared byte for byte, so a change in spacing or key order fails as much as a changed
        // value. After a default template changes, the files have to be written anew.
        EXPECT_EQ(file.readAll(), io::toJson(t)) << "run pelvan_rktemplates --json schema/templates";
    }
}

TEST(reportTemplateIo, RejectsWhatIsNotATemplateWithoutCrashing)
{
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 256);
    QByteArray oversized = minimal();
    // The spaces go in just after the opening brace, where JSON allows them. The document stays
    // valid, and its size alone is the reason to refuse it.
    oversized.insert(1, QByteArray(io::kMaxBytes, ' '));
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"null", "null"},
        {"array", "[1,2,3]"},
        {"object without format", "{}"},
        {"foreign format", R"({"format":"grf","version":1})"},
        {"newer version", R"({"format":"rk-template","version":2})"},
        {"truncated", minimal().left(20)},
        {"binary", random},
        {"nested garbage", QByteArray(100000, '[')},
        {"oversized", oversized},
        {"too many boxes", minimal({{"bands", boxes(io::kMaxBoxes + 1)}})},
        {"too many columns", minimal({{"grid", columns(io::kMaxColumns + 1)}})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        QString error;
        // Refusal means no template and an error text, whatever the kind of bad input.
        EXPECT_FALSE(io::fromJson(bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    // A count exactly at the limit still loads; with the two "too many" cases above this pins the
    // limit from both sides.
    EXPECT_TRUE(io::fromJson(minimal({{"bands", boxes(io::kMaxBoxes)}})).has_value());
    EXPECT_TRUE(io::fromJson(minimal({{"grid", columns(io::kMaxColumns)}})).has_value());
}

TEST(reportTemplateIo, ReadsLeniently)
{
    // Holds one fault of each sort: numbers out of range, a text where a number belongs, an
    // unknown key, an unknown kind, and an entry that is no object.
    const QJsonObject band{{"height", 999999},
                           {"boxes", QJsonArray{QJsonObject{{"kind", "field"}, {"field", "Undeclared"}, {"x", -50},
                                                            {"y", 1e12}, {"w", "wide"}, {"mystery", true}},
                                                QJsonObject{{"kind", "no such kind"}, {"text", "t"}},
                                                "not an object"}}};
    const QJsonObject grid{{"enabled", true},
                           {"columns", QJsonArray{QJsonObject{{"field", "alsoUndeclared"}, {"align", "right"}},
                                                  QJsonObject{{"field", "#row"}}}}};
    const auto t = io::fromJson(minimal({{"bands", QJsonObject{{"pageHeader", band}}}, {"grid", grid},
                                         {"fields", QJsonArray{QJsonObject{{"name", "n"}, {"type", "float"}},
                                                               QJsonObject{{"name", "N"}, {"type", "text"}}}},
                                         {"unknownKey", 1}}));
    ASSERT_TRUE(t.has_value());
    const rk::Band& b = t->band(rk::BandKind::PageHeader);
    EXPECT_EQ(b.height, rk::kMaxCoordinate);
    // The plain string in the list is dropped, which leaves two boxes of three entries.
    ASSERT_EQ(b.boxes.size(), 2u);
    // x rises from -50 to 0, y falls from 1e12 to the limit, and the unreadable width and absent
    // height become 0.
    EXPECT_EQ(b.boxes[0].geom, QRect(0, rk::kMaxCoordinate, 0, 0));
    // A box of unknown kind is kept as text instead of being lost.
    EXPECT_EQ(b.boxes[1].kind, rk::BoxKind::Text);
    EXPECT_EQ(t->grid.columns[0].align, Qt::AlignRight);
    // Duplicate names collapse in any case; names used but not declared become text fields.
    ASSERT_EQ(t->fields.size(), 3u);
    // The first declaration wins: "n" as float stays and the later "N" as text is ignored. The
    // "#row" column adds no field either.
    EXPECT_EQ(t->fields[0].type, rk::FieldType::Float);
    EXPECT_EQ(t->fields[1].name, QStringLiteral("Undeclared"));
    EXPECT_EQ(t->fields[2].name, QStringLiteral("alsoUndeclared"));
    EXPECT_EQ(t->fields[2].type, rk::FieldType::Text);
    // The document names no page, so the default size applies.
    EXPECT_EQ(t->page.pageSize(), QSize(11906, 16838));
}

TEST(reportTemplateIo, ReportKeepsItsTemplateWhenALoadFails)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.grf"));
    const QString bad = dir.filePath(QStringLiteral("bad.grf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 a zip, not a template");
    f.close();

    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(62));
    ASSERT_TRUE(report.saveToFile(good));
    EXPECT_FALSE(report.loadFromFile(bad));
    EXPECT_FALSE(report.loadFromFile(dir.filePath(QStringLiteral("missing.grf"))));
    EXPECT_TRUE(report.lastLoadFailed());
    // The title of report 62 is still there after two failed loads, one of a foreign file and one
    // of a missing file.
    EXPECT_EQ(report.title(), QStringLiteral("收发单据汇总表"));

    rk::Report fresh;
    EXPECT_FALSE(fresh.loadFromBytes(QByteArray()));
    EXPECT_FALSE(fresh.lastError().isEmpty());
    // A report that never had a template still counts one page, with no texts on it.
    EXPECT_EQ(fresh.pageCount(), 1);
    EXPECT_TRUE(fresh.pageTexts(1).isEmpty());

    ASSERT_TRUE(fresh.loadFromFile(good));
    // A successful load clears the failure left by the earlier one.
    EXPECT_FALSE(fresh.lastLoadFailed());
    // The file was saved before the failed loads, so equal bytes show both that it loads back in
    // full and that the failures left the first report untouched.
    EXPECT_EQ(fresh.toBytes(), report.toBytes());
}
