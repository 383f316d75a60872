#pragma once

#include "platform/sheet/XlsxReader.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>
#include <optional>
#include <utility>
#include <zip.h>

// Workbooks written entry by entry, as other programs, damaged files or hostile ones hold them.
namespace zipbook {

using Entries = QList<std::pair<QByteArray, QByteArray>>;   // entry name, content

inline void write(const QString& path, const Entries& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
}

// The unpacked bytes of `name` in the zip at `path`; empty when it has no such entry.
inline QByteArray read(const QString& path, const char* name)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(archive, name, 0);
        bytes.resize(qsizetype(stat.size));
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
    }
    zip_discard(archive);
    return bytes;
}

// The type of each cell of the first sheet by reference ("B2"): "n" for a number cell, else
// the type the file gives it ("s" shared text, "inlineStr", ...).
inline QHash<QString, QString> cellTypes(const QString& path)
{
    QHash<QString, QString> types;
    QXmlStreamReader xml(read(path, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            types.insert(xml.attributes().value(QLatin1String("r")).toString(), type.isEmpty() ? QStringLiteral("n") : type);
        }
    }
    return types;
}

// One sheet "Sheet1" holding `sheetXml`, every text inline: no shared strings at all.
inline Entries oneSheet(const QByteArray& sheetXml)
{
    return {{"xl/workbook.xml",
             R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels",
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>"}};
}

// A row of inline-string cells.
inline QByteArray inlineRow(int row, const QStringList& texts)
{
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (const QString& text : texts)
        xml += "<c t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
    return xml + "</row>";
}

// Makes the zip at `path` say that `entry` unpacks to `size` bytes, as a zip bomb does,
// without changing its data: the size fields of its local and central headers are rewritten.
inline void declareUnpackedSize(const QString& path, const QByteArray& entry, quint32 size)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    const auto patch = [&](const QByteArray& signature, int nameLengthAt, int nameAt, int sizeAt) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            const int nameLength = uchar(bytes[at + nameLengthAt]) | uchar(bytes[at + nameLengthAt + 1]) << 8;
            if (bytes.mid(at + nameAt, nameLength) != entry)
                continue;
            for (int i = 0; i < 4; ++i)
                bytes[at + sizeAt + i] = char((size >> (8 * i)) & 0xff);
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 26, 30, 22);
    patch(QByteArray("PK\x01\x02", 4), 28, 46, 24);
    file.seek(0);
    file.write(bytes);
}

// Overwrites bytes in the middle of the packed data of `entry`, as a damaged download does;
// headers and sizes stay as they were.
inline void damageData(const QString& path, const QByteArray& entry)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    const QByteArray signature("PK\x03\x04", 4);
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
        const auto word = [&](qsizetype from) { return int(uchar(bytes[from]) | uchar(bytes[from + 1]) << 8); };
        if (bytes.mid(at + 30, word(at + 26)) != entry)
            continue;
        const qsizetype data = at + 30 + word(at + 26) + word(at + 28);
        const qsizetype packed = qsizetype(word(at + 18)) | qsizetype(word(at + 20)) << 16;
        for (qsizetype i = data + packed / 3; i < data + 2 * packed / 3; ++i)
            bytes[i] = char(~bytes[i]);
    }
    file.seek(0);
    file.write(bytes);
}

// The workbook's sheet `name` (its first where no name is given) as the program reads it;
// nothing, with the reader's words in `error`, where it cannot be opened or read.
inline std::optional<sheet::SheetTable> readSheet(const QString& path, QString& error, const QString& name = QString())
{
    sheet::XlsxReader reader;
    if (!reader.open(path, &error))
        return std::nullopt;
    return reader.sheet(name.isEmpty() ? reader.sheetNames().value(0) : name, &error);
}

} // namespace zipbook
