/*
 * Provokes real refusals from the file system and checks the Chinese reason given for each. SetUp
 * lays out a plain file, a folder and two links that point at each other; the cases then open,
 * save or rename against them. Common failures must give an exact sentence, while a rarer one
 * keeps the system's own words behind a numbered label.
 */
#include "platform/os/SystemReason.h"
#include "tests/support/SystemWords.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SystemReasonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile plain(path(QStringLiteral("plain.txt")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // The first link names a target that does not exist yet; the second closes the circle, so
        // following either one never ends.
        ASSERT_TRUE(QFile::link(path(QStringLiteral("loop-b")), path(QStringLiteral("loop-a"))));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("loop-a")), path(QStringLiteral("loop-b"))));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Why the system refuses to move `from` to `to`.
    std::error_code renameError(const char* from, const char* to) const
    {
        // Passing an error_code makes rename report its failure here instead of throwing.
        std::error_code failure;
        std::filesystem::rename(QFile::encodeName(path(QString::fromUtf8(from))).constData(),
                                QFile::encodeName(path(QString::fromUtf8(to))).constData(), failure);
        return failure;
    }

    QTemporaryDir dir;
};

// What the operator reads when Qt or the system refuses a file: Qt's words are traced back to
// the system's code, even where Qt refuses on its own (a folder opened for reading).
TEST_F(SystemReasonTest, FileFailuresAreToldInChinese)
{
    // The reason is taken while the QFile still exists, since it is read from the error the failed
    // open left in it.
    const auto openFails = [this](const char* name, QIODevice::OpenMode mode) {
        QFile file(path(QString::fromUtf8(name)));
        EXPECT_FALSE(file.open(mode)) << name;
        return os::systemReason(file);
    };
    const auto saveFails = [this](const char* name) {
        QSaveFile file(path(QString::fromUtf8(name)));
        EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << name;
        return os::systemReason(file);
    };
    // Longer than the 255 bytes common file systems allow for one name. The cases hold it by
    // reference, so it must outlive the loop below.
    const QByteArray longName(300, 'x');
    struct Case {
        const char* what;
        // Kept as a function so that the failure happens in the loop, next to the check of its own
        // case. Every attempt is meant to be refused, so the cases can share the same files.
        std::function<QString()> fail;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder read as a file", [&] { return openFails("folder", QIODevice::ReadOnly); }, "它是一个文件夹，不是文件"},
        {"a folder written as a file", [&] { return openFails("folder", QIODevice::WriteOnly); }, "它是一个文件夹，不是文件"},
        {"a missing file", [&] { return openFails("missing.txt", QIODevice::ReadOnly); }, "文件或文件夹不存在"},
        {"a file in a missing folder", [&] { return openFails("missing/a.txt", QIODevice::WriteOnly); }, "文件或文件夹不存在"},
        {"a file under a plain file", [&] { return openFails("plain.txt/a.txt", QIODevice::WriteOnly); }, "路径中的某一级不是文件夹"},
        {"a name too long", [&] { return openFails(longName.constData(), QIODevice::WriteOnly); }, "文件名或路径过长"},
        {"a loop of links", [&] { return openFails("loop-a", QIODevice::ReadOnly); }, "它是一个符号链接，或路径中的符号链接过多"},
        {"a save over a folder", [&] { return saveFails("folder"); }, "它是一个文件夹，不是文件"},
        {"a save in a missing folder", [&] { return saveFails("missing/a.txt"); }, "文件或文件夹不存在"},
        {"a temporary file under a plain file",
         [&] {
             // The parent of the wanted name is a plain file, so no temporary file can be made
             // there.
             QTemporaryFile file(path(QStringLiteral("plain.txt/XXXXXX")));
             EXPECT_FALSE(file.open());
             return os::systemReason(file);
         },
         "路径中的某一级不是文件夹"},
        {"a new file where one is", [&] { return openFails("plain.txt", QIODevice::WriteOnly | QIODevice::NewOnly); },
         "同名的文件或文件夹已经存在"},
        {"a file renamed over a folder", [&] { return os::systemReason(renameError("plain.txt", "folder")); }, "它是一个文件夹，不是文件"},
    };
    for (const Case& c : cases) {
        const QString reason = c.fail();
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.what;
        // Checked apart from the exact text: the sentence must also pass the shared test for
        // leftover system words.
        EXPECT_TRUE(testing_support::withoutSystemWords(reason)) << c.what;
    }
}

TEST_F(SystemReasonTest, ARareReasonKeepsTheSystemsWordsBehindAChineseLabel)
{
    // A folder cannot be moved into itself.
    const std::error_code failure = renameError("folder", "folder/inside");
    // Settled first, because the label expected below is built from this very code.
    ASSERT_EQ(failure.value(), EINVAL);
    // On Linux, where EINVAL is 22, the number comes first and strerror's text follows in the
    // brackets.
    EXPECT_EQ(os::systemReason(failure), QStringLiteral("系统错误 %1（%2）").arg(EINVAL).arg(QString::fromLocal8Bit(std::strerror(EINVAL))));
}

} // namespace
