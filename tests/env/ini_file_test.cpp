/*
 * Tests IniFile parsing, lookup, editing and saving, and the text helpers it rests on: DecodeText,
 * EncodeText, LoadTextLines and SplitLines. Text comes in two ways. The Parse helper splits a
 * string into lines and builds an IniFile from them directly, while IniFile::Load reads a file
 * written into a TempDir. Saved files are read back byte for byte, to check that edits keep the
 * file's byte-order mark and its line layout.
 */
#include <gtest/gtest.h>

#include "base/exception.h"
#include "env/IniFile.h"
#include "file_hold.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Builds an IniFile from in-memory text without touching disk, so parsing rules can be tested
// apart from file decoding.
IniFile Parse(const std::string& text, IniFile::ValueSpacing spacing = IniFile::kTrimValues) {
  TextLines lines;
  lines.lines = SplitLines(text);
  return IniFile(lines, spacing);
}

TEST(IniFile, ReadsSectionsAndKeys) {
  IniFile ini = Parse(
      "Key=before any section\r\n"
      "[ General ]\r\n"
      "; Key=commented\r\n"
      "\r\n"
      "  Key  =  first  \r\n"
      "KEY=second\r\n"
      "other=x=y\n"
      "[Empty]\r\n"
      "[OnlyText]\r\n"
      "no equals sign\r\n"
      "[general]\r\n"
      "later=z\r");
  // These checks show several rules. Of duplicate keys the first wins, and values are trimmed by
  // default. Only the first '=' splits key from value. Lines before any section and lines starting
  // with ';' are not read. A later header naming the same section in another case adds to the
  // earlier section.
  EXPECT_EQ(ini.ReadString("GENERAL", "key", "-"), "first");
  EXPECT_EQ(ini.ReadString("general", "OTHER", "-"), "x=y");
  EXPECT_EQ(ini.ReadString("General", "later", "-"), "z");
  EXPECT_EQ(ini.ReadString("General", "missing", "-"), "-");
  EXPECT_EQ(ini.ReadString("Nowhere", "Key", "-"), "-");
  // Key names keep the spelling of their first occurrence and their order in the file, merged
  // across both headers of the section.
  EXPECT_EQ(ini.SectionKeys("general"), (std::vector<std::string>{"Key", "other", "later"}));
  EXPECT_TRUE(ini.SectionExists("GENERAL"));
  // A header followed by no lines at all gives no section, while one followed by a line without
  // '=' does exist, with no keys.
  EXPECT_FALSE(ini.SectionExists("Empty"));
  EXPECT_TRUE(ini.SectionExists("onlytext"));
  EXPECT_TRUE(ini.SectionKeys("OnlyText").empty());
  EXPECT_FALSE(ini.ValueExists("OnlyText", "no equals sign"));
}

// Keys and sections match without regard to case for accented letters too:
// Log.Ini spells "Tamaño", and process sections are named after programs.
TEST(IniFile, AccentedKeysAndSectionsMatchInEitherCase) {
  TempDir dir;
  std::string path = dir.File("Log.Ini");
  WriteFile(path,
            "[SE\xD1"
            "AL]\r\nARCHIVO_TEXTO_TAMA\xD1"
            "O_MAXIMO=7\r\n[\x8A\x8C\x8E\x9F]\r\nk=v\r\n");
  IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.ReadString("Señal", "Archivo_Texto_Tamaño_Maximo", "-"), "7");
  EXPECT_TRUE(ini.SectionExists("šœžÿ"));
  EXPECT_EQ(ini.ReadString("šœžÿ", "K", "-"), "v");
}

TEST(IniFile, KeptValuesAreNotTrimmed) {
  // With kKeepValues the spaces around a value survive, even a value made only of spaces. The key
  // still matches despite its leading space, so keys are trimmed in either mode.
  IniFile ini = Parse("[GENERAL]\r\n NUMEROLLAVE=  12 \r\nBLANK=   \r\n", IniFile::kKeepValues);
  EXPECT_EQ(ini.ReadString("general", "numerollave", ""), "  12 ");
  EXPECT_EQ(ini.ReadString("GENERAL", "BLANK", ""), "   ");
}

TEST(IniFile, EncodingFollowsTheByteOrderMark) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"ansi", "[A]\r\nk=a\xF1o\r\n", TextEncoding::kAnsi},
      {"utf-8", "\xEF\xBB\xBF[A]\r\nk=a\xC3\xB1o\r\n", TextEncoding::kUtf8},
      {"utf-16le", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0a\0\xF1\0o\0\r\0\n\0", 26),
       TextEncoding::kUtf16LE},
      {"utf-16be", std::string("\xFE\xFF\0[\0A\0]\0\r\0\n\0k\0=\0a\0\xF1\0o\0\r\0\n", 26),
       TextEncoding::kUtf16BE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ANSI bytes are checked only when the system ANSI code page is 1252; otherwise that case
    // is skipped.
    if (c.encoding == TextEncoding::kAnsi && platform::AnsiCodePage() != 1252) continue;
    TextLines text = DecodeText(c.bytes);
    EXPECT_EQ(text.encoding, c.encoding);
    EXPECT_EQ(text.lines, (std::vector<std::string>{"[A]", "k=año"}));
    // Encoding the decoded lines must give back the exact input bytes, byte-order mark and CRLF
    // line ends included.
    EXPECT_EQ(EncodeText(text), c.bytes);
  }
}

TEST(IniFile, WritesValuesAndKeepsTheEncoding) {
  TempDir dir;
  const std::string file = dir.File("Services.Ini");
  WriteFile(file,
            "\xEF\xBB\xBF; servicios\r\n[SysInfoService]\r\nReattemptsSleep=5\r\nX=1\r\n\r\n");
  IniFile ini = IniFile::Load(file);
  ini.WriteString("sysinfoservice", "reattemptssleep", "10");
  ini.WriteString("SysInfoService", "Nuevo", "año");
  ini.WriteString("Otra", "K", "v");
  ini.Save(file);
  // The existing key's line is rewritten with the spelling passed to WriteString. The new key goes
  // after the section's last key, before the blank line, and the new section is appended after
  // everything. The value is written as UTF-8 because the file began with the UTF-8 mark.
  EXPECT_EQ(ReadFile(file),
            "\xEF\xBB\xBF; servicios\r\n[SysInfoService]\r\nreattemptssleep=10\r\nX=1\r\n"
            "Nuevo=a\xC3\xB1o\r\n\r\n[Otra]\r\nK=v\r\n");
  EXPECT_EQ(IniFile::Load(file).ReadString("SYSINFOSERVICE", "REATTEMPTSSLEEP", ""), "10");
}

TEST(IniFile, MissingFileIsEmptyAndAHeldOneRaises) {
  TempDir dir;
  // A missing file loads as an empty IniFile, while LoadTextLines reports it by returning false.
  IniFile missing = IniFile::Load(dir.File("none.ini"));
  EXPECT_FALSE(missing.SectionExists("GENERAL"));
  TextLines lines;
  EXPECT_FALSE(LoadTextLines(dir.File("none.ini"), &lines));

  WriteFile(dir.File("held.ini"), "[GENERAL]\r\nk=v\r\n");
  testing_support::ExclusiveFileHold hold(dir.File("held.ini"));
  // A file that exists but cannot be opened raises Exception rather than loading as empty.
  EXPECT_THROW(IniFile::Load(dir.File("held.ini")), Exception);
}

TEST(IniFile, SplitLinesTakesEveryLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A trailing line end adds no empty last line, but an empty line between line ends is kept.
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
