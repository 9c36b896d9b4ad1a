// Child processes, Windows half: CreateProcessW, TerminateProcess and
// WaitForSingleObject.
#include "child_process.h"

#include <windows.h>

#include <algorithm>

#include "temp_dir.h"

namespace testing_support {

namespace {

std::wstring Wide(const std::string& text) { return FsPath(text).wstring(); }

// One argument as the C runtime splits a command line: in quotes, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// The name of an environment entry; entries such as "=C:=C:\x" begin with
// the '=' that is part of their name.
std::wstring NameOf(const std::wstring& entry) { return entry.substr(0, entry.find(L'=', 1)); }

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The current environment with `changes` made, as a sorted block.
std::wstring EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::wstring> entries;
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
      std::wstring text = entry;
      bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
        return SameName(Wide(change.first), NameOf(text));
      });
      if (!changed) entries.push_back(text);
    }
    FreeEnvironmentStringsW(current);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(Wide(name) + L"=" + Wide(*value));
  }
  // Windows keeps the block sorted by name without regard to case.
  std::stable_sort(
      entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        std::wstring x = NameOf(a), y = NameOf(b);
        return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                    static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
      });
  std::wstring block;
  for (const std::wstring& entry : entries) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

void ChildProcess::Start(const Program& program) {
  std::wstring exe = Wide(program.exe);
  std::wstring command_line = Quoted(exe);
  for (const std::string& arg : program.args) command_line += L" " + Quoted(Wide(arg));
  std::wstring environment = EnvironmentBlock(program.env);
  std::wstring folder = Wide(program.folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                     CREATE_UNICODE_ENVIRONMENT, environment.data(),
                     folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = reinterpret_cast<long long>(info.hProcess);
  }
}

void ChildProcess::Terminate() {
  if (process_ != -1) TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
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
