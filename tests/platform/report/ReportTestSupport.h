#pragma once

#include "platform/report/Report.h"
#include "platform/ui/prompts/ScriptedPrompts.h"
#include "tests/support/PdfPages.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace rktest {

// Installs scripted prompts for one test and fails it on any prompt nobody answered.
class PromptedTest : public ::testing::Test {
protected:
    void SetUp() override { ui::installPrompts(&prompts); }
    void TearDown() override
    {
        ui::installPrompts(nullptr);
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.pending(), 0);
    }
    ui::ScriptedPrompts prompts;
};

// A grid template over text fields a, b and numeric field n, with the given bands.
rk::Template gridTemplate(int rows = 0);

// Appends and posts one record per row; cells are given in field order.
void post(rk::Report& report, const QList<QVariantList>& rows);

// Every text of every page, page by page.
QList<QStringList> allPageTexts(const rk::Report& report);

using testing_support::pdfPageToPng;

} // namespace rktest
