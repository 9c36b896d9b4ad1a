#pragma once

#include <cstdint>

namespace platform {

// A window of the desktop, as a number (0: none).
using WindowHandle = uintptr_t;

// The application's own windows are the visible top-level windows of the
// process. Windows: found with EnumWindows and GetWindowThreadProcessId.
// POSIX: there is no window system; these calls do nothing.

// Brings the application's first window to the foreground.
// Windows: SetForegroundWindow.
void BringApplicationToFront();
// Windows: ShowWindow(SW_MINIMIZE) on each of the application's windows.
void MinimizeApplication();
// Windows: ShowWindow(SW_RESTORE) on each minimized one.
void RestoreApplication();

// Raises a window: top of the window order without moving or resizing it,
// active window, keyboard focus, foreground window; results are not
// examined. Windows: SetWindowPos(HWND_TOP, SWP_NOMOVE | SWP_NOSIZE),
// SetActiveWindow, SetFocus, SetForegroundWindow.
void RaiseWindow(WindowHandle window);

// Whether a window stays on top of the others, and setting it. Windows:
// WS_EX_TOPMOST of GetWindowLongW(GWL_EXSTYLE); SetWindowPos with
// HWND_TOPMOST / HWND_NOTOPMOST. POSIX: false; nothing.
bool WindowStaysOnTop(WindowHandle window);
void SetWindowStaysOnTop(WindowHandle window, bool on_top);

}  // namespace platform
