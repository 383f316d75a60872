// template: a print template at the kit's size limit, nearly all of it field declarations,
// loaded through the report kit; the reference only parses the same JSON text.
#include "BenchCommand.h"

#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Takes the JSON of an empty template and appends small text fields until the next would pass the
// limit; a running size saves serializing the growing document for each field.
QByteArray fieldHeavyTemplate()
{
    QJsonObject o = QJsonDocument::fromJson(rk::TemplateIo::toJson(rk::Template())).object();
    QJsonArray fields;
    QByteArray bytes;
    const QByteArray empty = QJsonDocument(o).toJson(QJsonDocument::Compact);
    qsizetype size = empty.size();
    for (int n = 0;; ++n) {
        const QJsonObject field{{QStringLiteral("name"), QStringLiteral("f%1").arg(n)},
                                {QStringLiteral("type"), QStringLiteral("text")}};
        // The extra byte is the comma between array elements.
        size += QJsonDocument(field).toJson(QJsonDocument::Compact).size() + 1;
        if (size > rk::TemplateIo::kMaxBytes - 64)
            break;
        fields.append(field);
    }
    // Replaces whatever list of fields the empty template carried.
    o.insert(QStringLiteral("fields"), fields);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Loads the template once outside the comparison, since the compared runs drop the result of their
// loads: this first load alone gives the printed field count and the exit code.
int run()
{
    const QByteArray bytes = fieldHeavyTemplate();
    rk::Report report;
    QElapsedTimer timer;
    timer.start();
    const bool loaded = report.loadFromBytes(bytes);
    std::printf("template: %lld bytes, %d fields, loaded %s in %lld ms\n", static_cast<long long>(bytes.size()),
                report.fieldCount(), loaded ? "well" : "NOT", static_cast<long long>(timer.elapsed()));
    // A new report for each run, so none loads into one already filled.
    compareRuns("template", [&] { rk::Report r; r.loadFromBytes(bytes); },
                [&] { QJsonDocument::fromJson(bytes); });
    return loaded ? 0 : 1;
}

const BenchCommand command("template", run);

} // namespace
