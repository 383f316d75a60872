/*
 * Tests reading and writing of INI files in temporary folders, and the settings store that keeps
 * values for each user. Some tests go only through read() and write(); others look at or replace
 * the file itself, to pin down its layout and the parsing of hand-written lines. A recurring rule
 * is that a null string means "not there", while an empty one means "there, without a value".
 */
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(IniFile, MissingFileOrKeyReadsAsNull)
{
    QTemporaryDir dir;
    settings::IniFile ini(dir.filePath(QStringLiteral("setupInfo.ini")));
    // The file does not exist at this point; reading reports that as null and the write below
    // creates it.
    EXPECT_TRUE(ini.read(QStringLiteral("Kodumo"), QStringLiteral("StockDBName")).isNull());
    ASSERT_TRUE(ini.write(QStringLiteral("Kodumo"), QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_TRUE(ini.read(QStringLiteral("Kodumo"), QStringLiteral("B")).isNull());
    EXPECT_TRUE(ini.read(QStringLiteral("Other"), QStringLiteral("A")).isNull());
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndKeepTheirPlace)
{
    QTemporaryDir dir;
    settings::IniFile ini(dir.filePath(QStringLiteral("setupInfo.ini")));
    ini.write(QStringLiteral("Kodumo"), QStringLiteral("StockDBName"), QStringLiteral("a.qv"));
    ini.write(QStringLiteral("QvStock"), QStringLiteral("A1"), QStringLiteral("3"));
    // Differs from the first write only in case, so it replaces a.qv in place and adds neither a
    // section nor a key.
    ini.write(QStringLiteral("KODUMO"), QStringLiteral("stockdbname"), QStringLiteral("b.qv"));
    ini.write(QStringLiteral("kodumo"), QStringLiteral("LoginUserName"), QStringLiteral("管理员"));
    EXPECT_EQ(ini.read(QStringLiteral("kODUMO"), QStringLiteral("STOCKDBNAME")), QStringLiteral("b.qv"));
    EXPECT_EQ(ini.read(QStringLiteral("Kodumo"), QStringLiteral("loginusername")), QStringLiteral("管理员"));
    QFile file(ini.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Two brackets mean two sections, although "Kodumo" was written in three spellings.
    EXPECT_EQ(text.count(QStringLiteral("[")), 2) << text.toStdString();
    // This count is case-sensitive, so it also shows that the key keeps the spelling it was first
    // written with.
    EXPECT_EQ(text.count(QStringLiteral("StockDBName=")), 1) << text.toStdString();
    // The new key joins its own section, ahead of the one that follows, and is not put at the end
    // of the file.
    EXPECT_LT(text.indexOf(QStringLiteral("LoginUserName")), text.indexOf(QStringLiteral("[QvStock]")));
}

TEST(IniFile, LongChineseValueRoundTripsWhole)
{
    QTemporaryDir dir;
    settings::IniFile ini(dir.filePath(QStringLiteral("setupInfo.ini")));
    QString path = QStringLiteral("/home/仓库/");
    // Starts at 9 characters and grows by 5 to 304, then the suffix makes 307, so a value cut at
    // 255 characters would be noticed.
    while (path.size() < 300)
        path += QStringLiteral("账套文件夹");
    path += QStringLiteral(".qv");
    ASSERT_TRUE(ini.write(QStringLiteral("Kodumo"), QStringLiteral("StockDBName"), path));
    EXPECT_EQ(ini.read(QStringLiteral("Kodumo"), QStringLiteral("StockDBName")), path);
}

// What follows the spaces after "=" is the value as written: a file name may end in a space.
TEST(IniFile, ValuesKeepTheirTrailingSpaces)
{
    QTemporaryDir dir;
    settings::IniFile ini(dir.filePath(QStringLiteral("setupInfo.ini")));
    const QString name = QStringLiteral("/home/仓库/账套 .qv ");
    ASSERT_TRUE(ini.write(QStringLiteral("Kodumo"), QStringLiteral("StockDBName"), name));
    EXPECT_EQ(ini.read(QStringLiteral("Kodumo"), QStringLiteral("StockDBName")), name);
    QFile file(ini.path());
    // Rewrites the file behind the object's back; the reads below must see the new content, so
    // values may not be served from an earlier read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Blanks and tabs around "=" are skipped, but the two spaces after "a.qv" belong to the value.
    // The carriage return ends the line and is not part of it.
    file.write("[Kodumo]\r\nStockDBName =  a.qv  \r\nLoginUserName\t=\tWang\r\n");
    file.close();
    EXPECT_EQ(ini.read(QStringLiteral("Kodumo"), QStringLiteral("StockDBName")), QStringLiteral("a.qv  "));
    EXPECT_EQ(ini.read(QStringLiteral("Kodumo"), QStringLiteral("LoginUserName")), QStringLiteral("Wang"));
}

TEST(IniFile, EmptyValueIsPresentButEmpty)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("setupInfo.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Kodumo]\r\nIsNoticeAA=\r\n");
    file.close();
    settings::IniFile ini(file.fileName());
    const QString v = ini.read(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"));
    // The key exists with nothing after "=", so the result must be empty without being null; a
    // caller can tell it from a missing key.
    EXPECT_FALSE(v.isNull());
    EXPECT_TRUE(v.isEmpty());
}

TEST(SettingsStore, ValuesLiveUnderTheUsersConfigurationFolder)
{
    settings::SettingsStore::saveSetting(QStringLiteral("frmMainBill1"), QStringLiteral("frmMainBill1"),
                                         QStringLiteral("CopyHeader"), QStringLiteral("0"));
    // The section and key are asked for in another case than they were saved in. The stored "0"
    // must win over the default "1".
    EXPECT_EQ(settings::SettingsStore::getSetting(QStringLiteral("frmMainBill1"), QStringLiteral("FRMMAINBILL1"),
                                                  QStringLiteral("copyheader"), QStringLiteral("1")),
              QStringLiteral("0"));
    // Nothing was saved under this section, so the caller's default comes back.
    EXPECT_EQ(settings::SettingsStore::getSetting(QStringLiteral("frmMainBill1"), QStringLiteral("x"),
                                                  QStringLiteral("y"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    // The folder follows XDG_CONFIG_HOME, so a test run can point the settings at a directory of
    // its own.
    EXPECT_TRUE(settings::SettingsStore::folder().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

} // namespace
