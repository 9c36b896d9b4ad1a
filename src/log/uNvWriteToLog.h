#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/clock.h"

// The type of a log message. Each type selects one level bit (see
// TLogFile::LogTypeToLevel); the "off" members share the bit of their "in"
// partner.
enum TLogType : uint8_t {
  ltForced,
  ltError,
  ltFail,
  ltStart,
  ltDown,
  ltAudit,
  ltMsg,
  ltTCPIP,
  ltTech,
  ltTime,
  ltTermLogIn,
  ltAppIn,
  ltUserLogin,
  ltCoLogin,
  ltCoLogOff,
  ltUserLogOff,
  ltAppOff,
  ltTermLogOff,
  ltEventViewer
};

// A line identifier: the local time of day in millionths of a day, as
// decimal text ("0" to "999999"). Not the operating system's thread id.
std::string NewThreadID();
std::string NewThreadID(const platform::DateTime& aNow);

// "yyyy/mm/dd hh:mm:ss:zzz" with the given date and time separators in
// place of "/" and ":".
std::string FormatLogTimeStamp(const platform::DateTime& aNow, const std::string& aDateSeparator,
                               const std::string& aTimeSeparator);

// Settings shared by every writer, exchanged as Name=Value lines.
class TPropertyWriter {
 public:
  virtual ~TPropertyWriter() = default;

  bool OSCurrentUser() const { return FOSCurrentUser; }
  void SetOSCurrentUser(bool value) { FOSCurrentUser = value; }
  bool ShowProcessName() const { return FShowProcessName; }
  void SetShowProcessName(bool value) { FShowProcessName = value; }
  int32_t Level() const { return FLevel; }
  void SetLevel(int32_t value) { FLevel = value; }
  const std::string& ThreadID() const { return FThreadID; }
  void SetThreadID(const std::string& value) { FThreadID = value; }

  // Name=Value lines separated by CR LF.
  virtual std::string GetProps() const;
  // Reads the settings from Name=Value lines; for a repeated key the last
  // line applies; keys are matched without regard to case.
  virtual void SetProps(const std::string& aValue);

 protected:
  bool FOSCurrentUser = false;
  bool FShowProcessName = false;
  int32_t FLevel = 1;
  std::string FThreadID;
};

// The settings of a text file writer: where the file is, how big it may
// grow and how lines are indented.
class TPropertyTextWriter : public TPropertyWriter {
 public:
  TPropertyTextWriter();

  // The folder, ending with a path delimiter. Blank: the maker's Logs
  // folder (empty when it cannot be had), found when first asked for, since
  // most writers are given their folder before they write.
  const std::string& Path() const;
  void SetPath(const std::string& value);
  // In KB; 0 or less turns the rollover off.
  int32_t MaxSize() const { return FMaxSize; }
  void SetMaxSize(int32_t value) { FMaxSize = value; }
  // Blank: the executable's name with the extension ".log".
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);
  const std::string& Tabs() const { return FTabs; }
  void SetTabs(const std::string& value) { FTabs = value; }

  std::string GetProps() const override;
  void SetProps(const std::string& aValue) override;

 private:
  friend class TTextWriter;

  mutable std::string FPath;
  mutable bool FDefaultPath = true;
  int32_t FMaxSize = 1024;
  std::string FFileName;
  std::string FTabs = " ";
  int32_t FTabCount = -1;
};

// The base of writers.
class TWriterLog {
 public:
  virtual ~TWriterLog() = default;

  virtual bool Write(TLogType aLogType, const std::string& aMessage) = 0;
  // The same as an ltAudit line.
  bool Write(const std::string& aMessage) { return Write(ltAudit, aMessage); }

  const std::string& CurrentUserName() const { return FCurrentUserName; }
  void SetCurrentUserName(const std::string& value) { FCurrentUserName = value; }

 private:
  std::string FCurrentUserName;
};

// Formats one typed message as a line and appends it to the log file,
// rolling the file over past its size limit and starting each new file with
// a header. A write never raises: failures give False.
class TTextWriter : public TWriterLog {
 public:
  TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  using TWriterLog::Write;
  bool Write(TLogType aLogType, const std::string& aMessage) override;

  TPropertyTextWriter& PropText() { return *FPropText; }
  const TPropertyTextWriter& PropText() const { return *FPropText; }

  // Applies one configuration text: with Global every setting is taken
  // (a missing key reads as empty), otherwise only the keys present.
  void Initialize(const std::string& aText, bool Global);

  // The tag that a line of the type carries.
  static std::string GetLogTypeText(TLogType aLogType);

  // How a writer waits before trying a held file again. Tests install a
  // wait that counts the attempts instead of sleeping; nullptr restores the
  // real wait. Process-wide.
  using TRetryWait = void (*)(std::chrono::microseconds aWait);
  static void SetRetryWait(TRetryWait aWait);

 private:
  // The lines that start a new file, each ending in CR LF.
  std::string HeaderText();
  // One line of the file, without its CR LF.
  std::string FormatLine(TLogType aLogType, const std::string& aMessage);
  std::string GetIndentation(TLogType aLogType);
  // Appends UTF-8 `aText` (header first when the file is new), creating the
  // folder when it is missing and waiting for a held file.
  bool AppendToFile(const std::string& aText);

  std::unique_ptr<TPropertyTextWriter> FPropText;
};

// A log object: filters a message by its type against the configured level
// and hands what passes to its text writer. A plain TLogFile configures
// itself from Log.Ini on first use.
class TLogFile {
 public:
  TLogFile();
  virtual ~TLogFile() = default;
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  bool Write(TLogType aLogType, const std::string& aMessage);
  bool Write(const std::string& aMessage);
  // The message followed by "(Excepción: <class> - <message>)".
  bool Write(TLogType aLogType, const std::string& aMessage, const std::exception& aExcep);
  bool WriteForced(const std::string& aMessage);
  // The message followed by "     --> Result = True" or "False".
  bool WriteResult(TLogType aLogType, const std::string& aMessage, bool aResult);
  // An ltAudit line into the file aFileName for this one call.
  bool WriteInOtherFile(const std::string& aFileName, const std::string& aMessage);

  std::string GetFileName();
  void SetFileName(const std::string& Value);
  std::string GetPath();
  void SetPath(const std::string& Value);
  const std::string& IDProceso() const { return FIDProceso; }
  void SetIDProceso(const std::string& value) { FIDProceso = value; }
  std::string GetCurrentUserName() const;
  void SetCurrentUserName(const std::string& Value);

  static int32_t LogTypeToLevel(TLogType aLogType);
  static bool CheckLevel(int32_t aLevel, TLogType aLogType);

  // The writer settings of a fresh writer with a blank file name: the
  // handler given to TLogIni for a default general section.
  std::string GetDefConf() const;

 protected:
  void CheckFirstWrite();

  bool FActive = true;
  std::string FIDProceso;
  bool FFirstWrite = true;
  std::string FThreadID;
  std::unique_ptr<TTextWriter> FTextWriter;
};

// Parameters of a log file configured entirely by its creator.
struct RParamLogFile {
  std::string Path;
  std::string FileName;
  std::string IDProceso;
  std::string CurrentUserName;
  std::string TextWriter;  // Name=Value lines separated by CR LF
  std::string ThreadID;
  bool Inicializado = false;
};

// A log file that never reads Log.Ini: its settings come from the record.
class TParametrizedLogFile : public TLogFile {
 public:
  explicit TParametrizedLogFile(const RParamLogFile& aParam);
};

// The log every caller uses: one call, one line. A thread's first call
// reads the general section of Log.Ini (creating the file when missing);
// later calls of that thread reuse what was read until ClearThreadData.
class TManagedLogFile {
 public:
  TManagedLogFile(const TManagedLogFile&) = delete;
  TManagedLogFile& operator=(const TManagedLogFile&) = delete;

  static bool Write(TLogType aLogType, const std::string& aMessage);
  static bool Write(TLogType aLogType, const std::string& aMessage, const std::exception& aExcep);
  static bool Write(const std::string& aMessage);
  static bool WriteForced(const std::string& aMessage);
  static bool WriteResult(TLogType aLogType, const std::string& aMessage, bool aResult);
  static bool WriteInOtherFile(const std::string& aFileName, const std::string& aMessage);
  static void ClearThreadData();

 private:
  friend TManagedLogFile& LogFile();
  TManagedLogFile() = default;

  static std::string GetThreadValue(const std::string& aName);
  static void SetThreadValue(const std::string& aName, const std::string& aValue);
  static void InitThreadData();
  static std::unique_ptr<TParametrizedLogFile> NewThreadLogFile();
};

// The managed log, through which every caller reaches its class operations:
// LogFile().Write(ltFail, message).
TManagedLogFile& LogFile();
