/*
 * Finds the visible top-level windows of the current process and minimizes, restores or brings
 * them forward, and sets the z-order of one window given as a number.
 */
#include "platform/windows_ui.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

// Runs once for each top-level window. found carries the vector's address, and returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// Windows come back in EnumWindows order; the vector is empty when the process shows no window.
std::vector<HWND> OwnWindows() {
  std::vector<HWND> found;
  EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Turns the number back into the handle it holds.
HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

}  // namespace

void BringApplicationToFront() {
  std::vector<HWND> windows = OwnWindows();
  // Picks the first window in enumeration order and does nothing when there is none.
  if (!windows.empty()) SetForegroundWindow(windows.front());
}

void MinimizeApplication() {
  for (HWND window : OwnWindows()) ShowWindow(window, SW_MINIMIZE);
}

void RestoreApplication() {
  for (HWND window : OwnWindows()) {
    // Only minimized windows are restored, so a maximized window stays maximized.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  }
}

void RaiseWindow(WindowHandle window) {
  HWND hwnd = ToHwnd(window);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  SetForegroundWindow(hwnd);
}

bool WindowStaysOnTop(WindowHandle window) {
  return (GetWindowLongW(ToHwnd(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void SetWindowStaysOnTop(WindowHandle window, bool on_top) {
  // SWP_NOACTIVATE changes the topmost state without activating the window.
  SetWindowPos(ToHwnd(window), on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace platform
