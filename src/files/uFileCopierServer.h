#pragma once

#include <string>

// Copies or moves one file over another and keeps the text of its last
// failure. Failures are reported by the Boolean result and LastError(), and,
// with RaiseExceptionOnFail() set, also raised as an Exception.
class TFileCopierServer {
 public:
  TFileCopierServer() = default;
  virtual ~TFileCopierServer() = default;

  // Copies (or, with `Move`, moves) FromName to ToName. A failed copy is
  // handed to AskCopyProblem(), or retried once after clearing a read-only
  // target. `PermiteCancelar` only travels to the hook.
  bool CopyFile(const std::string& FromName, const std::string& ToName, bool Move,
                bool PermiteCancelar);

  // Replaces the existing aToFile with aFromFile, keeping the old copy under
  // the same name with the extension ".BAK".
  bool AutoCopyFile(const std::string& aFromFile, const std::string& aToFile, bool Move);

  bool Overwrite() const { return FOverwrite; }
  void SetOverwrite(bool value) { FOverwrite = value; }
  const std::string& LastError() const { return FLastError; }
  bool RaiseExceptionOnFail() const { return FRaiseExceptionOnFail; }
  void SetRaiseExceptionOnFail(bool value) { FRaiseExceptionOnFail = value; }
  const std::string& BAKAutoCopyFile() const { return FBAKAutoCopyFile; }
  void SetBAKAutoCopyFile(const std::string& value) { FBAKAutoCopyFile = value; }
  bool OverwriteReadOnly() const { return FOverwriteReadOnly; }
  void SetOverwriteReadOnly(bool value) { FOverwriteReadOnly = value; }
  bool AskOnProblems() const { return FAskOnProblems; }
  void SetAskOnProblems(bool value) { FAskOnProblems = value; }

 protected:
  // Decides what follows a failed copy: leaving `stop` false tries again,
  // setting `cancel` keeps CopyFile() from raising. By default it stops.
  virtual void AskCopyProblem(const std::string& FromName, const std::string& ToName,
                              bool PermiteCancelar, bool& stop, bool& cancel);
  // One try of CopyFile() to copy FromName over ToName (overwriting as
  // Overwrite() says); true when the copy arrived.
  virtual bool CopyOnce(const std::string& FromName, const std::string& ToName);

  bool FOverwriteReadOnly = false;
  bool FAskOnProblems = true;

 private:
  bool FOverwrite = true;
  std::string FLastError;
  bool FRaiseExceptionOnFail = true;
  std::string FBAKAutoCopyFile;
};
