/*
 * Copies files and decides after each failure whether to retry. CopyFile calls CopyOnce repeatedly
 * until a copy arrives or a failure ends the loop. AutoCopyFile first renames the existing target
 * to a .BAK name and then copies with CopyFile. Both record failures in FLastError and raise them
 * when RaiseExceptionOnFail is set.
 */
#include "files/uFileCopierServer.h"

#include <cstdint>

#include "base/exception.h"
#include "platform/files.h"
#include "platform/path_name.h"

namespace {

bool IsReadOnly(const std::string& path) {
  uint32_t attributes = 0;
  // Attributes that cannot be read count as not read-only, so no clearing is tried.
  return platform::ReadAttributes(path, &attributes).ok() &&
         (attributes & platform::kAttrReadOnly) != 0;
}

}  // namespace

void TFileCopierServer::AskCopyProblem(const std::string&, const std::string&, bool, bool& stop,
                                       bool&) {
  stop = true;
}

bool TFileCopierServer::CopyOnce(const std::string& FromName, const std::string& ToName) {
  return platform::CopyWholeFile(FromName, ToName, FOverwrite).ok();
}

bool TFileCopierServer::CopyFile(const std::string& FromName, const std::string& ToName, bool Move,
                                 bool PermiteCancelar) {
  bool stop = false;
  bool cancel = false;
  // Read-only clearing is allowed only once, so a target that still fails afterwards stops the
  // loop instead of retrying forever.
  bool may_clear_read_only = true;
  bool result = false;
  while (!stop) {
    if (CopyOnce(FromName, ToName)) {
      stop = true;
      result = true;
      if (Move) {
        // The source's removal is best effort: a copy that arrived counts.
        platform::SetArchiveOnly(FromName).IgnoreError("a read-only source only stays");
        platform::RemoveFile(FromName).IgnoreError("a source that stays is no failed move");
      }
      continue;
    }
    // Reset on each failure, since a hook that leaves stop false leads to another failed attempt
    // passing through here.
    result = false;
    FLastError = "No se pudo copiar el archivo " + FromName + " a " + ToName;
    if (FAskOnProblems) {
      AskCopyProblem(FromName, ToName, PermiteCancelar, stop, cancel);
    } else if (FOverwriteReadOnly && may_clear_read_only && IsReadOnly(ToName)) {
      platform::ClearReadOnly(ToName).IgnoreError("the next attempt reports the target");
      stop = false;
      may_clear_read_only = false;
    } else {
      stop = true;
    }
  }
  // A cancel from the hook suppresses the exception, leaving only the false result.
  if (!result && FRaiseExceptionOnFail && !cancel) throw Exception(FLastError);
  return result;
}

bool TFileCopierServer::AutoCopyFile(const std::string& aFromFile, const std::string& aToFile,
                                     bool Move) {
  FBAKAutoCopyFile.clear();
  bool ok = true;
  bool result = false;
  if (!platform::FileExists(aFromFile)) {
    FLastError = "No existe el archivo " + aFromFile;
    ok = false;
  }
  // Both checks run, so when both files are missing the target's message is the one kept.
  if (!platform::FileExists(aToFile)) {
    FLastError = "No existe el archivo " + aToFile;
    ok = false;
  }
  if (ok) {
    std::string backup = platform::ChangeFileExt(aToFile, ".BAK");
    platform::Status removed = platform::RemoveFile(backup);
    // A backup that does not exist counts as removed.
    if (!removed.ok() && !removed.IsNotFound()) {
      FLastError = "No es posible eliminar el archivo " + backup;
    } else if (!platform::RenameNoReplace(aToFile, backup).ok()) {
      FLastError = "No es posible renombrar el archivo " + aToFile + " a " + backup;
    } else {
      result = CopyFile(aFromFile, aToFile, Move, true);
      // Recorded once the target has been renamed, even when the copy returned false, unless
      // CopyFile raised first.
      FBAKAutoCopyFile = backup;
    }
  }
  // A failure that CopyFile returned without raising, as after a cancel, is still raised here when
  // RaiseExceptionOnFail is set.
  if (!result && FRaiseExceptionOnFail) throw Exception(FLastError);
  return result;
}
