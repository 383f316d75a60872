// Every question the program asks is answered by its buttons' letters as well as by Tab and
// Space: Y for 是, N for 否, C for 取消, O for 确定, alone or with Alt.
#include "platform/ui/prompts/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QMessageBox* openBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

struct Asked {
    ui::Answer answer = ui::Answer::Ok;
    QStringList buttons;   // the captions, as the box showed them
};

// Asks with `buttons` and, once the box shows and a person would have read it, presses `key`.
Asked ask(ui::Buttons buttons, QKeyCombination key)
{
    Asked asked;
    ui::QtPrompts prompts;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return openBox() != nullptr; }, 5000))
            return;
        for (QAbstractButton* button : openBox()->buttons())
            asked.buttons << button->text();
        QTest::qWait(200);   // past the guard against a scanner's keys
        QTest::keyClick(openBox()->focusWidget() ? openBox()->focusWidget() : openBox(), key.key(),
                        key.keyboardModifiers());
        // A letter no button has leaves the box up: it is closed, to tell that case apart.
        (void)QTest::qWaitFor([] { return openBox() == nullptr; }, 1000);
        if (QMessageBox* box = openBox())
            box->done(-1);
    });
    asked.answer = prompts.message(QStringLiteral("超出信用额度，是否继续保存？"), QStringLiteral("销售出库单"), ui::Icon::Question,
                                   buttons);
    return asked;
}

TEST(QuestionLettersTest, EachAnswerHasItsLetter)
{
    const struct {
        const char* what;
        ui::Buttons buttons;
        QKeyCombination key;
        ui::Answer answer;
    } cases[] = {
        {"Y answers 是 where 否 is the default", ui::Buttons::YesNoDefaultNo, QKeyCombination(Qt::Key_Y), ui::Answer::Yes},
        {"Enter answers the default 否", ui::Buttons::YesNoDefaultNo, QKeyCombination(Qt::Key_Return), ui::Answer::No},
        {"N answers 否", ui::Buttons::YesNo, QKeyCombination(Qt::Key_N), ui::Answer::No},
        {"Alt+Y answers 是", ui::Buttons::YesNo, QKeyCombination(Qt::AltModifier, Qt::Key_Y), ui::Answer::Yes},
        {"C answers 取消", ui::Buttons::YesNoCancel, QKeyCombination(Qt::Key_C), ui::Answer::Cancel},
        {"N answers 否 beside 取消", ui::Buttons::YesNoCancel, QKeyCombination(Qt::Key_N), ui::Answer::No},
        {"O answers 确定", ui::Buttons::OkCancel, QKeyCombination(Qt::Key_O), ui::Answer::Ok},
    };
    for (const auto& c : cases) {
        const Asked asked = ask(c.buttons, c.key);
        EXPECT_EQ(asked.answer, c.answer) << c.what;
        for (const QString& caption : asked.buttons)
            EXPECT_TRUE(caption.contains(QLatin1String("(&"))) << c.what << ": " << caption.toStdString();
    }
}

TEST(QuestionLettersTest, AnAnswerReadsInChineseWithItsLetter)
{
    Asked asked = ask(ui::Buttons::YesNoCancel, QKeyCombination(Qt::Key_Escape));
    asked.buttons.sort();
    QStringList expected{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消(&C)")};
    expected.sort();
    EXPECT_EQ(asked.buttons, expected);
    EXPECT_EQ(asked.answer, ui::Answer::Cancel);
}

} // namespace
