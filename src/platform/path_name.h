#pragma once

#include <string>
#include <string_view>

// Splitting and joining path names by the platform's rules. No call touches
// the file system.
namespace platform {

// The index where the file name of `path` starts: after the last path
// delimiter or, on Windows only, a drive colon ("C:name").
// Windows: '\' and ':'. POSIX: '/' only, since ':' is an ordinary character.
size_t FileNameStart(std::string_view path);

// The file name of `path`: "dir/name.ext" gives "name.ext".
std::string ExtractFileName(std::string_view path);

// The folder part of `path` with its trailing delimiter: "dir/name" gives
// "dir/"; a bare name gives "".
std::string ExtractFilePath(std::string_view path);

// `path` with the extension of its file name replaced by `extension` (which
// carries its dot), or `extension` appended when the name has none. A dot
// inside a folder name is not an extension.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// `path` ending in exactly one more path delimiter unless it already ends in
// one. An empty path gives the delimiter alone.
std::string IncludeTrailingPathDelimiter(std::string_view path);

}  // namespace platform
