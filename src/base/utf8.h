// This file declares the UTF-8 decoding and validity check that every layer
// shares.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace base {

// Decodes the character at `text[*at]` (which must be inside `text`) and
// moves past it. A broken sequence (an overlong form, a surrogate, a code
// point past U+10FFFF, a stray continuation byte or a truncated sequence)
// gives nothing and is passed over up to the first byte that cannot
// continue it (Unicode's "maximal subpart"), so each broken piece counts
// once, as in Windows' decoder.
std::optional<char32_t> NextUtf8(std::string_view text, size_t* at);

// Whether `text` is well-formed UTF-8 from end to end; the empty text is.
bool IsValidUtf8(std::string_view text);

}  // namespace base
