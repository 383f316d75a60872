// The file dialogs' filters as the operator reads them: each pattern once, in the parentheses
// the dialog takes its patterns from.
#include "platform/ui/prompts/QtPrompts.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilterTest, EachPatternShowsOnce)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Pelvan新建账套 (*.qv)|*.qv", "Pelvan新建账套 (*.qv)"},
        {"Pelvan新建账套|*.qv", "Pelvan新建账套 (*.qv)"},
        {"(数据库)*.qvb *.qv|*.qvb;*.qv", "(数据库) (*.qvb *.qv)"},
        {"(账套结转)*.qvb|*.qvb", "(账套结转) (*.qvb)"},
        {"Excel 文件|*.xlsx|所有文件|*.*", "Excel 文件 (*.xlsx);;所有文件 (*.*)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::QtPrompts::qtFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;
}

} // namespace
