#include "platform/sheet/XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <memory>
#include <zip.h>

namespace sheet {

namespace {

// The limits of the spreadsheet format; a reference beyond them is a damaged sheet.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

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
        const QString engine = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        switch (code) {
        case ZIP_ER_NOENT:
            *error = QStringLiteral("文件不存在");
            break;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
            *error = QStringLiteral("文件不是 Excel 工作簿（.xlsx），或已损坏");
            break;
        default:
            *error = QStringLiteral("无法打开文件（%1）").arg(engine);
        }
    }
    return Archive(archive);
}

// The entry's bytes; nothing when the workbook has no such entry or it would unpack to
// more than the reader takes (a zip bomb must not exhaust memory).
std::optional<QByteArray> readEntry(zip_t* archive, const QString& name, QString* error = nullptr)
{
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    if (zip_stat(archive, entry.constData(), 0, &stat) != 0)
        return std::nullopt;
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > XlsxReader::MaxEntryBytes) {
        if (error)
            *error = QStringLiteral("工作簿的“%1”解压后过大（超过%2 MB），不予读取").arg(name).arg(XlsxReader::MaxEntryBytes >> 20);
        return std::nullopt;
    }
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

// Zero-based row and column of a reference such as "AB12"; -1 for a row or column that is missing or
// outside the sheet limits.
std::pair<int, int> cellPosition(QStringView reference)
{
    int col = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 4; ++i) {
        const char16_t c = QChar::toUpper(reference[i].unicode());
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
    }
    const int row = reference.mid(i).toInt();
    return {row >= 1 && row <= MaxRows ? row - 1 : -1, col >= 1 && col <= MaxColumns ? col - 1 : -1};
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
    QString cause;
    const std::optional<QByteArray> workbook = readEntry(archive.get(), QStringLiteral("xl/workbook.xml"), &cause);
    const std::optional<QByteArray> rels = readEntry(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), &cause);
    if (!workbook || !rels) {
        if (error)
            *error = cause.isEmpty() ? QStringLiteral("文件不是 Excel 工作簿（.xlsx）") : cause;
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
    // A workbook may keep every text inline and have no shared strings at all.
    if (const std::optional<QByteArray> shared = readEntry(archive.get(), QStringLiteral("xl/sharedStrings.xml"), &cause))
        m_sharedStrings = parseSharedStrings(*shared);
    else if (!cause.isEmpty()) {
        if (error)
            *error = cause;
        m_names.clear();
        return false;
    }
    return true;
}

std::optional<SheetTable> XlsxReader::sheet(const QString& name, QString* error) const
{
    const Archive archive = openArchive(m_path, error);
    if (!archive)
        return std::nullopt;
    QString cause;
    const std::optional<QByteArray> bytes = readEntry(archive.get(), m_partOfSheet.value(name), &cause);
    if (!bytes) {
        if (error)
            *error = cause.isEmpty() ? QStringLiteral("工作簿中没有名为“%1”的工作表").arg(name) : cause;
        return std::nullopt;
    }
    SheetTable table(name);
    QXmlStreamReader xml(*bytes);
    int row = -1;
    int col = -1;
    qint64 held = 0;   // cells the table holds, empty ones included
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("row")) {
            const QStringView r = attributes.value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
            if (row < 0 || row >= MaxRows) {
                xml.raiseError(QStringLiteral("行号“%1”超出工作表的范围").arg(r));
                break;
            }
        } else if (xml.name() == QLatin1String("c")) {
            const QStringView reference = attributes.value(QLatin1String("r"));
            col = reference.isEmpty() ? col + 1 : cellPosition(reference).second;
            if (row < 0 || col < 0 || col >= MaxColumns) {
                xml.raiseError(QStringLiteral("单元格“%1”不在工作表的范围内").arg(reference));
                break;
            }
            const bool shared = attributes.value(QLatin1String("t")) == QLatin1String("s");
            QString value;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.name() == QLatin1String("is"))
                    value = collectText(xml);
                else
                    xml.skipCurrentElement();
            }
            if (shared)
                value = m_sharedStrings.value(value.toInt());
            if (value.isEmpty())
                continue;
            // Cells far apart make the table hold every empty cell between them.
            held += std::max(0, col + 1 - (row < table.rowCount() ? int(table.rows().at(row).size()) : 0)) + std::max(0, row + 1 - table.rowCount());
            if (held > MaxCells) {
                xml.raiseError(QStringLiteral("工作表过大（超过%1个单元格），不予读取").arg(MaxCells));
                break;
            }
            table.setCell(row, col, value);
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xml.error() == QXmlStreamReader::CustomError
                ? xml.errorString()
                : QStringLiteral("工作表“%1”已损坏：%2").arg(name, xml.errorString());
        return std::nullopt;
    }
    return table;
}

} // namespace sheet
