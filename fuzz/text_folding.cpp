// UTF-8 text as the comparisons and the code-page conversion meet it:
// - the case-insensitive comparison agrees with comparing folded texts and
//   with its hash, and folding keeps the length and is idempotent;
// - every 8-bit text survives the trip through UTF-8 and back (the code page
//   maps every byte), and any UTF-8 input converts without a crash.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "fuzz_input.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> texts = fuzz::SplitInput(data, size, 2);
  const std::string& a = texts[0];
  const std::string& b = texts[1];

  const std::string folded_a = base::FoldCase(a), folded_b = base::FoldCase(b);
  FUZZ_CHECK(folded_a.size() == a.size());
  FUZZ_CHECK(base::FoldCase(folded_a) == folded_a);
  FUZZ_CHECK(base::EqualNoCase(a, folded_a));
  FUZZ_CHECK(base::EqualNoCase(a, b) == (folded_a == folded_b));
  FUZZ_CHECK(base::EqualNoCase(a, b) == base::EqualNoCase(b, a));
  if (base::EqualNoCase(a, b)) FUZZ_CHECK(base::HashNoCase(a) == base::HashNoCase(b));

  if (platform::AnsiCodePage() == 1252) {
    FUZZ_CHECK(platform::Utf8ToAnsi(platform::AnsiToUtf8(a)) == a);
  }
  std::string ansi = platform::Utf8ToAnsi(a);
  FUZZ_CHECK(ansi.size() <= a.size());
  return 0;
}
