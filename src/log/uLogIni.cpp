/*
 * Finds, creates and reads the shared Log.Ini configuration file for one process. ReadIni creates
 * a missing file by writing it beside the target and renaming it into place, loads it with retries
 * while another writer holds it, and adds a missing help or GLOBAL section. If it added one, it
 * reloads. It then joins the lines of the GLOBAL section, the process's section and the
 * process-and-identifier section, in that order. The default GLOBAL lines come from
 * GetDefaultConfiguration, which appends whatever the OnGetDefaultConfiguration callback returns,
 * so the caller decides which writer settings a new file starts with.
 */
#include "log/uLogIni.h"

#include <atomic>
#include <exception>
#include <optional>
#include <vector>

#include "base/exception.h"
#include "env/IniFile.h"
#include "env/uNvPaths.h"
#include "log/log_text.h"
#include "platform/files.h"
#include "platform/processes.h"

namespace {

// Line ends used in the file and in the returned text; kept local rather than taken from logtext.
const char* const kCrLf = "\r\n";

// Shown to whoever opens the file; never read for values.
const char* const kHelpLines[] = {
    "[LogFileHelp]",
    "*****************************************************************************",
    "**                                                                         **",
    "**  Este INI se crea automáticamente en caso de no existir.                **",
    "**  Es usado para configurarr los mensajes de Log generados                **",
    "**  usando LogFile.                                                        **",
    "**                                                                         **",
    "**  Se creará una sección con la etiqueta [GLOBAL] por defecto para la     **",
    "**  configuración de todos los mensajes.                                   **",
    "**                                                                         **",
    "**  Esta creación es automática y se realizará en el momento en que        **",
    "**  la aplicación grabe por primera vez. Se crearán cada una de las        **",
    "**  variables con los valores por defecto.                                 **",
    "**                                                                         **",
    "**  Existe la posibilidad de especializar la configuración de los          **",
    "**  mensajes de Log.                                                       **",
    "**  La primera es creando una nueva seccion cuya etiqueta sea el nombre    **",
    "**  del proceso que está logueando.                                        **",
    "**  La segunda, mas especializada, es creando una seccion cuya etiqueta    **",
    "**  sea el nombre proceso que está logueando seguido de \"_\" y el           **",
    "**  identificador del proceso (ID en el menu ó ID del proceso)             **",
    "**  Por ejemplo                                                            **",
    "**  [GLOBAL]                                                               **",
    "**    <configuración global>                                               **",
    "**  [QX_LM0001]                                                            **",
    "**    <configuración del proceso>                                          **",
    "**  [QX_LM0001_1626]                                                       **",
    "**    <configuración para ABM de Cuentas Contables>                        **",
    "**  [dllhost_UQxLedger01R]                                                 **",
    "**    <configuración para el componente UQxLedger01R                       **",
    "**     de Telvar_QXABM01>                                                  **",
    "**                                                                         **",
    "**                                                                         **",
    "** Las opciones de configuración pueden ser:                               **",
    "**                                                                         **",
    "** Debug_Activo=1 (valor por defecto)                                      **",
    "**   - Habilita(1) ó  Deshabilita(0) la generación del log.                **",
    "**                                                                         **",
    "** Archivo_Texto_Nivel=1 (valor por defecto)                               **",
    "**   - Indica el nivel a generar en el archivo de texto.                   **",
    "**     (Ver tabla de valores de debug)                                     **",
    "**                                                                         **",
    "** Archivo_Texto_Mostrar_Usuario=0  (valor por defecto)                    **",
    "**   - Agrega el \"dominio\\nombre de usuario\" de SO que corre               **",
    "**   - Muestra(1) ó no(0)                                                  **",
    "**                                                                         **",
    "** Archivo_Texto_Tamaño_Maximo=1024 (valor por defecto)                    **",
    "**   - Indica el tamaño máximo del archivo de log en KB.                   **",
    "**   - Cualquier valor entero positivo.                                    **",
    "**                                                                         **",
    "** Archivo_Texto_Directorio=C:\\ProgramData\\Velmo\\Logs\\ (valor por defecto) **",
    "**   C:\\ProgramData\\Velmo\\Logs\\ o equivalente según S.O.                   **",
    "**   - Indica el directorio donde se guardara el archivo de texto          **",
    "**   - Cualquier directorio existente con permisos de escritura            **",
    "**                                                                         **",
    "** Archivo_Texto_Nombre=\" \"  (valor por defecto)                           **",
    "**   - Si no se especifica un nombre cada aplicación grabará un log con    **",
    "**     su nombre (por ej: App.Exe generará App.Log)                        **",
    "**   - Si se especifica un nombre todas las aplicaciones grabarán en ese   **",
    "**     archivo (de acuerdo al alcance de la sección)                       **",
    "**                                                                         **",
    "** Archivo_Texto_Identacion=\" \"                                            **",
    "**   - Indica el texto (encerrado entre \") usado para identar cuando se    **",
    "**     usan logs de ltStart y ltDown                                       **",
    "**                                                                         **",
    "**  Tabla de valores de debug                                              **",
    "**  + ------------------------------------------------+                    **",
    "**  | ltForced                  | 000000000000 | 0    |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltError, ltFail           | 000000000001 | 1    |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltStart, ltDown           | 000000000010 | 2    |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltAudit                   | 000000000100 | 4    |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltMsg                     | 000000001000 | 8    |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltTCPIP                   | 000000010000 | 16   |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltTech                    | 000000100000 | 32   |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltTime                    | 000001000000 | 64   |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltTermLogIn, tTermLogOff  | 000010000000 | 128  |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltAppIn, ltAppOff         | 000100000000 | 256  |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltUserLogin, ltUserLogOff | 001000000000 | 512  |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltCoLogin, ltCoLogOff     | 010000000000 | 1024 |                    **",
    "**  | --------------------------|--------------|------|                    **",
    "**  | ltEventViewer             | 100000000000 | 2048 |                    **",
    "**  + ------------------------------------------------+                    **",
    "**                                                                         **",
    "**  Ejemplo de uso:                                                        **",
    "**    Archivo_Texto_Nivel=12, es decir                                     **",
    "**      ltAudit(4) + ltMsg(8)                                              **",
    "**                                                                         **",
    "*****************************************************************************",
};

// Splits on line ends. Callers use it to turn built text back into the line list that TextLines
// and IniFile work with.
std::vector<std::string> LinesOf(const std::string& text) { return SplitLines(text); }

}  // namespace

// FConfigFile stays empty when the folder cannot be had, and ReadIni then returns an empty text
// without touching any file.
TLogIni::TLogIni(const std::string& aProcessName, const std::string& aProcessID)
    : FProcessName(aProcessName), FProcessID(aProcessID) {
  // Without the maker's folder there is no configuration file: a bare
  // "Log.Ini" would land in whatever the working folder happens to be.
  std::string folder = TNvPaths::ApplicationData_Velmo("");
  if (!folder.empty()) FConfigFile = folder + "Log.Ini";
}

std::string TLogIni::GetHelpText() {
  std::string text;
  // Every line, including the last, ends in CR LF, so the default configuration appended after it
  // starts on a line of its own.
  for (const char* line : kHelpLines) text += std::string(line) + kCrLf;
  return text;
}

std::string TLogIni::GetDefaultConfiguration() const {
  // The callback's text is split and each of its lines gets CR LF, so any line-end style it uses
  // comes out as CR LF under [GLOBAL].
  std::string text = std::string("[GLOBAL]") + kCrLf + "Debug_Activo=1" + kCrLf;
  if (FOnGetDefConf) {
    for (const std::string& line : LinesOf(FOnGetDefConf())) text += line + kCrLf;
  }
  return text;
}

bool TLogIni::CreateIniFile() {
  // Written beside and renamed into place without replacing: of programs
  // that start together, one creates the file and the others read it.
  static std::atomic<int> counter{0};
  const std::string temporary = FConfigFile + "." + std::to_string(platform::CurrentProcessId()) +
                                "." + std::to_string(++counter) + ".tmp";
  try {
    TextLines file;
    file.lines = LinesOf(GetHelpText() + GetDefaultConfiguration());
    // A failed save can leave a partly written temporary file, which the catch removes.
    SaveTextLines(temporary, file);
  } catch (const std::exception&) {
    platform::RemoveFile(temporary).IgnoreError("a temporary file that was never made");
    return false;
  }
  // The rename fails when another program got there first. Its file is then left in place and
  // ReadIni reads it, because it checks for the file again.
  bool created = platform::RenameNoReplace(temporary, FConfigFile).ok();
  if (!created) platform::RemoveFile(temporary).IgnoreError("left over at worst; never read");
  return created;
}

bool TLogIni::AddTextToFile(const std::string& text, bool atStart) {
  try {
    TextLines file;
    // A file that cannot be loaded is left as it is and reported as nothing added.
    if (!LoadTextLines(FConfigFile, &file)) return false;
    std::vector<std::string> added = LinesOf(text);
    // Help text goes before every existing line, so its section heads the file; the default
    // section goes after the last line.
    file.lines.insert(atStart ? file.lines.begin() : file.lines.end(), added.begin(), added.end());
    SaveTextLines(FConfigFile, file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TLogIni::CheckSections(const IniFile& ini) {
  bool added = false;
  // The call stands left of || so that it runs even when something was already added; with the
  // operands swapped, a true `added` would skip it.
  if (!ini.SectionExists("LogFileHelp")) added = AddTextToFile(GetHelpText(), true) || added;
  if (!ini.SectionExists("GLOBAL"))
    added = AddTextToFile(GetDefaultConfiguration(), false) || added;
  return added;
}

// Builds Key=Value lines joined by CR LF, with no line end after the last, in the order
// SectionKeys gives them. A key whose value cannot be read becomes "Key=".
std::string TLogIni::ReadSectionText(const IniFile& ini, const std::string& section) {
  std::string text;
  for (const std::string& key : ini.SectionKeys(section)) {
    if (!text.empty()) text += kCrLf;
    text += key + "=" + ini.ReadString(section, key, "");
  }
  return text;
}

bool TLogIni::AddSectionValues(const IniFile& ini, const std::string& section,
                               std::string& text) const {
  // True for a section that exists even when it has no keys. Nothing is appended then, and no
  // stray separator is left.
  if (!ini.SectionExists(section)) return false;
  std::string lines = ReadSectionText(ini, section);
  // CR LF goes only between non-empty parts: GLOBAL with a=1 followed by a process section with
  // b=2 gives "a=1" CR LF "b=2".
  if (!lines.empty()) text += (text.empty() ? "" : kCrLf) + lines;
  return true;
}

// Load runs IniFile::Load through RetryWhileHeld. Only Exception is caught, and each one is
// reported as kBusy, so any load failure is retried within the budget. Other exception types pass
// straight out of the call.
IniFile TLogIni::Load() const {
  std::optional<IniFile> ini;
  std::string failure;
  logtext::RetryWhileHeld([&] {
    try {
      ini = IniFile::Load(FConfigFile);
      return platform::Status();
    } catch (const Exception& e) {
      // The reader does not tell why; a writer holding the file is the
      // reason worth waiting for.
      failure = e.Message();
      return platform::Status::Error(-1, platform::Status::Category::kBusy, failure);
    }
  });
  // After the budget ends without a successful load, the last failure's message is raised to the
  // caller.
  if (!ini) throw Exception(failure);
  return std::move(*ini);
}

std::string TLogIni::DefaultText() const {
  TextLines lines;
  lines.lines = LinesOf(GetDefaultConfiguration());
  std::string text;
  // Parses the default configuration in memory with values trimmed, so the result has the same
  // Key=Value form ReadIni returns for GLOBAL, without any file.
  AddSectionValues(IniFile(lines, IniFile::kTrimValues), "GLOBAL", text);
  return text;
}

std::string TLogIni::ReadIni() {
  std::string text;
  if (FConfigFile.empty()) return text;
  // Creation can fail or lose the race to another program; the second check accepts a file from
  // either case.
  if (!platform::FileExists(FConfigFile)) CreateIniFile();
  if (!platform::FileExists(FConfigFile)) return text;
  IniFile ini = Load();
  // Read again after an addition, so a general section just added applies
  // to this read already.
  if (CheckSections(ini)) ini = Load();
  // Later sections come later in the text, and NameValues readers take the last line of a repeated
  // name. A key in the process section thus overrides GLOBAL, and the process_ID section overrides
  // both.
  AddSectionValues(ini, "GLOBAL", text);
  if (!FProcessName.empty()) {
    AddSectionValues(ini, FProcessName, text);
    // The identifier section is only looked up together with a process name; with an empty name,
    // only GLOBAL applies.
    if (!FProcessID.empty()) AddSectionValues(ini, FProcessName + "_" + FProcessID, text);
  }
  return text;
}
