/*
 * Tests TVersionInfo on small PE fixtures built beside the test program, on files without a
 * version resource, on values that reach past their node, and on the running executable. It also
 * checks the TLongVersion parts, the code page of each character set, ClassifyWindowsVersion, and
 * GetFileSizeByName.
 */
#include <gtest/gtest.h>

#include "env/uJCLCopied.h"
#include "env/uVerInfo.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "temp_dir.h"

namespace {

// The PE fixtures are built next to this test program from small .rc files.
std::string Fixture(const std::string& name) {
  // The result is the executable's folder, then "fixtures", then the name.
  std::string exe = platform::ExecutablePath();
  return exe.substr(0, exe.find_last_of(platform::kPathDelimiter) + 1) + "fixtures" +
         platform::kPathDelimiter + name;
}

TEST(VersionInfo, ReadsFixtureResources) {
  struct Case {
    const char* file;
    const char* file_version;
    const char* product_version;
    const char* language;
    TVersionCharSet charset;
    const char* company;
    int32_t version_num;
  } cases[] = {
      // No "FileVersion" string: the fixed block stands in; an empty
      // "ProductVersion" string does the same.
      {"no_file_version.dll", "5.2.1.17", "6.0.0.1", "Español(España-Alfabetización tradicional)",
       vcsUnicode, "Año Ñú", 0x00050002},
      {"all_strings.dll", "1.2.3.4 beta", "producto 9", "Inglés", vcsMultilingual, "Velmo",
       0x00010002},
      {"language_zero.dll", "2.0.0.0", "0.0.0.0", "Desconocido", vcsUnknown, "", 0x00020000},
      {"unlisted_language.dll", "3.1.0.0", "0.0.0.0", "", vcsEasternEuropean, "", 0x00030001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TVersionInfo info(Fixture(c.file));
    ASSERT_TRUE(info.Valid());
    EXPECT_EQ(info.FileVersion(), c.file_version);
    EXPECT_EQ(info.ProductVersion(), c.product_version);
    EXPECT_EQ(info.Language(), c.language);
    EXPECT_EQ(info.VersionCharSet(), c.charset);
    EXPECT_EQ(info.CompanyName(), c.company);
    EXPECT_EQ(info.VersionNum(), c.version_num);
  }
}

TEST(VersionInfo, ReadsEveryStandardString) {
  TVersionInfo info(Fixture("all_strings.dll"));
  ASSERT_TRUE(info.Translation().has_value());
  // The high word, 0x04E4, is 1252, the code page that CharSetCodePages expects for
  // vcsMultilingual in this fixture.
  EXPECT_EQ(*info.Translation(), 0x04E40409u);
  std::pair<std::string, std::string> strings[] = {
      {info.Comments(), "Comentario"},   {info.FileDescription(), "Descripción"},
      {info.InternalName(), "interno"},  {info.LegalCopyright(), "(c) Velmo"},
      {info.LegalTrademarks(), "marca"}, {info.OriginalFilename(), "original.exe"},
      {info.ProductName(), "Producto"},  {info.SpecialBuild(), "especial"},
      {info.PrivateBuild(), "privado"},  {info.GetVerValue("companyname"), "Velmo"},
      {info.GetVerValue("Ausente"), ""}, {info.GetVerValue(std::string(231, 'x')), ""},
  };
  for (const auto& [got, expected] : strings) EXPECT_EQ(got, expected);
  TLongVersion product = info.ProductLongVersion();
  // Each part is a 16-bit word, so the product version here shows 65535 in its first and last
  // parts.
  EXPECT_EQ(LongVersionToText(product), "65535.0.7.65535");
  auto fixed = info.FixedFileInfo();
  ASSERT_TRUE(fixed.has_value());
  // 0xFEEF04BD is the signature of a Windows fixed file info block.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
}

// A file beginning with "MZ" is still refused. SetFileName on a valid object reads the new file
// and drops every value taken from the old one.
TEST(VersionInfo, FilesWithoutResourceAreInvalidAndEmpty) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("plain.txt"), "MZ not really a program");
  for (const std::string& path : {dir.File("plain.txt"), dir.File("missing.dll")}) {
    SCOPED_TRACE(path);
    TVersionInfo info(Fixture("all_strings.dll"));
    ASSERT_TRUE(info.Valid());
    info.SetFileName(path);
    EXPECT_EQ(info.FileName(), path);
    EXPECT_FALSE(info.Valid());
    EXPECT_FALSE(info.FixedFileInfo().has_value());
    EXPECT_FALSE(info.Translation().has_value());
    for (const std::string& text : {info.FileVersion(), info.ProductVersion(), info.CompanyName(),
                                    info.ProductName(), info.Language()}) {
      EXPECT_EQ(text, "");
    }
    EXPECT_EQ(info.VersionNum(), 0);
    EXPECT_EQ(info.VersionCharSet(), vcsUnknown);
  }
  // A missing file gives a default DateTime, while an existing file takes a real date.
  EXPECT_EQ(TVersionInfo(dir.File("missing.dll")).VerFileDate(), platform::DateTime{});
  EXPECT_NE(TVersionInfo(dir.File("plain.txt")).VerFileDate().year, 0);
}

// Values whose length reaches past their node: the fixed block of the root
// (also as the project's ELF section) and the translation entry.
TEST(VersionInfo, ValuesPastTheirNodeAreRefused) {
  struct Case {
    const char* file;
    // On Windows the ELF fixture cannot be loaded, so Valid is checked only for the PE fixtures.
    bool pe;  // the Windows build reads no ELF file
  } cases[] = {
      {"value_past_node.elf", false},
      {"value_past_node.dll", true},
      {"translation_past_node.dll", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TVersionInfo info(Fixture(c.file));
    if (c.pe) {
      EXPECT_TRUE(info.Valid());
    }
    // A refused value leaves every derived answer empty or zero.
    EXPECT_FALSE(info.FixedFileInfo().has_value());
    EXPECT_FALSE(info.Translation().has_value());
    EXPECT_EQ(info.VersionNum(), 0);
    EXPECT_EQ(info.VersionCharSet(), vcsUnknown);
    EXPECT_EQ(info.Language(), "");
    EXPECT_EQ(info.CompanyName(), "");
    EXPECT_EQ(LongVersionToText(info.FileLongVersion()), "0.0.0.0");
    EXPECT_EQ(LongVersionToText(info.ProductLongVersion()), "0.0.0.0");
  }
}

TEST(VersionInfo, TheRunningProgramCarriesTheProjectVersion) {
  TVersionInfo info(platform::ExecutablePath());
  ASSERT_TRUE(info.Valid());
  EXPECT_EQ(info.FileVersion(), VELMO_VERSION);
  EXPECT_EQ(info.CompanyName(), "Velmo");
}

TEST(VersionInfo, LongVersionParts) {
  // The first number holds parts one and two, and the second holds parts three and four:
  // 0x00050002 is 5.2 and 0x00010011 is 1.17. All lists the words in memory order, low word first,
  // and -1 makes both of its words 65535.
  TLongVersion version{0x00050002, 0x00010011};
  EXPECT_EQ(LongVersionToText(version), "5.2.1.17");
  EXPECT_EQ(version.All(), (std::array<uint16_t, 4>{2, 5, 17, 1}));  // memory order
  EXPECT_EQ(LongVersionToText(TLongVersion{-1, 0}), "65535.65535.0.0");
}

TEST(VersionInfo, CharSetCodePages) {
  EXPECT_EQ(VersionCharSetCodePage(vcsMultilingual), 1252);
  EXPECT_EQ(VersionCharSetCodePage(vcsUnicode), 1200);
  EXPECT_EQ(VersionCharSetCodePage(vcsUnknown), -1);
}

TEST(WindowsVersion, Classification) {
  struct Case {
    uint32_t platform, major, minor;
    const char* pack;
    TWindowsVersion expected;
  } cases[] = {
      {1, 4, 0, " B ", wvWin95OSR2},
      {1, 4, 0, "", wvWin95},
      {1, 4, 9, "C", wvWin95},
      {1, 4, 10, "A", wvWin98SE},
      {1, 4, 10, "B", wvWin98},
      {1, 4, 89, "", wvWin98},
      {1, 4, 90, "", wvWinME},
      {1, 4, 91, "", wvUnknown},
      {2, 3, 1, "", wvWinNT31},
      {2, 3, 5, "", wvWinNT35},
      {2, 3, 51, "", wvWinNT351},
      {2, 3, 2, "", wvUnknown},
      {2, 4, 7, "", wvWinNT4},
      {2, 5, 0, "", wvWin2000},
      {2, 5, 1, "Service Pack 3", wvWinXP},
      {2, 5, 2, "", wvWin2003},
      {2, 5, 3, "", wvUnknown},
      {2, 6, 1, "", wvWinVista},
      {2, 6, 3, "", wvWinVista},
      {2, 10, 0, "", wvUnknown},
      {0, 6, 1, "", wvUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyWindowsVersion(c.platform, c.major, c.minor, c.pack), c.expected)
        << c.platform << " " << c.major << "." << c.minor << " '" << c.pack << "'";
  }
  // substr(2) drops the "wv" prefix.
  EXPECT_EQ(WindowsVersionName(wvWinVista).substr(2), "WinVista");
  EXPECT_EQ(WindowsVersionName(wvUnknown), "wvUnknown");
}

TEST(WindowsVersion, NotWindowsIsUnknown) {
  if (platform::kPathDelimiter == '\\') GTEST_SKIP() << "on Windows the answer is the release's";
  EXPECT_EQ(DetectWindowsVersion(), wvUnknown);
}

// A missing file and an empty name both give -1, while an empty file gives 0.
TEST(FileSizeByName, SizesAndMissingFiles) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("empty"), "");
  testing_support::WriteFile(dir.File("seven"), "1234567");
  EXPECT_EQ(GetFileSizeByName(dir.File("empty")), 0);
  EXPECT_EQ(GetFileSizeByName(dir.File("seven")), 7);
  EXPECT_EQ(GetFileSizeByName(dir.File("missing")), -1);
  EXPECT_EQ(GetFileSizeByName(""), -1);
}

}  // namespace
