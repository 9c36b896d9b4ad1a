/*
 * Tests for TLogIni, which reads the shared log ini under the common application data folder and
 * returns the merged settings as "key=value" lines joined by CR LF. Read installs a handler that
 * gives the default configuration from TLogFile, which decides what a newly added general section
 * holds. The tests check that a missing file, help header or general section is added once, that
 * section and key lookup ignore case, and that sections merge from general to process to process
 * plus id. They also cover byte order marks, a locked file and a folder that cannot be made. Tests
 * that compare bytes skip unless the ANSI code page is 1252.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/exception.h"
#include "env/uNvPaths.h"
#include "file_hold.h"
#include "log/uLogIni.h"
#include "log/uNvWriteToLog.h"
#include "log_sandbox.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

namespace {

using log_testing::Fixture;
using log_testing::LogSandbox;
using testing_support::ReadFile;

// The general section a new file gets, in code page 1252.
std::string DefaultSectionBytes(const LogSandbox& box) {
  // On disk the name value keeps its single space, and every line, the last included, ends in CR
  // LF.
  return "[GLOBAL]\r\n"
         "Debug_Activo=1\r\n"
         "Archivo_Texto_Nivel=1\r\n"
         "Archivo_Texto_Mostrar_Usuario=0\r\n"
         "Archivo_Texto_Tama\xF1o_Maximo=1024\r\n"
         "Archivo_Texto_Directorio=" +
         platform::Utf8ToAnsi(box.LogsFolder()) +
         "\r\n"
         "Archivo_Texto_Nombre= \r\n"
         "Archivo_Texto_Identacion=\" \"\r\n";
}

// What a read of that section returns (UTF-8, trimmed values).
std::string DefaultSectionText(const LogSandbox& box) {
  // The last line has no CR LF, and the name value stored as one space reads back empty.
  return "Debug_Activo=1\r\n"
         "Archivo_Texto_Nivel=1\r\n"
         "Archivo_Texto_Mostrar_Usuario=0\r\n"
         "Archivo_Texto_Tamaño_Maximo=1024\r\n"
         "Archivo_Texto_Directorio=" +
         box.LogsFolder() +
         "\r\n"
         "Archivo_Texto_Nombre=\r\n"
         "Archivo_Texto_Identacion=\" \"";
}

// Each call builds a fresh TLogIni, and the handler's reference to defaults stays valid because
// both live until ReadIni returns.
std::string Read(const std::string& process = "", const std::string& id = "") {
  TLogFile defaults;
  TLogIni ini(process, id);
  ini.SetOnGetDefaultConfiguration([&defaults] { return defaults.GetDefConf(); });
  return ini.ReadIni();
}

bool AnsiIs1252() { return platform::AnsiCodePage() == 1252; }

// A missing file, help header or general section is added, and the file is
// then stable: a second read changes nothing.
TEST(LogIni, MissingPartsAreAddedOnce) {
  if (!AnsiIs1252()) GTEST_SKIP() << "the fixture is in code page 1252";
  const std::string help = Fixture("log_ini_help.txt");
  const std::string own_global =
      "[GLOBAL]\r\nArchivo_Texto_Nivel=12\r\nArchivo_Texto_Nombre=a\xF1o.log\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file
    // What the read returns and the file holds after it, given the
    // default section's read text and bytes.
    std::function<std::string(const std::string&)> read;
    std::function<std::string(const std::string&)> after;
  };
  // For the "no help header" case, the help fixture is put before the file's own general section,
  // which stays as written. The read returns just that section's two lines.
  const Case cases[] = {
      {"no file", std::nullopt, [](const std::string& text) { return text; },
       [&](const std::string& bytes) { return help + bytes; }},
      {"no help header", own_global,
       [](const std::string&) {
         return std::string("Archivo_Texto_Nivel=12\r\nArchivo_Texto_Nombre=año.log");
       },
       [&](const std::string&) { return help + own_global; }},
      {"no general section", help + "[Other]\r\nArchivo_Texto_Nivel=4\r\n",
       [](const std::string& text) { return text; },
       [&](const std::string& bytes) {
         return help + "[Other]\r\nArchivo_Texto_Nivel=4\r\n" + bytes;
       }},
      {"general section without lines", help + "[GLOBAL]\r\n\r\n",
       [](const std::string& text) { return text; },
       [&](const std::string& bytes) { return help + "[GLOBAL]\r\n\r\n" + bytes; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogSandbox box;
    if (c.before) box.WriteLogIni(*c.before);
    // Reading twice checks that the second read leaves the file as the first one left it.
    for (int read = 1; read <= 2; ++read) {
      EXPECT_EQ(Read(), c.read(DefaultSectionText(box))) << "read " << read;
      EXPECT_EQ(ReadFile(box.LogIni()), c.after(DefaultSectionBytes(box))) << "read " << read;
    }
  }
}

TEST(LogIni, WithoutHandlerTheDefaultSectionHasTwoLines) {
  if (!AnsiIs1252()) GTEST_SKIP() << "the fixture is in code page 1252";
  LogSandbox box;
  // Without a handler, the section that gets added holds only the Debug_Activo line.
  EXPECT_EQ(TLogIni("", "").ReadIni(), "Debug_Activo=1");
  EXPECT_EQ(ReadFile(box.LogIni()), Fixture("log_ini_help.txt") + "[GLOBAL]\r\nDebug_Activo=1\r\n");
}

TEST(LogIni, LowerCaseGeneralSectionIsFound) {
  LogSandbox box;
  const std::string own = "[logfilehelp]\r\n**\r\n[global]\r\narchivo_texto_nivel = 8 \r\n";
  box.WriteLogIni(own);
  // Lower-case section names are found and the file is left untouched. The key keeps its case,
  // while the spaces around '=' and after the value are dropped.
  EXPECT_EQ(Read(), "archivo_texto_nivel=8");
  EXPECT_EQ(ReadFile(box.LogIni()), own);
}

TEST(LogIni, SectionsReadInFileOrderFirstLineOfAKeyWins) {
  LogSandbox box;
  box.WriteLogIni(
      "[LogFileHelp]\r\n**\r\nArchivo_Texto_Nivel=99\r\n"
      "[GLOBAL]\r\n; comment\r\nArchivo_Texto_Nombre=x\r\n  Archivo_Texto_Nivel = 4 \r\n"
      "no equals sign\r\nARCHIVO_TEXTO_NIVEL=8\r\n");
  // The line before the first section and the comment and equals-less lines are skipped. The first
  // occurrence of a key wins, matched without case, so ARCHIVO_TEXTO_NIVEL=8 is ignored.
  EXPECT_EQ(Read(), "Archivo_Texto_Nombre=x\r\nArchivo_Texto_Nivel=4");
}

TEST(LogIni, MoreSpecificSectionsComeLast) {
  struct Case {
    const char* process;
    const char* id;
    int level;
  };
  // [App_77] comes before [GLOBAL] in the file yet still wins, so sections apply by specificity,
  // not file order. "app" matches [App], and an empty process with id 77 reads only GLOBAL, giving
  // level 1.
  const Case cases[] = {{"App", "77", 12}, {"App", "5", 4}, {"", "77", 1}, {"app", "", 4}};
  LogSandbox box;
  box.WriteLogIni(
      "[LogFileHelp]\r\n**\r\n"
      "[App_77]\r\nArchivo_Texto_Nivel=12\r\n"
      "[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\nArchivo_Texto_Tama\xF1o_Maximo=7\r\n"
      "[App]\r\nArchivo_Texto_Nivel=4\r\n");
  for (const Case& c : cases) {
    TPropertyTextWriter props;
    props.SetProps(Read(c.process, c.id));
    EXPECT_EQ(props.Level(), c.level) << c.process << "_" << c.id;
    // The maximum size comes from GLOBAL whatever section gives the level.
    EXPECT_EQ(props.MaxSize(), 7);
  }
}

TEST(LogIni, FileWithByteOrderMarkKeepsItsEncoding) {
  if (!AnsiIs1252()) GTEST_SKIP() << "the fixture is in code page 1252";
  LogSandbox box;
  const std::string bom = "\xEF\xBB\xBF";
  box.WriteLogIni(bom + "[GLOBAL]\r\nArchivo_Texto_Nombre=año.log\r\n");
  EXPECT_EQ(Read(), "Archivo_Texto_Nombre=año.log");
  // With the UTF-8 mark present, the added help header is converted from code page bytes to UTF-8
  // and placed after the mark.
  EXPECT_EQ(ReadFile(box.LogIni()), bom + platform::AnsiToUtf8(Fixture("log_ini_help.txt")) +
                                        "[GLOBAL]\r\nArchivo_Texto_Nombre=año.log\r\n");
}

TEST(LogIni, FileHeldByAWriterRaises) {
  LogSandbox box;
  box.WriteLogIni("[GLOBAL]\r\nArchivo_Texto_Nivel=4\r\n");
  testing_support::ExclusiveFileHold hold(box.LogIni());
  // While another handle holds the file exclusively, the read raises an Exception instead of
  // returning defaults.
  EXPECT_THROW(Read(), Exception);
}

TEST(LogIni, NoMakersFolderMeansNoFile) {
  LogSandbox box;
  testing_support::WriteFile(box.Root() + "plain", "a file, not a folder");
  box.SetCommonAppData(box.Root() + "plain");
  // When the common folder setting names a plain file, no configuration folder can be made, and
  // the read returns an empty string.
  EXPECT_EQ(Read(), "");
  box.SetCommonAppData(box.Root() + "common");
  // After the folder setting is pointed back, the ini is still absent there, so the failed read
  // wrote nothing.
  EXPECT_FALSE(platform::FileExists(box.LogIni()));
}

}  // namespace
