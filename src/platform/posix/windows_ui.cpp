#include "platform/windows_ui.h"

// No window system: there is nothing to raise, minimize or restore.

namespace platform {

void BringApplicationToFront() {}

void MinimizeApplication() {}

void RestoreApplication() {}

void RaiseWindow(WindowHandle) {}

bool WindowStaysOnTop(WindowHandle) { return false; }

void SetWindowStaysOnTop(WindowHandle, bool) {}

}  // namespace platform
