/*
 * Treats the file as a list of lines and keeps none of it between calls, so each read or write
 * loads it anew. A read returns the first matching key; a write changes or adds lines in that list
 * and saves it whole, which carries comments and unrecognised lines over. Both rely on the same
 * helpers to tell section lines from key lines.
 */
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace settings {

namespace {

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in front would keep a section on the first line from being
    // recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final newline yields an empty last piece. write() adds that newline itself, so keeping
    // the piece would grow the file by a blank line at every save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionLine(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool keyOf(const QString& line, QString* key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    // Only the spaces after "=" separate; the value keeps its own, so that a file name ending
    // in a space names that file.
    if (value) {
        qsizetype start = eq + 1;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        *value = line.mid(start);
    }
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString IniFile::read(const QString& section, const QString& key) const
{
    QString current;
    bool inSection = false;
    for (const QString& line : readLines(m_path)) {
        if (isSectionLine(line, &current)) {
            inSection = same(current, section);
            continue;
        }
        QString k, v;
        // An existing key with nothing after "=" must not come back null, because null means the
        // key is missing.
        if (inSection && keyOf(line, &k, &v) && same(k, key))
            return v.isNull() ? QString(QLatin1String("")) : v;
    }
    return QString();
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) const
{
    QStringList lines = readLines(m_path);
    QString current;
    int sectionStart = -1;
    int sectionEnd = -1;
    int keyLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines.at(i), &current)) {
            // Must come before the next test: the other way round, the section's own heading would
            // be taken for its end.
            if (sectionStart >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (sectionStart < 0 && same(current, section))
                sectionStart = i;
            continue;
        }
        QString k;
        if (sectionStart >= 0 && sectionEnd < 0 && keyLine < 0 && keyOf(lines.at(i), &k, nullptr)
            && same(k, key))
            keyLine = i;
    }
    QString flat = value;
    // A line break inside the value would start a new line, which could then be read as a key or a
    // section.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (keyLine >= 0) {
        QString k;
        keyOf(lines.at(keyLine), &k, nullptr);
        lines[keyLine] = k + QLatin1Char('=') + flat;
    } else if (sectionStart >= 0) {
        int at = sectionEnd < 0 ? int(lines.size()) : sectionEnd;
        // Steps back over the blank lines before the next section: with "[A]", "x=1", a blank and
        // "[B]", the position moves from 3 to 2 and the new key lands right under "x=1".
        while (at > sectionStart + 1 && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, key + QLatin1Char('=') + flat);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + flat;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write and then refuses the commit, so the result below covers
    // these writes too.
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    file.write("\n");
    return file.commit();
}

} // namespace settings
