// Every write the program sends through SetWrites (its own SQL on a file, the set's functions on
// a server) has a twin test: the same work on a file twin and a server set, compared row by row.
// A new call site fails here until its twin test is named below.
#include "tests/support/StockLevelPrinter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

struct Site {
    const char* file;
    int calls;          // how often the file calls SetWrites::of
    const char* twins;  // the test that compares its writes on both engines
};

const Site kTwinned[] = {
    {"app/users/UserAdmin.cpp", 1, "app/ServerPasswordTwinTest.cpp"},
    {"basedata/CustomerPriceList.cpp", 1, "basedata/ServerBasicDataTest.cpp"},
    {"basedata/ItemStore.cpp", 3, "basedata/ServerBasicDataTest.cpp"},
    {"basedata/PickList.cpp", 1, "basedata/ServerBasicDataTest.cpp"},
    {"basedata/SubTypeStore.cpp", 2, "basedata/ServerBasicDataTest.cpp"},
    {"billframe/store/BillActions.cpp", 1, "billframe/BillActionsTest.cpp"},
    {"billframe/store/BillSaver.cpp", 2, "billframe/StockInvariantTest.cpp"},
    {"common/PrintTemplateStore.cpp", 1, "common/ServerSettingsTwinTest.cpp"},
    {"common/listwindow/GridWidths.cpp", 1, "common/ServerSettingsTwinTest.cpp"},
    {"common/owed/CreditCheck.cpp", 1, "owed/OwedTwinTest.cpp"},
    {"common/owed/OwedOpenings.cpp", 1, "owed/OwedTwinTest.cpp"},
    {"common/owed/PaymentStore.cpp", 3, "owed/OwedTwinTest.cpp"},
    {"common/stockbooks/InitialStock.cpp", 1, "common/ServerInitialStockTest.cpp"},
    {"common/stockbooks/PeriodClose.cpp", 2, "common/ServerPeriodCloseTest.cpp"},
    {"modules/report/PrintMargins.cpp", 1, "modules/report/ServerPrintMarginsTest.cpp"},
    {"modules/selfreport/ReportKeyStore.cpp", 3, "modules/selfreport/ServerDefinitionsTest.cpp"},
    {"modules/selfreport/SelfReportStore.cpp", 3, "modules/selfreport/ServerDefinitionsTest.cpp"},
    {"modules/setup/BasicDataImport.cpp", 1, "modules/setup/ServerImportTest.cpp"},
    {"modules/setup/FindFields.cpp", 1, "modules/setup/ServerListSetupTest.cpp"},
    {"modules/setup/ResultColumns.cpp", 1, "modules/setup/ServerListSetupTest.cpp"},
};

// Each program file that calls SetWrites::of, with how often it does.
QMap<QString, int> callSites()
{
    const QDir root(QStringLiteral(PELVAN_SOURCE_DIR));
    QMap<QString, int> sites;
    for (const char* folder : {"app", "basedata", "billframe", "common", "modules", "platform", "schema"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const int calls = int(QString::fromUtf8(file.readAll()).count(QStringLiteral("SetWrites::of(")));
            const QString path = root.relativeFilePath(file.fileName());
            if (calls > 0 && path != QLatin1String("common/SetWrites.cpp"))
                sites.insert(path, calls);
        }
    }
    return sites;
}

TEST(SetWritesTwinsTest, EveryCallSiteHasATwinTest)
{
    QMap<QString, int> listed;
    for (const Site& site : kTwinned) {
        listed.insert(QString::fromLatin1(site.file), site.calls);
        EXPECT_TRUE(QFile::exists(QStringLiteral(PELVAN_SOURCE_DIR "/tests/") + QLatin1String(site.twins))) << site.twins;
    }
    const QMap<QString, int> found = callSites();
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        EXPECT_EQ(listed.value(it.key()), it.value()) << it.key().toStdString() << " writes through SetWrites without a twin test named here";
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        EXPECT_TRUE(found.contains(it.key())) << it.key().toStdString() << " no longer calls SetWrites: take it off the list";
}

// A failed comparison of stock levels shows the figures.
TEST(StockLevelPrinterTest, PrintsEachItemsQuantityAndAmount)
{
    const QMap<qint64, StockPosting::Level> levels{{24, {1.5, 3}}, {31, {-2, -0.25}}};
    EXPECT_EQ(testing::PrintToString(levels), "{24: 1.5 / 3, 31: -2 / -0.25}");
}

} // namespace
