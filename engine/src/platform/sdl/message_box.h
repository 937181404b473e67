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

// The OK/Cancel error box of a crash. A real box is drawn by a process of its own (showBoxInOwnProcess),
// away from the broken one's state; it (and anything it starts) ends when this process ends. Otherwise
// as above.
MessageBoxAnswer showCrashMessageBox(const char* title, const char* text);

// Starts this program again by exec as the box's process, waits for it and returns its answer. Nothing
// of this process runs in the new one: a lock another thread held at the crash (the allocator's) cannot
// stop the box. The new process runs in a process group of its own, which ends with everything in it
// when this process ends. It calls only what a signal handler may call.
MessageBoxAnswer showBoxInOwnProcess(const char* title, const char* text);

// The argument that starts the program as the box's process, followed by the title and the text;
// such a program shows the box before its main runs and ends with 1 for Cancel, else 0.
inline constexpr char kCrashBoxArgument[] = "--qx-crash-box";

}  // namespace QX::Platform
