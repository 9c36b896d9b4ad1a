/*
 * Reads text files into UTF-8 lines and writes them back in the encoding they came in, and keeps
 * an INI file as those lines plus a parsed index of sections and keyed lines. DecodeText picks the
 * encoding from the byte order mark and SplitLines breaks the text; EncodeText reverses this with
 * CR LF line ends. IniFile treats its lines as the one source of truth: Parse rebuilds sections_
 * from them, lookups go through FindValue, and WriteString edits the lines and then parses again
 * so every stored index matches the text.
 */
#include "env/IniFile.h"

#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "base/text.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

namespace {

using base::EqualNoCase;
using base::Trim;

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kUtf16LEBom = "\xFF\xFE";
const std::string kUtf16BEBom = "\xFE\xFF";

// Picks one to four bytes by the code point's range; e.g. U+00E9 gives 0xC0|3 and 0x80|0x29, that
// is C3 A9.
void AppendUtf8(std::string* out, uint32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads 16-bit units from `start` in the given byte order. A high surrogate followed by a low one
// is joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A surrogate without its
// partner is encoded as its own value, and an odd last byte is dropped by the loop bound.
std::string Utf16ToUtf8Text(const std::string& bytes, size_t start, bool big_endian) {
  std::string out;
  auto unit = [&](size_t i) {
    auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<uint32_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  };
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(&out, code);
  }
  return out;
}

// The lead byte alone sets the sequence length, and code points from U+10000 are split into a
// surrogate pair, so U+1F600 becomes D83D DE00.
std::string Utf8ToUtf16Bytes(const std::string& text, bool big_endian) {
  std::string out;
  auto put = [&](uint32_t unit) {
    char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    out.push_back(big_endian ? hi : lo);
    out.push_back(big_endian ? lo : hi);
  };
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<uint8_t>(text[i]);
    uint32_t code;
    size_t length;
    if (c < 0x80) {
      code = c, length = 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F, length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F, length = 3;
    } else {
      code = c & 0x07, length = 4;
    }
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      put(0xD800 + (code >> 10));
      put(0xDC00 + (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

}  // namespace

// Each CR, LF or CR LF ends one line, so "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", ""
// and "b"; only text after the last line end becomes a final line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The UTF-8 mark is stripped and the rest kept as bytes; UTF-16 decoding starts after the two-byte
// mark. Without a mark the encoding stays kAnsi, the TextLines default.
TextLines DecodeText(const std::string& bytes) {
  TextLines text;
  std::string utf8;
  if (bytes.starts_with(kUtf8Bom)) {
    text.encoding = TextEncoding::kUtf8;
    utf8 = bytes.substr(kUtf8Bom.size());
  } else if (bytes.starts_with(kUtf16LEBom)) {
    text.encoding = TextEncoding::kUtf16LE;
    utf8 = Utf16ToUtf8Text(bytes, 2, false);
  } else if (bytes.starts_with(kUtf16BEBom)) {
    text.encoding = TextEncoding::kUtf16BE;
    utf8 = Utf16ToUtf8Text(bytes, 2, true);
  } else {
    utf8 = platform::AnsiToUtf8(bytes);
  }
  text.lines = SplitLines(utf8);
  return text;
}

// Every line, the last included, gets CR LF, so a file read with LF or CR ends, or without a final
// line end, is written back with CR LF after each line.
std::string EncodeText(const TextLines& text) {
  std::string joined;
  for (const std::string& line : text.lines) joined += line + "\r\n";
  switch (text.encoding) {
    case TextEncoding::kUtf8:
      return kUtf8Bom + joined;
    case TextEncoding::kUtf16LE:
      return kUtf16LEBom + Utf8ToUtf16Bytes(joined, false);
    case TextEncoding::kUtf16BE:
      return kUtf16BEBom + Utf8ToUtf16Bytes(joined, true);
    case TextEncoding::kAnsi:
      break;
  }
  return platform::Utf8ToAnsi(joined);
}

// On a missing file `text` is left as it was and false is returned.
bool LoadTextLines(const std::string& path, TextLines* text) {
  std::string bytes;
  platform::Status read = platform::ReadWholeFile(path, &bytes);
  if (read.IsNotFound()) return false;
  if (!read.ok()) throw Exception(read.message());
  *text = DecodeText(bytes);
  return true;
}

void SaveTextLines(const std::string& path, const TextLines& text) {
  platform::Status written = platform::WriteWholeFile(path, EncodeText(text));
  if (!written.ok()) throw Exception(written.message());
}

IniFile::IniFile(TextLines text, ValueSpacing spacing) : text_(std::move(text)), spacing_(spacing) {
  Parse();
}

IniFile IniFile::Load(const std::string& path, ValueSpacing spacing) {
  TextLines text;
  // The result is not needed: a missing file leaves `text` empty and kAnsi, so a later Save writes
  // ANSI.
  LoadTextLines(path, &text);
  return IniFile(std::move(text), spacing);
}

// Blank and ';' lines are not recorded, so a section holding only those has no lines; a line
// without '=' is recorded with has_value false. Repeated headers give separate Section entries,
// and every lookup scans them all.
void IniFile::Parse() {
  sections_.clear();
  for (size_t i = 0; i < text_.lines.size(); ++i) {
    std::string line = Trim(text_.lines[i]);
    if (line.empty() || line.starts_with(';')) continue;
    if (line.starts_with('[') && line.ends_with(']')) {
      sections_.push_back(Section{Trim(line.substr(1, line.size() - 2)), i, {}});
      continue;
    }
    if (sections_.empty()) continue;
    Line entry{i, line, "", false};
    size_t equals = line.find('=');
    if (equals != std::string::npos) {
      entry.key = Trim(line.substr(0, equals));
      // For "  key =  v " kTrimValues gives "v" and kKeepValues gives "  v ", taken from the
      // untrimmed line after its first '='; the key is "key" either way.
      if (spacing_ == kTrimValues) {
        entry.value = Trim(line.substr(equals + 1));
      } else {
        const std::string& raw = text_.lines[i];
        entry.value = raw.substr(raw.find('=') + 1);
      }
      entry.has_value = true;
    }
    sections_.back().lines.push_back(std::move(entry));
  }
}

bool IniFile::SectionExists(const std::string& section) const {
  for (const Section& s : sections_) {
    if (EqualNoCase(s.name, section) && !s.lines.empty()) return true;
  }
  return false;
}

// Keys from every section of that name are merged; a key already seen in another case is skipped,
// keeping its first spelling.
std::vector<std::string> IniFile::SectionKeys(const std::string& section) const {
  std::vector<std::string> keys;
  for (const Section& s : sections_) {
    if (!EqualNoCase(s.name, section)) continue;
    for (const Line& line : s.lines) {
      if (!line.has_value) continue;
      bool seen = false;
      for (const std::string& key : keys) seen = seen || EqualNoCase(key, line.key);
      if (!seen) keys.push_back(line.key);
    }
  }
  return keys;
}

// The returned pointer points into sections_ and holds only until the next Parse, which
// WriteString runs.
const IniFile::Line* IniFile::FindValue(const std::string& section, const std::string& key) const {
  for (const Section& s : sections_) {
    if (!EqualNoCase(s.name, section)) continue;
    for (const Line& line : s.lines) {
      if (line.has_value && EqualNoCase(line.key, Trim(key))) return &line;
    }
  }
  return nullptr;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindValue(section, key) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  const Line* line = FindValue(section, key);
  return line != nullptr ? line->value : fallback;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  // The whole line is replaced, so the old key spelling and spacing around '=' are lost.
  std::string entry = Trim(key) + "=" + value;
  if (const Line* line = FindValue(section, key)) {
    text_.lines[line->index] = entry;
  } else {
    // With a repeated section name the last match is kept, so the new line goes into the last such
    // section.
    const Section* found = nullptr;
    for (const Section& s : sections_) {
      if (EqualNoCase(s.name, section)) found = &s;
    }
    if (found != nullptr) {
      // After the section's last recorded line, or its header when it has none; blank and comment
      // lines after that stay below the new entry.
      size_t after = found->lines.empty() ? found->header : found->lines.back().index;
      text_.lines.insert(text_.lines.begin() + static_cast<std::ptrdiff_t>(after + 1), entry);
    } else {
      text_.lines.push_back("[" + section + "]");
      text_.lines.push_back(entry);
    }
  }
  // The insertion shifted later line indices, so the index is rebuilt.
  Parse();
}

void IniFile::Save(const std::string& path) const { SaveTextLines(path, text_); }
