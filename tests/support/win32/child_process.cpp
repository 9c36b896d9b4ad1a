// Child runs of the test program, Windows half: CreateProcessW and
// WaitForSingleObject.
#include "child_process.h"

#include <windows.h>

#include "temp_dir.h"

namespace testing_support {

void ChildProcess::Start(const std::string& exe) {
  std::wstring program = FsPath(exe).wstring();
  std::wstring command_line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = reinterpret_cast<long long>(info.hProcess);
  }
}

bool ChildProcess::Reap(bool block) {
  if (process_ == -1) return true;
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  if (WaitForSingleObject(process, block ? INFINITE : 0) == WAIT_TIMEOUT) return false;
  DWORD code = 0;
  if (GetExitCodeProcess(process, &code)) exit_code_ = static_cast<int>(code);
  CloseHandle(process);
  process_ = -1;
  return true;
}

}  // namespace testing_support
