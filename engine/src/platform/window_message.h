// The messages the main window's procedure handles, made by the platform from its window events.
#pragma once

namespace QX::Platform {

enum class MessageKind {
    Destroy,         // the window is being closed
    Size,            // a new client size (zero while minimised)
    Activate,        // the window gains (value != 0) or loses (0) activation
    ActivateApp,     // the application gains (value != 0) or loses (0) activation
    NcActivate,      // the frame and caption gain (value != 0) or lose (0) activation
    Paint,           // the client area must be drawn again
    SysCommand,      // a command of the window's system menu
    PowerBroadcast,  // a power query
};

enum class SizeKind { Restored, Minimized, Maximized };

enum class SysCommand { KeyMenu, ScreenSave, Minimize, Restore, Other };

// Power queries: the one the window code answers.
inline constexpr int kPowerQuerySuspend = 0;
// The answer that refuses a suspend query.
inline constexpr long kBroadcastQueryDeny = 0x424D5144;
// The key code that comes with the key-menu command of Alt+Enter.
inline constexpr int kKeyMenuEnter = 13;

struct WindowMessage {
    MessageKind kind = MessageKind::Paint;
    int value = 0;  // activation state, power query, or the key of KeyMenu
    int width = 0;  // Size: drawable pixels
    int height = 0;
    SizeKind sizeKind = SizeKind::Restored;  // Size
    SysCommand command = SysCommand::Other;  // SysCommand
    int flags = 0;                           // PowerBroadcast: bit 0 = user interaction allowed
};

}  // namespace QX::Platform
