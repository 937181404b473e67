// Message boxes without a display: scripted answers, the headless answer and the text on standard error.
#include "platform/sdl/message_box.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using QX::Platform::MessageBoxAnswer;
using QX::Platform::MessageBoxButtons;
using QX::Platform::MessageBoxIcon;

TEST(MessageBoxTest, AnswersComeFromTheScriptOrAreOk) {
    struct Case {
        const char* script;
        MessageBoxButtons buttons;
        MessageBoxAnswer expected;
    };
    const Case cases[] = {
        {"cancel", MessageBoxButtons::OkCancel, MessageBoxAnswer::Cancel},
        {"Cancel", MessageBoxButtons::OkCancel, MessageBoxAnswer::Cancel},
        {"ok", MessageBoxButtons::OkCancel, MessageBoxAnswer::Ok},
        {"cancel", MessageBoxButtons::Ok, MessageBoxAnswer::Ok},       // a box with OK only has no Cancel
        {nullptr, MessageBoxButtons::OkCancel, MessageBoxAnswer::Ok},  // no dialogs: OK
    };
    QXTest::ScopedEnv noDialogs("QX_NO_DIALOGS", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "(none)");
        QXTest::ScopedEnv script("QX_MSGBOX_ANSWER", c.script);
        testing::internal::CaptureStderr();
        const MessageBoxAnswer answer =
            QX::Platform::showMessageBox("A title", "first line\nsecond line", c.buttons, MessageBoxIcon::Error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "A title\nfirst line\nsecond line\n");
        EXPECT_EQ(answer, c.expected);
    }
}

// SDL wants boxes without a parent on the main thread only: elsewhere the box never shows, even with
// dialogs allowed and a display present.
TEST(MessageBoxTest, OffTheMainThreadTheTextGoesToStandardError) {
    QXTest::ScopedEnv dialogs("QX_NO_DIALOGS", nullptr);
    QXTest::ScopedEnv script("QX_MSGBOX_ANSWER", nullptr);
    MessageBoxAnswer answer = MessageBoxAnswer::Cancel;
    testing::internal::CaptureStderr();
    std::thread([&] {
        answer =
            QX::Platform::showMessageBox("Dump", "from a thread", MessageBoxButtons::OkCancel, MessageBoxIcon::Error);
    }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dump\nfrom a thread\n");
    EXPECT_EQ(answer, MessageBoxAnswer::Ok);
}

}  // namespace
