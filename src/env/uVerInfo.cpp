/*
 * Reads a file's version resource into a buffer and answers queries on it: the fixed version
 * numbers, the translation entry and the string values under it. Every query goes through
 * QueryValue, which asks the platform for a block by path and accepts it only when the requested
 * bytes lie inside the resource, as BytesAt measures. FValid, set by ReadVersionData, gates the
 * queries; SetFileName reloads the buffer for another file.
 */
#include "env/uVerInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "platform/version_resource.h"

namespace {

// The query path is built in a buffer of 256 characters: a longer name
// cannot be asked for.
constexpr size_t kMaxVerNameLength = 230;

// Indexed by TVersionCharSet: VersionCharSetCodePage reads it directly, so the charset must lie
// within the table, and VersionCharSet searches it for a code page.
constexpr int kCharSetCodePages[] = {0,    932,  949,  950,  1200, 1250, 1251,
                                     1252, 1253, 1254, 1255, 1256, -1};

struct LanguageName {
  uint16_t id;
  const char* name;
};

// Searched in this order; the first match wins.
constexpr LanguageName kLanguages[] = {
    {0x0401, "Árabe"},
    {0x0402, "Bulgaro"},
    {0x0403, "Catalán"},
    {0x0404, "Chino tradicional"},
    {0x0405, "Czech"},
    {0x0406, "Danés"},
    {0x0407, "Alemán"},
    {0x0408, "Griego"},
    {0x0409, "Inglés"},
    {0x040A, "Español(España-Alfabetización tradicional)"},
    {0x040B, "Finlandés"},
    {0x040C, "Francés(Estandár)"},
    {0x040D, "Hebreo"},
    {0x040E, "Hungaro"},
    {0x040F, "Islandés"},
    {0x0410, "Italiano(Estandár)"},
    {0x0411, "Japanes"},
    {0x0412, "Korean"},
    {0x0413, "Holandés"},
    {0x0414, "Noruego(Bokmal)"},
    {0x0415, "Polaco"},
    {0x0416, "Portugués(Brasileño)"},
    {0x0417, "RhaetoRomano"},
    {0x0418, "Romano"},
    {0x0419, "Ruso"},
    {0x041A, "Serbo Croata"},
    {0x041B, "Eslovaco"},
    {0x041C, "Albano"},
    {0x041D, "Sueco"},
    {0x041E, "Thai"},
    {0x041F, "Turco"},
    {0x0420, "Urdu"},
    {0x0421, "Indonesio"},
    {0x042D, "Vasco"},
    {0x0436, "Africaans"},
    {0x0804, "Chino Simplificado"},
    {0x0807, "Alemán(Suizo)"},
    {0x0809, "Inglés(Británico)"},
    {0x080A, "Español(Mexico)"},
    {0x080C, "Francés (Belga)"},
    {0x0810, "Italiano(Suiza)"},
    {0x0813, "Holandés(Belga)"},
    {0x0814, "Noruego(Nynorsk)"},
    {0x0816, "Portugués(Estandár)"},
    {0x081A, "Serbo Croata"},
    {0x0C07, "Alemán (Austríaco"},
    {0x0C09, "Inglés(Australiano"},
    {0x0C0A, "Español(España-Alfabetización tradicional)"},
    {0x0C0C, "Francés(Canadiense)"},
    {0x100C, "Francés(Suiza)"},
    {0x2C0A, "Español(Argentina)"},
    {0x0000, "Desconocido"},
};

}  // namespace

std::array<uint16_t, 4> TLongVersion::All() const {
  std::array<uint16_t, 4> words{};
  int32_t halves[2] = {MS, LS};
  // Copies MS then LS in memory order, so the word order within each half follows the machine's
  // byte order.
  std::memcpy(words.data(), halves, sizeof halves);
  return words;
}

std::string LongVersionToText(const TLongVersion& version) {
  auto ms = static_cast<uint32_t>(version.MS), ls = static_cast<uint32_t>(version.LS);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
  return text;
}

int VersionCharSetCodePage(TVersionCharSet charset) { return kCharSetCodePages[charset]; }

TVersionInfo::TVersionInfo(const std::string& AFileName) : FFileName(AFileName) {
  ReadVersionData();
}

void TVersionInfo::SetFileName(const std::string& value) {
  FBuffer.clear();
  FFileName = value;
  ReadVersionData();
}

void TVersionInfo::ReadVersionData() {
  FValid = false;
  FValid = platform::ReadVersionResource(FFileName, &FBuffer);
  // FSize follows the buffer's size whether or not the read succeeded.
  FSize = static_cast<uint32_t>(FBuffer.size());
}

size_t TVersionInfo::BytesAt(const uint8_t* data) const {
  // The root node's length bounds everything inside it; on Windows the
  // buffer holds more than the resource.
  size_t size = FBuffer.size();
  // The first two bytes hold the root length, little-endian. E.g. a 1000-byte buffer with root
  // length 820 and `data` at offset 800 gives 20; a pointer outside gives 0.
  if (size >= 2) size = std::min<size_t>(size, FBuffer[0] | FBuffer[1] << 8);
  const uint8_t* begin = FBuffer.data();
  if (data < begin || data > begin + size) return 0;
  return static_cast<size_t>(begin + size - data);
}

bool TVersionInfo::QueryValue(const std::string& path, size_t bytes,
                              platform::VersionBlock* block) const {
  // The platform's length is taken from the data: a value is used only when
  // that many bytes really follow it.
  return FValid && platform::QueryVersionBlock(FBuffer, path, block) && block->length >= bytes &&
         BytesAt(block->data) >= bytes;
}

std::optional<TVSFixedFileInfo> TVersionInfo::FixedFileInfo() const {
  platform::VersionBlock block;
  // The root path yields the fixed block, copied only when a whole TVSFixedFileInfo fits.
  if (!QueryValue("\\", sizeof(TVSFixedFileInfo), &block)) return std::nullopt;
  TVSFixedFileInfo info;
  std::memcpy(&info, block.data, sizeof info);
  return info;
}

TLongVersion TVersionInfo::FileLongVersion() const {
  auto info = FixedFileInfo();
  if (!info) return {};
  return {static_cast<int32_t>(info->dwFileVersionMS), static_cast<int32_t>(info->dwFileVersionLS)};
}

TLongVersion TVersionInfo::ProductLongVersion() const {
  auto info = FixedFileInfo();
  if (!info) return {};
  return {static_cast<int32_t>(info->dwProductVersionMS),
          static_cast<int32_t>(info->dwProductVersionLS)};
}

std::optional<uint32_t> TVersionInfo::Translation() const {
  platform::VersionBlock block;
  if (!QueryValue("\\VarFileInfo\\Translation", sizeof(uint32_t), &block)) return std::nullopt;
  uint32_t entry;
  std::memcpy(&entry, block.data, sizeof entry);
  return entry;
}

TVersionCharSet TVersionInfo::VersionCharSet() const {
  auto translation = Translation();
  if (!translation) return vcsUnknown;
  // The entry holds the language in its low word and the code page in its high word; only the code
  // page is matched.
  int code_page = static_cast<int>(*translation >> 16);
  for (int i = vcsASCII; i <= vcsUnknown; ++i) {
    if (kCharSetCodePages[i] == code_page) return static_cast<TVersionCharSet>(i);
  }
  return vcsUnknown;
}

// Only the high half: file version 1.2.x.y gives 0x00010002.
int32_t TVersionInfo::VersionNum() const { return FValid ? FileLongVersion().MS : 0; }

std::string TVersionInfo::GetTranslationBlock() const {
  auto translation = Translation();
  if (!translation) return "";
  char block[9];
  // Language first, then code page: an entry 0x04E40409 gives "040904E4".
  std::snprintf(block, sizeof block, "%04X%04X", *translation & 0xFFFF, *translation >> 16);
  return block;
}

std::string TVersionInfo::GetVerValue(const std::string& VerName) const {
  if (!FValid || VerName.size() > kMaxVerNameLength) return "";
  platform::VersionBlock block;
  std::string path = "\\StringFileInfo\\" + GetTranslationBlock() + "\\" + VerName;
  if (!QueryValue(path, 1, &block)) return "";
  // The text runs to its terminating NUL, never past the data.
  size_t available = BytesAt(block.data) / 2;
  // block.length is taken as a count of 16-bit units and clipped to the whole units left in the
  // resource.
  std::u16string text(std::min<size_t>(block.length, available), u'\0');
  std::memcpy(text.data(), block.data, text.size() * 2);
  return platform::Utf16ToUtf8(text.data(), text.size());
}

std::string TVersionInfo::FileVersion() const {
  std::string text = GetVerValue("FileVersion");
  // A missing string falls back to the fixed numbers as "a.b.c.d"; an invalid resource gives the
  // empty text.
  return text.empty() && FValid ? LongVersionToText(FileLongVersion()) : text;
}

std::string TVersionInfo::ProductVersion() const {
  std::string text = GetVerValue("ProductVersion");
  return text.empty() && FValid ? LongVersionToText(ProductLongVersion()) : text;
}

platform::DateTime TVersionInfo::VerFileDate() const {
  // Taken from the file system, not the resource; a failure gives a default DateTime.
  return platform::LastWriteTime(FFileName).value_or(platform::DateTime{});
}

std::string TVersionInfo::Language() const {
  auto translation = Translation();
  if (!translation) return "";
  for (const LanguageName& entry : kLanguages) {
    // Only the language word is matched: language 0 gives "Desconocido", and a language missing
    // from the table gives the empty text.
    if (entry.id == (*translation & 0xFFFF)) return entry.name;
  }
  return "";
}
