// The main program's folders stand one above another: each includes only the folders below it,
// so that a window can be taken out, or built and tested, with what lies under it alone.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Lowest first: a folder may include itself and those before it.
const QStringList kFolders = {QStringLiteral("widgets"),  QStringLiteral("session"),   QStringLiteral("stockbooks"),
                              QStringLiteral("accountset"), QStringLiteral("users"),   QStringLiteral("admin"),
                              QStringLiteral("mainwindow"), QStringLiteral("login")};

TEST(AppFoldersTest, EachFolderIncludesOnlyTheFoldersBelowIt)
{
    const QString root = QStringLiteral(PELVAN_APP_SOURCE_DIR);
    const QRegularExpression include(QStringLiteral("^#include \"app/(\\w+)/"), QRegularExpression::MultilineOption);
    int files = 0;
    for (qsizetype level = 0; level < kFolders.size(); ++level) {
        QDirIterator it(root + QLatin1Char('/') + kFolders.at(level), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++files;
            QRegularExpressionMatchIterator found = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (found.hasNext()) {
                const QString folder = found.next().captured(1);
                const qsizetype reached = kFolders.indexOf(folder);
                EXPECT_TRUE(reached >= 0 && reached <= level)
                    << file.fileName().toStdString() << " includes app/" << folder.toStdString() << ", which is not below "
                    << kFolders.at(level).toStdString();
            }
        }
    }
    EXPECT_GT(files, 100) << "the folders were read";
    QStringList all = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    all.sort();
    QStringList known = kFolders;
    known.sort();
    EXPECT_EQ(all, known) << "every folder has its place";
}

} // namespace
