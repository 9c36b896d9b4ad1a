#pragma once

#include <string>

#include "platform/registry.h"

// The folders in which the maker's programs keep their shared files. Every
// folder returned exists (it is created when missing), ends with a path
// delimiter and has had the characters a folder name cannot hold replaced;
// an empty text means the folder could not be had.
class TNvPaths {
 public:
  TNvPaths() = delete;

  // Replaces / * ? " < > | with '-' and ensures a trailing delimiter; an
  // empty Path stays empty.
  static void FormatPathFolder(std::string& Path);

  static std::string ApplicationData(const std::string& SubFolder);
  static std::string ApplicationData_Velmo(const std::string& SubFolder);
  static std::string ApplicationData_CurrentUser(const std::string& HLNumber,
                                                 const std::string& UserName);
  static std::string MyDocuments(const std::string& SubFolder);

  static std::string GetAppDataPath(const std::string& SubFolder);
  static std::string GetAppDataPathVelmo(const std::string& SubFolder);
  static std::string GetCurrentUserPath(const std::string& HLNumber, const std::string& UserName);
  static std::string GetMyDocumnetsPath(const std::string& SubFolder);

  // The process-wide common application data folder, once read; empty
  // until a read gives a folder.
  static std::string CommonAppDataCache();
  // Forgets the cached folder, as at process start (the next call reads
  // the registry again).
  static void ClearCommonAppDataCache();

  // Expands only the first %NAME% reference of `text`, every occurrence of
  // it, matched without regard to case.
  static std::string ExpandFirstVariable(const std::string& text);

 private:
  static std::string ReadShellFolder(platform::RegistryRoot root, const std::string& name);
  static bool PrepareFolder(std::string& folder);
};
