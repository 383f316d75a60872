/*
 * Collects the keyboard keys a Qt window responds to and the keys a manual page lists, in one
 * spelling so the two can be compared. Window texts pass through keyedTexts and then altKeyOf,
 * which feed both the full key set and the search for repeated Alt letters. The page side reads
 * HTML with regular expressions and needs no window. Nothing is shared between calls except
 * constant patterns and lists.
 */
#include "tests/support/WindowKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabBar>
#include <QWidget>

namespace testing_support {

namespace {

// "确定(&Q)" gives "Alt+Q"; "&&" is an ampersand, no key.
QString altKeyOf(const QString& text)
{
    // The lookbehind rejects the second ampersand of "&&", and the first fails because no letter
    // or digit follows it.
    static const QRegularExpression mnemonic(QStringLiteral("(?<!&)&([A-Za-z0-9])"));
    const QRegularExpressionMatch m = mnemonic.match(text);
    return m.hasMatch() ? QStringLiteral("Alt+") + m.captured(1).toUpper() : QString();
}

// The texts that carry an Alt key in `window`.
QStringList keyedTexts(const QWidget& window)
{
    QStringList texts;
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        texts << b->text();
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->buddy())
            texts << l->text();
    for (const QGroupBox* g : window.findChildren<QGroupBox*>())
        texts << g->title();
    // Only the top-level entries of a bar are taken; the items inside its menus are not collected
    // here.
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        for (const QAction* a : bar->actions())
            texts << a->text();
    for (const QTabBar* tabs : window.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    return texts;
}

} // namespace

QSet<QString> keysOf(const QWidget& window)
{
    QSet<QString> keys{QStringLiteral("F1")};
    QList<QAction*> actions = window.findChildren<QAction*>();
    // A window can also hold actions that are not its children; the set absorbs those found both
    // ways.
    actions << window.actions();
    for (const QAction* a : std::as_const(actions))
        for (const QKeySequence& k : a->shortcuts())
            keys << k.toString(QKeySequence::PortableText);
    for (const QShortcut* s : window.findChildren<QShortcut*>())
        keys << s->key().toString(QKeySequence::PortableText);
    for (const QString& text : keyedTexts(window))
        if (const QString alt = altKeyOf(text); !alt.isEmpty())
            keys << alt;
    return keys;
}

QStringList repeatedAltKeys(const QWidget& window)
{
    QStringList seen;
    QStringList repeated;
    for (const QString& text : keyedTexts(window)) {
        const QString alt = altKeyOf(text);
        if (alt.isEmpty())
            continue;
        // The first holder of a letter is not reported: three texts with &Q give two entries, each
        // naming the later text.
        if (seen.contains(alt))
            repeated << alt + QStringLiteral(" ") + text;
        seen << alt;
    }
    return repeated;
}

QStringList keysNamedIn(const QString& pagePath)
{
    QFile file(pagePath);
    // An unreadable file gives the same empty list as a page without the heading.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString page = QString::fromUtf8(file.readAll());
    const qsizetype start = page.indexOf(QStringLiteral("<h2>按键</h2>"));
    if (start < 0)
        return {};
    const QString table = page.mid(start, page.indexOf(QStringLiteral("</table>"), start) - start);
    static const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression key(QStringLiteral("^((Ctrl|Alt)\\+)+([A-Z]|F\\d{1,2})$|^F\\d{1,2}$"));
    // F7 and F4 open the pick list of the code or list field the cursor is in: keys of fields.
    static const QStringList fieldKeys{QStringLiteral("F7"), QStringLiteral("F4")};
    QStringList keys;
    for (auto it = row.globalMatch(table); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString meaning = QString(m.captured(2)).remove(tag);
        if (meaning.startsWith(QStringLiteral("（")) || meaning.endsWith(QStringLiteral("有明细的报表）")))
            continue;
        // Tags must go before the split, since the slash in a closing tag would otherwise cut the
        // name. "Ctrl+S / F9" yields two keys, while "Enter" fails the pattern and is dropped.
        for (const QString& named : QString(m.captured(1)).remove(tag).split(QLatin1Char('/')))
            if (key.match(named.trimmed()).hasMatch() && !fieldKeys.contains(named.trimmed()))
                keys << named.trimmed();
    }
    return keys;
}

} // namespace testing_support
