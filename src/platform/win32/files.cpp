#include "platform/files.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <tuple>

#include "platform/fault_step.h"
#include "platform/win32/handle.h"
#include "platform/win32/last_error_status.h"
#include "platform/win32/path_root.h"
#include "platform/win32/wide.h"

namespace platform {

const char kPathDelimiter = '\\';

namespace {

Status Fail(const std::string& what, const std::string& path) {
  return StatusFromLastError(GetLastError(), what + " '" + path + "'");
}

// Switches the critical-error dialog off for the life of the object.
class NoCriticalErrorDialog {
 public:
  NoCriticalErrorDialog() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~NoCriticalErrorDialog() { SetErrorMode(previous_); }
  NoCriticalErrorDialog(const NoCriticalErrorDialog&) = delete;
  NoCriticalErrorDialog& operator=(const NoCriticalErrorDialog&) = delete;

 private:
  UINT previous_;
};

DateTime ToLocal(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return {};
  return DateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

using FileId = std::tuple<DWORD, DWORD, DWORD>;

// The identity of an existing file, following links: its volume serial
// number and file index. Nothing when it cannot be looked at, with the
// reason in GetLastError().
std::optional<FileId> FileIdentity(const std::wstring& path) {
  // Attribute access alone, which no sharing mode of another opener refuses.
  Handle file(StepFails("open")
                  ? INVALID_HANDLE_VALUE
                  : CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (StepFails("stat") || !GetFileInformationByHandle(file.get(), &info)) {
    DWORD error = GetLastError();
    file.Close().IgnoreError("the failed look is what is reported");
    SetLastError(error);
    return std::nullopt;
  }
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Writes a file's buffers to disk before it replaces another.
Status FlushFile(const std::wstring& path, const std::string& target) {
  // A read-only copy cannot be opened for writing: the flag goes off for the
  // flush and comes back before the file is renamed into place.
  DWORD attributes =
      StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    if (StepFails("attributes") ||
        !SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
      return Fail("copy to", target);
    }
    Status flushed = FlushFile(path, target);
    if ((StepFails("attributes") || !SetFileAttributesW(path.c_str(), attributes)) &&
        flushed.ok()) {
      return Fail("copy to", target);
    }
    return flushed;
  }
  Handle file(StepFails("open") ? INVALID_HANDLE_VALUE
                                : CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
              target);
  if (!file.valid() || StepFails("flush") || !FlushFileBuffers(file.get())) {
    return Fail("copy to", target);
  }
  if (StepFails("close")) return Fail("copy to", target);
  return file.Close();
}

}  // namespace

bool FileExists(const std::string& path) {
  return !StepFails("attributes") &&
         GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  if (StepFails("rename") || !MoveFileW(Widen(from).c_str(), Widen(to).c_str())) {
    return Fail("rename", from);
  }
  return Status();
}

Status LinkNoReplace(const std::string& from, const std::string& to) {
  if (!StepFails("link") && CreateHardLinkW(Widen(to).c_str(), Widen(from).c_str(), nullptr)) {
    return Status();
  }
  // File systems without hard links (FAT, some network shares) get a copy.
  DWORD error = GetLastError();
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
      error == ERROR_TOO_MANY_LINKS || error == ERROR_NOT_SAME_DEVICE) {
    if (StepFails("copy") || !CopyFileW(Widen(from).c_str(), Widen(to).c_str(), TRUE)) {
      return Fail("copy", from);
    }
    return Status();
  }
  SetLastError(error);
  return Fail("link", from);
}

Status CopyWholeFile(const std::string& from, const std::string& to, bool overwrite) {
  const std::wstring wide_from = Widen(from), wide_to = Widen(to);
  // The checks below need the target's attributes and identity; only a
  // target that is not there goes without them.
  DWORD attributes =
      StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide_to.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return StatusFromLastError(error, "copy to '" + to + "'");
    }
  } else {
    // CopyFileW refuses another name of the source as a sharing violation,
    // which would read as a busy file that waiting frees; it is refused here
    // for good, as on POSIX.
    std::optional<FileId> target = FileIdentity(wide_to);
    if (!target) return Fail("copy to", to);
    std::optional<FileId> source = FileIdentity(wide_from);
    if (!source) return Fail("open", from);
    if (*target == *source) {
      return StatusFromLastError(ERROR_INVALID_PARAMETER, "copy onto the same file '" + to + "'");
    }
    // Windows refuses a read-only or hidden target; Wine running as root
    // does not, so the rule is checked here as well.
    if (overwrite && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))) {
      return StatusFromLastError(ERROR_ACCESS_DENIED, "copy to '" + to + "'");
    }
    if (!overwrite) return StatusFromLastError(ERROR_FILE_EXISTS, "copy to '" + to + "'");
  }
  // The copy goes beside the target and replaces it in one step, so a failed
  // copy never leaves the target half written or missing.
  static std::atomic<unsigned> counter{0};
  const std::wstring temp = wide_to + L"." + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(counter.fetch_add(1)) + L".tmp";
  if (StepFails("copy") || !CopyFileW(wide_from.c_str(), temp.c_str(), TRUE)) {
    return Fail("copy to", to);
  }
  Status flushed = FlushFile(temp, to);
  if (flushed.ok()) {
    DWORD flags = MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!StepFails("rename") && MoveFileExW(temp.c_str(), wide_to.c_str(), flags)) return Status();
    flushed = Fail("copy to", to);
  }
  if (!StepFails("remove")) DeleteFileW(temp.c_str());
  return flushed;
}

Status ReadAttributes(const std::string& path, uint32_t* attributes) {
  DWORD bits =
      StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return Fail("attributes", path);
  *attributes = bits;
  return Status();
}

Status SetReadOnly(const std::string& path) {
  std::wstring wide = Widen(path);
  DWORD bits = StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return Fail("attributes", path);
  if (StepFails("attributes") ||
      !SetFileAttributesW(wide.c_str(), bits | FILE_ATTRIBUTE_READONLY)) {
    return Fail("attributes", path);
  }
  return Status();
}

Status ClearReadOnly(const std::string& path) {
  std::wstring wide = Widen(path);
  DWORD bits = StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return Fail("attributes", path);
  if (StepFails("attributes") ||
      !SetFileAttributesW(wide.c_str(), bits & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
    return Fail("attributes", path);
  }
  return Status();
}

Status SetArchiveOnly(const std::string& path) {
  if (StepFails("attributes") || !SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_ARCHIVE)) {
    return Fail("attributes", path);
  }
  return Status();
}

Status RemoveFile(const std::string& path) {
  if (StepFails("remove") || !DeleteFileW(Widen(path).c_str())) return Fail("delete", path);
  return Status();
}

Status CreateFolders(const std::string& path) {
  std::wstring wide = Widen(path);
  // Most calls find the folder made already: one look instead of a
  // CreateDirectoryW for every level.
  DWORD found =
      StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY)) return Status();
  // The root exists by itself; its prefixes ("\\?", "\\server") are no
  // folders at all.
  const size_t root = PathRootLength(wide);
  const bool verbatim = wide.starts_with(L"\\\\?\\");
  for (size_t i = root + 1; i <= wide.size(); ++i) {
    if (i < wide.size() && wide[i] != L'\\' && (verbatim || wide[i] != L'/')) continue;
    std::wstring partial = wide.substr(0, i);
    if (partial.back() == L'\\' || partial.back() == L'/') continue;  // a doubled delimiter
    if (StepFails("mkdir") || !CreateDirectoryW(partial.c_str(), nullptr)) {
      DWORD error = GetLastError();
      if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
        return StatusFromLastError(error, "mkdir '" + path + "'");
      }
    }
  }
  DWORD bits = StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return Fail("mkdir", path);
  if (!(bits & FILE_ATTRIBUTE_DIRECTORY)) {
    return StatusFromLastError(ERROR_DIRECTORY, "mkdir '" + path + "'");
  }
  return Status();
}

int64_t FindFileSize(const std::string& path) {
  NoCriticalErrorDialog quiet;
  WIN32_FIND_DATAW data;
  HANDLE find =
      StepFails("find") ? INVALID_HANDLE_VALUE : FindFirstFileW(Widen(path).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<DateTime> LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (StepFails("attributes") ||
      !GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  return ToLocal(data.ftLastWriteTime);
}

}  // namespace platform
