#pragma once

#include <string>
#include <vector>

// Text files of lines and the INI files of the maker's programs (the log
// configuration, DESCRIP.INI, Services.Ini), read and written without the
// operating system's profile functions.

// The encoding of a text file, told by its byte order mark (none: ANSI).
enum class TextEncoding { kAnsi, kUtf8, kUtf16LE, kUtf16BE };

struct TextLines {
  std::vector<std::string> lines;  // UTF-8, without line ends
  TextEncoding encoding = TextEncoding::kAnsi;
};

// Splits text at CR LF, LF or CR; a line end at the very end gives no
// empty last line.
std::vector<std::string> SplitLines(const std::string& text);

// Decodes file bytes by their byte order mark (ANSI code page without one).
TextLines DecodeText(const std::string& bytes);
// Encodes the lines, each followed by CR LF, with the byte order mark of the
// encoding (none for ANSI).
std::string EncodeText(const TextLines& text);

// False when the file does not exist; raises Exception when it exists but
// cannot be read.
bool LoadTextLines(const std::string& path, TextLines* text);
// Raises Exception when the file cannot be written.
void SaveTextLines(const std::string& path, const TextLines& text);

// An INI file held in memory. "[name]" opens a section; "key=value" lines
// give values; empty lines, lines beginning with ";" and lines before the
// first section are skipped; a line without "=" belongs to its section but
// gives no value. Sections and keys are matched without regard to case and
// trimmed; within a section the first line of a key gives its value.
class IniFile {
 public:
  // Values are trimmed, or kept exactly as they follow the "=".
  enum ValueSpacing { kTrimValues, kKeepValues };

  IniFile() = default;
  IniFile(TextLines text, ValueSpacing spacing);

  // A missing file loads as empty; one that cannot be read raises Exception.
  static IniFile Load(const std::string& path, ValueSpacing spacing = kTrimValues);

  // A section is present only when it holds at least one line.
  bool SectionExists(const std::string& section) const;
  // The keys of a section in file order, each once.
  std::vector<std::string> SectionKeys(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;

  // Replaces the value of the key's first line in the section, or adds a
  // line at the end of the section, or a new section at the end of the file.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Writes the lines back in the encoding the file was found in.
  void Save(const std::string& path) const;

  const TextLines& Text() const { return text_; }

 private:
  struct Line {
    size_t index;  // in text_.lines
    std::string key;
    std::string value;
    bool has_value;
  };
  struct Section {
    std::string name;
    size_t header;  // line index of "[name]"
    std::vector<Line> lines;
  };

  void Parse();
  const Line* FindValue(const std::string& section, const std::string& key) const;

  TextLines text_;
  ValueSpacing spacing_ = kTrimValues;
  std::vector<Section> sections_;
};
