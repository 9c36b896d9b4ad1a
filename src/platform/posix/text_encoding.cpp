#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

constexpr const char* kAnsi = "WINDOWS-1252";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `size` bytes; an input sequence that cannot be converted is
  // skipped by `skip(bytes_left)` bytes and stands as '?' in the output.
  template <class Skip>
  std::string Run(const char* data, size_t size, Skip skip) {
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
    char* in = const_cast<char*>(data);
    size_t in_left = size;
    std::vector<char> buffer(4 * size + 16);
    while (in_left > 0) {
      char* out_ptr = buffer.data();
      size_t out_left = buffer.size();
      size_t rc = iconv(cd_, &in, &in_left, &out_ptr, &out_left);
      out.append(buffer.data(), static_cast<size_t>(out_ptr - buffer.data()));
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      size_t n = skip(reinterpret_cast<const unsigned char*>(in), in_left);
      in += n;
      in_left -= n;
      out.push_back('?');
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Length of the (possibly broken) UTF-8 sequence at `p`, at least one byte.
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
  size_t n = 1;
  if (p[0] >= 0xF0)
    n = 4;
  else if (p[0] >= 0xE0)
    n = 3;
  else if (p[0] >= 0xC0)
    n = 2;
  size_t i = 1;
  while (i < n && i < left && (p[i] & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

int AnsiCodePage() { return 1252; }

std::string Utf8ToAnsi(const std::string& text) {
  return Converter(kAnsi, "UTF-8").Run(text.data(), text.size(), Utf8SequenceLength);
}

std::string AnsiToUtf8(const std::string& text) {
  return Converter("UTF-8", kAnsi).Run(text.data(), text.size(), [](const unsigned char*, size_t) {
    return size_t{1};
  });
}

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  size_t n = 0;
  while (n < length && text[n] != 0) ++n;
  return Converter("UTF-8", "UTF-16LE")
      .Run(reinterpret_cast<const char*>(text), n * 2,
           [](const unsigned char*, size_t left) { return left < 2 ? left : size_t{2}; });
}

}  // namespace platform
