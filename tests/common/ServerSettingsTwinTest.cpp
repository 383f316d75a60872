// What an operator keeps of the lists and reports on a server set: the lists' column widths and
// the reports' print templates, written by a clerk's program once logged in, on a clerks' role
// that may only read them, through the set's functions; the same work in a file twin with the
// program's SQL leaves the same rows.
#include "common/PrintTemplateStore.h"
#include "common/listwindow/GridWidths.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/ClerkTwinFixture.h"

namespace {

const QStringList kWidths{QStringLiteral("t_gs_tableinfo")};
const QStringList kTemplates{QStringLiteral("tblreportprint")};
constexpr int kW02 = 52;   // the designer's right, by the template's id

class ServerSettingsTwinTest : public testing_support::ClerkTwinFixture {
protected:
    ServerSettingsTwinTest() : ClerkTwinFixture(kWidths + kTemplates) {}

    // The widths of list `key` and kind `type` in one set, in the columns' order.
    static QList<int> widthsIn(db::Connection& c, const QString& key, int type)
    {
        QList<int> widths;
        for (const QVariantList& row : c.query(QStringLiteral("SELECT fwidth FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = ? "
                                                              "ORDER BY fsequence"),
                                               {key, type})
                                           .rows())
            widths << row.value(0).toInt();
        return widths;
    }
};

// A list's presets recorded, the operator's widths kept, then kept again with a column fewer;
// another list's widths beside them. Each kind of a list keeps its own rows: the goods' list ends
// with its three presets and the operator's two widths, 6 rows with the bills' list's one.
TEST_F(ServerSettingsTwinTest, ListWidthsKeepEachKindApartAsInTheFile)
{
    clerk->logInWith({});
    const QString goods = QStringLiteral("frmGoodsList");
    const QString bills = QStringLiteral("frmBillList");
    const struct {
        const char* what;
        QString key;
        int type;
        QList<int> twips;
    } steps[] = {
        {"the goods' presets", goods, 0, {1500, 1650, 1800}},
        {"the goods' widths", goods, 1, {900, 0, 2250}},
        {"the goods' widths, a column fewer", goods, 1, {750, 600}},
        {"the bills' widths", bills, 1, {3000}},
    };
    for (const auto& step : steps) {
        ui::FlexGrid grid;
        grid.setColumnCount(int(step.twips.size()));
        for (int col = 0; col < step.twips.size(); ++col)
            grid.setColumnWidthTwips(col, step.twips.at(col));
        for (db::Connection* c : {asClerk.get(), file.get()})
            gridwidths::store(*c, step.key, grid, step.type);
        const QStringList differ = differences(kWidths);
        EXPECT_TRUE(differ.isEmpty()) << step.what << ": " << differ.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(widthsIn(*asClerk, goods, 0), (QList<int>{1500, 1650, 1800}));
    EXPECT_EQ(widthsIn(*asClerk, goods, 1), (QList<int>{750, 600}));
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM t_GS_tableInfo WHERE ftablename IN (?, ?)"), {goods, bills}).toInt(), 6);
}

// The designer's right writes a report's template: replacing the one a report of the set has
// keeps its names, a report without a row gets one with its names empty.
TEST_F(ServerSettingsTwinTest, ADesignersTemplatesAreKeptAsInTheFile)
{
    clerk->logInWith({kW02});
    const struct {
        const char* what;
        int report;
        QByteArray content;
    } steps[] = {
        {"入库汇总表's template", 110, QByteArrayLiteral("<grf>110</grf>")},
        {"a report without a row", 150, QByteArrayLiteral("<grf>150</grf>")},
        {"入库汇总表's again, with a NUL", 110, QByteArray("<grf>\0</grf>", 12)},
    };
    for (const auto& step : steps) {
        for (db::Connection* c : {asClerk.get(), file.get()})
            PrintTemplateStore::saveContent(*c, PrintTemplateStore::Table::Report, step.report, step.content);
        const QStringList differ = differences(kTemplates);
        EXPECT_TRUE(differ.isEmpty()) << step.what << ": " << differ.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(asClerk->query(QStringLiteral("SELECT fReportName, fFileName FROM tblReportPrint WHERE finterid IN (110, 150) "
                                            "ORDER BY finterid")).rows(),
              (QList<QVariantList>{{QStringLiteral("入库汇总表"), QStringLiteral("入库汇总表.grf")}, {QString(), QString()}}));
}

// Without the designer's right the program opens no designer, so the file keeps its templates;
// the server refuses the write the program would send, and keeps them too.
TEST_F(ServerSettingsTwinTest, AnOperatorWithoutTheDesignersRightChangesNoTemplate)
{
    clerk->logInWith({});
    for (int report : {110, 150}) {
        try {
            PrintTemplateStore::saveContent(*asClerk, PrintTemplateStore::Table::Report, report, QByteArrayLiteral("<grf/>"));
            ADD_FAILURE() << report << " was written without the right";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("没有这项工作的权限（W02）"))) << e.message().toStdString();
        }
    }
    const QStringList differ = differences(kTemplates);
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
}

} // namespace
