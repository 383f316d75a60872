#include "platform/sheet/XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <memory>
#include <zip.h>

namespace sheet {

namespace {

const QString RelationshipNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

Archive openArchive(const QString& path, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive && error) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        *error = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
    }
    return Archive(archive);
}

// The entry's bytes; nothing when the workbook has no such part.
std::optional<QByteArray> readEntry(zip_t* archive, const QString& name)
{
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    if (zip_stat(archive, entry.constData(), 0, &stat) != 0)
        return std::nullopt;
    zip_file_t* file = zip_fopen(archive, entry.constData(), 0);
    if (!file)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        return std::nullopt;
    return bytes;
}

// The text of every <t> inside the element the reader stands on, phonetic runs left out;
// leaves the reader on that element's end.
QString collectText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
        }
    }
    return text;
}

QStringList parseSharedStrings(const QByteArray& bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(collectText(xml));
    }
    return strings;
}

QHash<QString, QString> parseRelationships(const QByteArray& bytes)
{
    QHash<QString, QString> targets;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        QString target = xml.attributes().value(QLatin1String("Target")).toString();
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
    }
    return targets;
}

// Zero-based row and column of a reference such as "AB12".
std::pair<int, int> cellPosition(QStringView reference)
{
    int col = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        col = col * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
    return {reference.mid(i).toInt() - 1, col - 1};
}

} // namespace

bool XlsxReader::open(const QString& path, QString* error)
{
    m_path = path;
    m_names.clear();
    m_partOfSheet.clear();
    m_sharedStrings.clear();
    const Archive archive = openArchive(path, error);
    if (!archive)
        return false;
    const std::optional<QByteArray> workbook = readEntry(archive.get(), QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> rels = readEntry(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels) {
        if (error)
            *error = QStringLiteral("not an .xlsx workbook");
        return false;
    }
    const QHash<QString, QString> targets = parseRelationships(*rels);
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
            continue;
        const QString name = xml.attributes().value(QLatin1String("name")).toString();
        m_names.append(name);
        m_partOfSheet.insert(name, targets.value(xml.attributes().value(RelationshipNs, QLatin1String("id")).toString()));
    }
    if (const std::optional<QByteArray> shared = readEntry(archive.get(), QStringLiteral("xl/sharedStrings.xml")))
        m_sharedStrings = parseSharedStrings(*shared);
    return true;
}

std::optional<SheetTable> XlsxReader::sheet(const QString& name, QString* error) const
{
    const Archive archive = openArchive(m_path, error);
    if (!archive)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readEntry(archive.get(), m_partOfSheet.value(name));
    if (!bytes) {
        if (error)
            *error = QStringLiteral("no sheet named %1").arg(name);
        return std::nullopt;
    }
    SheetTable table(name);
    QXmlStreamReader xml(*bytes);
    int row = -1;
    int col = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QStringView reference = xml.attributes().value(QLatin1String("r"));
            col = reference.isEmpty() ? col + 1 : cellPosition(reference).second;
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            QString value;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    value = collectText(xml);
                else
                    xml.skipCurrentElement();
            }
            if (type == QLatin1String("s"))
                value = m_sharedStrings.value(value.toInt());
            if (!value.isEmpty())
                table.setCell(row, col, value);
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        return std::nullopt;
    }
    return table;
}

} // namespace sheet
