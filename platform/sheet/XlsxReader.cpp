#include "platform/sheet/XlsxReader.h"

#include "platform/os/SystemReason.h"
#include "platform/sheet/SheetFigure.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>

#include <cerrno>
#include <cmath>
#include <memory>
#include <zip.h>

namespace sheet {

const QString XlsxReader::Cancelled = QStringLiteral("读取已取消");

namespace {

// The limits of the spreadsheet format; a reference beyond them is a damaged sheet.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

const QString RelationshipNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString DefaultSharedStrings = QStringLiteral("xl/sharedStrings.xml");
const QString DefaultStyles = QStringLiteral("xl/styles.xml");
// Ends every refusal of a damaged file; the caller adds the closing stop.
const QString ResaveHint = QStringLiteral("，请用 Excel 打开该文件并另存为新的 .xlsx 文件后再试");

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// Why libzip failed: a failure of the system in the operator's words, else libzip's own.
QString zipCause(zip_error_t* error)
{
    if (zip_error_system_type(error) == ZIP_ET_SYS)
        return os::systemReason(zip_error_code_system(error));
    return QString::fromUtf8(zip_error_strerror(error));
}

// Opens as zip_open does, but keeps the system's code of a failure, which zip_open drops.
zip_t* openZip(const QString& path, zip_error_t* error)
{
    zip_source_t* source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, error);
    if (!source)
        return nullptr;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, error);
    if (!archive)
        zip_source_free(source);
    return archive;
}

Archive openArchive(const QString& path, QString* error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    Archive archive(openZip(path, &zipError));
    if (!archive && error) {
        switch (zip_error_code_zip(&zipError)) {
        case ZIP_ER_NOENT:
            *error = QStringLiteral("文件不存在");
            break;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
            *error = QStringLiteral("文件不是 Excel 工作簿（.xlsx），或已损坏");
            break;
        default:
            // libzip says of a folder only that it cannot read it.
            *error = QStringLiteral("无法打开文件（%1）").arg(QFileInfo(path).isDir() ? os::systemReason(EISDIR) : zipCause(&zipError));
        }
    }
    zip_error_fini(&zipError);
    return archive;
}

// One zip entry as a sequential device, unpacked as the XML reader asks for more. It ends the
// stream early when the entry unpacks to more than the reader takes, when its data is damaged
// or when the progress callback asks to stop.
class EntryDevice : public QIODevice {
public:
    enum class Failure { None, TooLarge, Damaged, Cancelled };

    EntryDevice(zip_file_t* file, qint64 declaredSize, const XlsxReader::Progress& progress)
        : m_file(file), m_declared(declaredSize), m_progress(progress)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~EntryDevice() override { zip_fclose(m_file); }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_finished; }
    Failure failure() const { return m_failure; }
    QString cause() const { return zipCause(zip_file_get_error(m_file)); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_finished)
            return -1;
        const zip_int64_t read = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (read <= 0)
            return stop(read < 0 ? Failure::Damaged : Failure::None);
        m_done += read;
        if (quint64(m_done) > XlsxReader::MaxEntryBytes)
            return stop(Failure::TooLarge);
        if (m_progress && !m_progress(m_done, std::max(m_declared, m_done)))
            return stop(Failure::Cancelled);
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 stop(Failure failure)
    {
        m_failure = failure;
        m_finished = true;
        return -1;
    }

    zip_file_t* m_file;
    qint64 m_declared;
    const XlsxReader::Progress& m_progress;
    qint64 m_done = 0;
    bool m_finished = false;
    Failure m_failure = Failure::None;
};

enum class Outcome { Read, Missing, Failed };

// Streams the entry `name` through `parse`, which pulls the XML from the reader it is given
// and raises an error on what it refuses. `label` names the part in messages.
Outcome readPart(zip_t* archive, const QString& name, const QString& label, const XlsxReader::Progress& progress,
                 const std::function<void(QXmlStreamReader&)>& parse, QString* error)
{
    const auto fail = [&](const QString& cause) {
        if (error)
            *error = cause;
        return Outcome::Failed;
    };
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    if (name.isEmpty() || zip_stat(archive, entry.constData(), 0, &stat) != 0)
        return Outcome::Missing;
    const QString tooLarge = QStringLiteral("%1解压后过大（超过%2 MB），不予读取").arg(label).arg(XlsxReader::MaxEntryBytes >> 20);
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > XlsxReader::MaxEntryBytes)
        return fail(tooLarge);
    zip_file_t* file = zip_fopen(archive, entry.constData(), 0);
    if (!file)
        return fail(QStringLiteral("%1无法解压（%2）").arg(label, zipCause(zip_get_error(archive))) + ResaveHint);
    EntryDevice device(file, qint64(stat.size), progress);
    QXmlStreamReader xml(&device);
    parse(xml);
    switch (device.failure()) {
    case EntryDevice::Failure::TooLarge: return fail(tooLarge);
    case EntryDevice::Failure::Cancelled: return fail(XlsxReader::Cancelled);
    case EntryDevice::Failure::Damaged:
        return fail(QStringLiteral("%1已损坏，无法解压（%2）").arg(label, device.cause()) + ResaveHint);
    case EntryDevice::Failure::None: break;
    }
    if (xml.hasError()) {
        return fail(xml.error() == QXmlStreamReader::CustomError
                        ? xml.errorString()
                        : QStringLiteral("%1已损坏（%2）").arg(label, xml.errorString()) + ResaveHint);
    }
    return Outcome::Read;
}

// Moves the reader to the root element. A document type declaration, through which entities
// could be defined and expanded, is refused: no workbook needs one.
bool enterRoot(QXmlStreamReader& xml, const QString& label)
{
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QStringLiteral("%1含有文档类型声明（DTD），不是 Excel 写出的内容，不予读取").arg(label) + ResaveHint);
            return false;
        }
        if (token == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

// The text of every <t> inside the element the reader stands on, phonetic runs left out;
// leaves the reader on that element's end.
QString collectText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd() && !xml.hasError()) {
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

// Calls `onStart` for every start element after the root, the root's own attributes unused.
void forEachElement(QXmlStreamReader& xml, const QString& label, const std::function<void(QXmlStreamReader&)>& onStart)
{
    if (!enterRoot(xml, label))
        return;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            onStart(xml);
    }
}

QString partLabel(const QString& entry)
{
    return QStringLiteral("工作簿的“%1”部分").arg(entry);
}

struct Relationships {
    QHash<QString, QString> targets;   // id -> zip entry
    QString sharedStrings;
    QString styles;
};

// Whether a number format shows a date or a time: the built-in ones that do, and any code with a
// day, month-and-year or hour outside its quoted texts, escapes and brackets.
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char(']'))
            bracket = false;
        else if (!bracket && (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('h')))
            return true;
    }
    return false;
}

QString entryOf(const QString& target)
{
    return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
}

// "AB" for column 27 counted from 0 .. and so on: the letters of a zero-based column.
QString columnLetters(int col)
{
    QString letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString cellName(int row, int col)
{
    return columnLetters(col) + QString::number(row + 1);
}

// Zero-based column of a reference such as "AB12"; -1 for a column that is missing or outside
// the sheet limits.
int columnOf(QStringView reference)
{
    int col = 0;
    for (qsizetype i = 0; i < reference.size() && i < 4; ++i) {
        const char16_t c = QChar::toUpper(reference[i].unicode());
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
    }
    return col >= 1 && col <= MaxColumns ? col - 1 : -1;
}

// One <c> element's content: the saved value (or inline text) and whether it holds a formula.
struct CellContent {
    QString value;
    bool hasValue = false;
    bool hasFormula = false;
};

CellContent readCell(QXmlStreamReader& xml)
{
    CellContent content;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v")) {
            content.value = xml.readElementText();
            content.hasValue = true;
        } else if (xml.name() == QLatin1String("is")) {
            content.value = collectText(xml);
            content.hasValue = true;
        } else {
            content.hasFormula = content.hasFormula || xml.name() == QLatin1String("f");
            xml.skipCurrentElement();
        }
    }
    return content;
}

// A number cell holds a double, which a spreadsheet program writes with up to 17 digits: 9.8
// is stored as 9.8000000000000007. What a person typed had at most 15.
QString numberText(const QString& stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    return ok && std::isfinite(value) ? figureText(value) : stored;
}

// Which cell styles of the workbook show a date, by style index; false where it has no styles.
bool readStyles(zip_t* archive, const QString& entry, QList<bool>& dateStyles, QString* error)
{
    QHash<int, QString> codes;
    bool inCellStyles = false;
    const Outcome outcome = readPart(archive, entry, partLabel(entry), {}, [&](QXmlStreamReader& xml) {
        if (!enterRoot(xml, partLabel(entry)))
            return;
        while (!xml.atEnd() && !xml.hasError()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
                inCellStyles = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                             attributes.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellStyles = true;
            else if (inCellStyles && xml.name() == QLatin1String("xf")) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                dateStyles.append(isDateFormat(id, codes.value(id)));
            }
        }
    }, error);
    return outcome != Outcome::Failed;
}

} // namespace

bool XlsxReader::open(const QString& path, QString* error, const Progress& progress)
{
    m_path = path;
    m_names.clear();
    m_partOfSheet.clear();
    m_sharedStrings.reset();
    m_dateStyles.clear();
    const Archive archive = openArchive(path, error);
    if (!archive)
        return false;
    const auto refuse = [&](Outcome outcome) {
        if (outcome == Outcome::Missing && error)
            *error = QStringLiteral("文件不是 Excel 工作簿（.xlsx）");
        m_names.clear();
        m_sharedStrings.reset();
        return false;
    };

    Relationships rels;
    const QString relsEntry = QStringLiteral("xl/_rels/workbook.xml.rels");
    Outcome outcome = readPart(archive.get(), relsEntry, partLabel(relsEntry), {}, [&](QXmlStreamReader& xml) {
        forEachElement(xml, partLabel(relsEntry), [&](QXmlStreamReader& x) {
            if (x.name() != QLatin1String("Relationship"))
                return;
            const QString target = entryOf(x.attributes().value(QLatin1String("Target")).toString());
            rels.targets.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
            if (x.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                rels.sharedStrings = target;
            if (x.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/styles")))
                rels.styles = target;
        });
    }, error);
    if (outcome != Outcome::Read)
        return refuse(outcome);

    const QString workbookEntry = QStringLiteral("xl/workbook.xml");
    outcome = readPart(archive.get(), workbookEntry, partLabel(workbookEntry), {}, [&](QXmlStreamReader& xml) {
        forEachElement(xml, partLabel(workbookEntry), [&](QXmlStreamReader& x) {
            if (x.name() != QLatin1String("sheet"))
                return;
            const QString name = x.attributes().value(QLatin1String("name")).toString();
            m_names.append(name);
            m_partOfSheet.insert(name, rels.targets.value(x.attributes().value(RelationshipNs, QLatin1String("id")).toString()));
        });
    }, error);
    if (outcome != Outcome::Read)
        return refuse(outcome);

    // A workbook may keep every text inline and have no shared strings at all.
    const QString sharedEntry = rels.sharedStrings.isEmpty() ? DefaultSharedStrings : rels.sharedStrings;
    QStringList strings;
    outcome = readPart(archive.get(), sharedEntry, partLabel(sharedEntry), progress, [&](QXmlStreamReader& xml) {
        forEachElement(xml, partLabel(sharedEntry), [&](QXmlStreamReader& x) {
            if (x.name() == QLatin1String("si"))
                strings.append(collectText(x));
        });
    }, error);
    if (outcome == Outcome::Failed)
        return refuse(outcome);
    if (outcome == Outcome::Read)
        m_sharedStrings = std::move(strings);
    return readStyles(archive.get(), rels.styles.isEmpty() ? DefaultStyles : rels.styles, m_dateStyles, error)
           || refuse(Outcome::Failed);
}

std::optional<SheetTable> XlsxReader::sheet(const QString& name, QString* error, const Progress& progress) const
{
    const Archive archive = openArchive(m_path, error);
    if (!archive)
        return std::nullopt;
    const QString label = QStringLiteral("工作表“%1”").arg(name);
    SheetTable table(name);
    int row = -1;
    int col = -1;
    qint64 held = 0;   // cells the table holds, empty ones included
    const auto sharedText = [&](QXmlStreamReader& xml, const QString& index) {
        bool number = false;
        const int at = index.toInt(&number);
        if (!m_sharedStrings) {
            xml.raiseError(QStringLiteral("%1的单元格%2引用共享文本，而工作簿没有共享文本部分：文件已损坏").arg(label, cellName(row, col))
                           + ResaveHint);
        } else if (!number || at < 0 || at >= m_sharedStrings->size()) {
            xml.raiseError(QStringLiteral("%1的单元格%2引用的共享文本“%3”不存在（工作簿共有%4条共享文本）：文件已损坏")
                               .arg(label, cellName(row, col), index)
                               .arg(m_sharedStrings->size())
                           + ResaveHint);
        } else {
            return m_sharedStrings->at(at);
        }
        return QString();
    };
    const auto readSheet = [&](QXmlStreamReader& xml) {
        if (!enterRoot(xml, label))
            return;
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                const QStringView r = attributes.value(QLatin1String("r"));
                // Read wide and bounded before it becomes an index, whatever number the file names.
                bool number = true;
                const qint64 named = r.isEmpty() ? qint64(row) + 2 : r.toLongLong(&number);
                if (!number || named < 1 || named > MaxRows)
                    return xml.raiseError(QStringLiteral("行号“%1”超出工作表的范围").arg(r));
                row = int(named - 1);
                col = -1;
            } else if (xml.name() == QLatin1String("c")) {
                const QStringView reference = attributes.value(QLatin1String("r"));
                col = reference.isEmpty() ? col + 1 : columnOf(reference);
                if (row < 0 || col < 0 || col >= MaxColumns)
                    return xml.raiseError(QStringLiteral("单元格“%1”不在工作表的范围内").arg(reference));
                const QStringView type = attributes.value(QLatin1String("t"));
                const int style = attributes.value(QLatin1String("s")).toInt();
                CellContent content = readCell(xml);
                const bool withoutResult = content.hasFormula && !content.hasValue;
                SheetTable::CellKind kind = SheetTable::CellKind::Text;
                if (type == QLatin1String("s") && content.hasValue) {
                    content.value = sharedText(xml, content.value);
                } else if (type == QLatin1String("b") && content.hasValue) {
                    // A logical cell reads as the spreadsheet shows it, never as the 1 or 0 it keeps.
                    content.value = content.value.trimmed() == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
                } else if ((type.isEmpty() || type == QLatin1String("n")) && content.hasValue) {
                    content.value = numberText(content.value);
                    kind = m_dateStyles.value(style) ? SheetTable::CellKind::Date : SheetTable::CellKind::Number;
                }
                if (xml.hasError())
                    return;
                if (content.value.isEmpty() && !withoutResult)
                    continue;
                // Cells far apart make the table hold every empty cell between them.
                held += std::max(0, col + 1 - (row < table.rowCount() ? int(table.rows().at(row).size()) : 0))
                    + std::max(0, row + 1 - table.rowCount());
                if (held > MaxCells)
                    return xml.raiseError(QStringLiteral("工作表过大（超过%1个单元格），不予读取").arg(MaxCells));
                if (withoutResult)
                    table.markFormulaWithoutResult(row, col);
                table.setCell(row, col, content.value);
                if (kind != SheetTable::CellKind::Text)
                    table.setCellKind(row, col, kind);
            }
        }
    };
    const Outcome outcome = readPart(archive.get(), m_partOfSheet.value(name), label, progress, readSheet, error);
    if (outcome == Outcome::Missing && error)
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表").arg(name);
    if (outcome != Outcome::Read)
        return std::nullopt;
    return table;
}

} // namespace sheet
