/*
 * Drives a four-page wizard by button clicks and direct calls and checks which page it lands on.
 * The fixture connects a handler to navigating that records each proposed move in steps, then
 * rewrites the target or refuses the move as redirect and refuse tell it. Tests set those two
 * fields before they navigate. The last test runs the wizard as a dialog through scripted prompts,
 * so its buttons close it without a user.
 */
#include "platform/ui/widgets/WizardFrame.h"

#include "platform/ui/prompts/ScriptedPrompts.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ui::WizardFrame;
using Direction = WizardFrame::Direction;

struct Step {
    Direction direction;
    int leaving;
    int proposed;
    bool operator==(const Step&) const = default;
};

class WizardFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(wizard.addPage(new QLabel(QStringLiteral("第%1页").arg(i))), i);
        QObject::connect(&wizard, &WizardFrame::navigating, &wizard,
                         [this](Direction d, int leaving, int* target, bool* cancel) {
                             // Recorded before the target is overwritten, so steps holds the page
                             // the wizard proposed, not the one it was redirected to.
                             steps << Step{d, leaving, *target};
                             if (redirect)
                                 *target = redirect;
                             *cancel = refuse;
                         });
    }

    WizardFrame wizard;
    QList<Step> steps;
    // 0 leaves the proposed target alone; pages are numbered from 1, so it cannot be mistaken for
    // a page.
    int redirect = 0;
    bool refuse = false;
};

TEST_F(WizardFrameTest, theHandlerRunsOnBackAsWellAsNext)
{
    EXPECT_EQ(wizard.currentPage(), 1);
    QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
    QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
    QTest::mouseClick(wizard.backButton(), Qt::LeftButton);
    EXPECT_EQ(steps, (QList<Step>{{Direction::Next, 1, 2}, {Direction::Next, 2, 3}, {Direction::Back, 3, 2}}));
    EXPECT_EQ(wizard.currentPage(), 2);
}

TEST_F(WizardFrameTest, theHandlerMayRedirectOrStay)
{
    redirect = 4;
    EXPECT_TRUE(wizard.next());
    EXPECT_EQ(wizard.currentPage(), 4);
    // From page 4 the plain step back would be 3; landing on 1 shows that a redirect counts in
    // both directions.
    redirect = 1;
    EXPECT_TRUE(wizard.back());
    EXPECT_EQ(wizard.currentPage(), 1);
    redirect = 0;
    refuse = true;
    EXPECT_FALSE(wizard.next());
    EXPECT_EQ(wizard.currentPage(), 1);
    refuse = false;
    // The handler does not refuse here, so the false comes from the target alone.
    redirect = 9;   // no such page
    EXPECT_FALSE(wizard.next());
    EXPECT_EQ(wizard.currentPage(), 1);
}

TEST_F(WizardFrameTest, buttonsFollowThePage)
{
    EXPECT_FALSE(wizard.backButton()->isEnabled());
    EXPECT_TRUE(wizard.nextButton()->isEnabled());
    wizard.showPage(4);
    EXPECT_TRUE(steps.isEmpty());   // showing a page directly asks nobody
    EXPECT_TRUE(wizard.backButton()->isEnabled());
    EXPECT_FALSE(wizard.nextButton()->isEnabled());
    EXPECT_EQ(wizard.backButton()->text(), QStringLiteral("上一步"));
    EXPECT_EQ(wizard.nextButton()->text(), QStringLiteral("下一步"));
    EXPECT_EQ(wizard.cancelButton()->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(wizard.finishButton()->text(), QStringLiteral("关闭"));
    wizard.setButtonTexts(QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("x"), QStringLiteral("ok"));
    EXPECT_EQ(wizard.finishButton()->text(), QStringLiteral("ok"));
}

TEST_F(WizardFrameTest, cancelAndFinishCloseThroughThePromptService)
{
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    wizard.setObjectName(QStringLiteral("frmWizard"));
    for (auto [button, expected] : {std::pair{wizard.cancelButton(), int(QDialog::Rejected)},
                                    std::pair{wizard.finishButton(), int(QDialog::Accepted)}}) {
        // The click happens while exec has the dialog in hand, and result() is read after it; each
        // pass registers the handler again for its own button.
        prompts.onDialog(QStringLiteral("frmWizard"), [button](QDialog& dialog) {
            QTest::mouseClick(button, Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(ui::prompts().exec(wizard), expected);
    }
    EXPECT_TRUE(prompts.unexpected().isEmpty());
    // prompts is a local of this test, so its pointer must be taken out before it goes out of
    // scope.
    ui::installPrompts(nullptr);
}

} // namespace
