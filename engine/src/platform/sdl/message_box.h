// Message boxes with no owner window: the assertion box and the crash box.
#pragma once

namespace QX::Platform {

enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxIcon { None, Error };
enum class MessageBoxAnswer { Ok, Cancel };

// Shows a modal box and waits for the answer. The box is a real one only on the main thread with a
// display and without QX_NO_DIALOGS=1; otherwise the title and text go to standard error and the
// answer is OK. QX_MSGBOX_ANSWER=ok|cancel scripts the answer (the text still goes to standard error).
// Without a real box nothing is allocated, so a crash report may call it.
MessageBoxAnswer showMessageBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon);

// The OK/Cancel error box of a crash. A real box is drawn by a child process, away from the broken
// one's state; the child (and anything it starts) ends when this process ends. Otherwise as above.
MessageBoxAnswer showCrashMessageBox(const char* title, const char* text);

// The child's part: `painter` shows the box in a child process of its own process group, which ends
// with everything it started when this process ends; Cancel from it is Cancel here (tests paint).
using BoxPainter = MessageBoxAnswer (*)(const char* title, const char* text);
MessageBoxAnswer showBoxInChild(const char* title, const char* text, BoxPainter painter);

}  // namespace QX::Platform
