#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/version_resource.h"

// The character set of a version resource's translation.
enum TVersionCharSet {
  vcsASCII,
  vcsJapan,
  vcsKorea,
  vcsTaiwan,
  vcsUnicode,
  vcsEasternEuropean,
  vcsCyrillic,
  vcsMultilingual,
  vcsGreek,
  vcsTurkish,
  vcsHebrew,
  vcsArabic,
  vcsUnknown
};

// A 64-bit version as two 32-bit halves: major.minor in MS, release.build in
// LS (the high word first).
struct TLongVersion {
  int32_t MS = 0;
  int32_t LS = 0;

  // The same eight bytes as four 16-bit words in memory order.
  std::array<uint16_t, 4> All() const;
};

// The fixed version block of a version resource.
struct TVSFixedFileInfo {
  uint32_t dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS, dwProductVersionMS,
      dwProductVersionLS, dwFileFlagsMask, dwFileFlags, dwFileOS, dwFileType, dwFileSubtype,
      dwFileDateMS, dwFileDateLS;
};

// "major.minor.release.build", each part an unsigned 16-bit number.
std::string LongVersionToText(const TLongVersion& version);

// The version resource of an executable or library file, read once at
// creation and at each change of FileName.
class TVersionInfo {
 public:
  explicit TVersionInfo(const std::string& AFileName);

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);

  bool Valid() const { return FValid; }
  std::optional<TVSFixedFileInfo> FixedFileInfo() const;
  // Without valid data both versions are 0.0.0.0.
  TLongVersion FileLongVersion() const;
  TLongVersion ProductLongVersion() const;
  // The first translation entry: language in the low 16 bits, code page in
  // the high 16 bits.
  std::optional<uint32_t> Translation() const;
  // vcsUnknown when there is no translation.
  TVersionCharSet VersionCharSet() const;
  int32_t VersionNum() const;

  // The string value VerName of the first translation, or empty text.
  std::string GetVerValue(const std::string& VerName) const;

  std::string Comments() const { return GetVerValue("Comments"); }
  std::string CompanyName() const { return GetVerValue("CompanyName"); }
  std::string FileDescription() const { return GetVerValue("FileDescription"); }
  std::string FileVersion() const;
  std::string InternalName() const { return GetVerValue("InternalName"); }
  std::string LegalCopyright() const { return GetVerValue("LegalCopyright"); }
  std::string LegalTrademarks() const { return GetVerValue("LegalTrademarks"); }
  std::string OriginalFilename() const { return GetVerValue("OriginalFilename"); }
  std::string ProductVersion() const;
  std::string ProductName() const { return GetVerValue("ProductName"); }
  std::string SpecialBuild() const { return GetVerValue("SpecialBuild"); }
  std::string PrivateBuild() const { return GetVerValue("PrivateBuild"); }
  // The file's last-write time, local; all zero when the file is missing.
  platform::DateTime VerFileDate() const;
  // The Spanish name of the first translation's language, or empty text.
  std::string Language() const;

 private:
  void ReadVersionData();
  // How many bytes of the version data follow `data`; 0 outside it.
  size_t BytesAt(const uint8_t* data) const;
  // A sub-block whose length and bytes at hand are both at least `bytes`.
  bool QueryValue(const std::string& path, size_t bytes, platform::VersionBlock* block) const;
  std::string GetTranslationBlock() const;

  std::string FFileName;
  bool FValid = false;
  uint32_t FSize = 0;
  std::vector<uint8_t> FBuffer;
};

// The code page a character set stands for (-1 for vcsUnknown).
int VersionCharSetCodePage(TVersionCharSet charset);
