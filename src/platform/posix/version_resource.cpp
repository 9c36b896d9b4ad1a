/*
 * Pulls the raw version resource out of an executable that is read whole into memory, and answers
 * path queries into the VS_VERSIONINFO tree inside it. A file whose first two bytes read 0x5A4D is
 * walked as a PE resource directory, and any other file is tried as an ELF whose named section
 * holds a .res image. Every field goes through Bytes, so a read past the buffer gives 0 and a Copy
 * outside it fails, and malformed headers end in false. QueryVersionBlock then descends the tree
 * one path part at a time, and GetPlatformVersion reports uname()'s numbers.
 */
#include "platform/version_resource.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/text.h"
#include "platform/text_encoding.h"

// Version resources are read from the file's bytes: the resource directory of
// a PE file, or the .res image that the project's own ELF executables carry
// in their ".velmo_version" section.

namespace platform {

namespace {

constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kVsVersionInfo = 1;
// Larger files are refused before any byte is read, so the whole image can sit in one vector.
constexpr size_t kMaxFileSize = 512u * 1024 * 1024;

// Bounds-checked little-endian reads over a byte buffer.
class Bytes {
 public:
  explicit Bytes(const std::vector<uint8_t>& data) : data_(data) {}
  // Written as a subtraction so offset + size cannot wrap: with 100 bytes, offset 10 and size
  // 2^64-5 fail because 2^64-5 > 90.
  bool Has(uint64_t offset, uint64_t size) const {
    return offset <= data_.size() && size <= data_.size() - offset;
  }
  // Little-endian: bytes 34 12 at offset give 0x1234 for size 2. A range not wholly inside the
  // buffer reads as 0 rather than failing.
  uint64_t Read(uint64_t offset, int size) const {
    if (!Has(offset, static_cast<uint64_t>(size))) return 0;
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = (value << 8) | data_[offset + static_cast<unsigned>(i)];
    return value;
  }
  uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(Read(offset, 2)); }
  uint32_t U32(uint64_t offset) const { return static_cast<uint32_t>(Read(offset, 4)); }
  uint64_t U64(uint64_t offset) const { return Read(offset, 8); }
  // Only a range wholly inside the buffer is copied; otherwise out is left as it was.
  bool Copy(uint64_t offset, uint64_t size, std::vector<uint8_t>* out) const {
    if (!Has(offset, size)) return false;
    out->assign(data_.begin() + static_cast<std::ptrdiff_t>(offset),
                data_.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return true;
  }

 private:
  // A reference, so the vector must outlive this Bytes.
  const std::vector<uint8_t>& data_;
};

struct Section {
  // Filled from each 40-byte section header: address at +12, size in memory at +8, file offset at
  // +20, size in file at +16.
  uint32_t virtual_address, virtual_size, raw_offset, raw_size;
};

// Finds the RT_VERSION data in a PE image: the VS_VERSION_INFO id when
// present, otherwise the first name; always the first language.
bool ReadPeVersion(const Bytes& file, std::vector<uint8_t>* out) {
  // The signature's offset is stored at 0x3C; if it points outside the file, U32 gives 0 and the
  // test below fails.
  uint32_t pe = file.U32(0x3C);
  if (file.U32(pe) != 0x00004550) return false;  // "PE\0\0"
  uint16_t section_count = file.U16(pe + 6);
  uint16_t optional_size = file.U16(pe + 20);
  uint64_t optional = pe + 24;
  uint16_t magic = file.U16(optional);
  // The data directories start 112 bytes into the optional header when magic is 0x20B, else 96,
  // and their count is the 4 bytes just before them.
  uint64_t dirs = optional + (magic == 0x20B ? 112 : 96);
  uint32_t dir_count = file.U32(optional + (magic == 0x20B ? 108 : 92));
  if (dir_count < 3) return false;
  // Directory entries are 8 bytes each (address, size); the resource directory is entry 2, hence
  // the count check above.
  uint32_t rsrc_rva = file.U32(dirs + 2 * 8);
  if (rsrc_rva == 0) return false;
  // All section headers follow the optional header and must lie in the file before any is read.
  if (!file.Has(optional + optional_size, 40u * section_count)) return false;
  std::vector<Section> sections;
  for (uint16_t i = 0; i < section_count; ++i) {
    uint64_t s = optional + optional_size + 40u * i;
    sections.push_back({file.U32(s + 12), file.U32(s + 8), file.U32(s + 20), file.U32(s + 16)});
  }
  // The file offset of an address and the end of its section's bytes in the
  // file; an address past those bytes (zero-filled in memory) has none.
  auto to_offset = [&](uint32_t rva, uint64_t* offset, uint64_t* end) {
    for (const Section& s : sections) {
      // Only bytes present both in memory and in the file count, and a virtual size of 0 falls
      // back to the raw size: virtual 0x300 with raw 0x200 gives a span of 0x200.
      uint32_t span = s.virtual_size ? std::min(s.virtual_size, s.raw_size) : s.raw_size;
      if (rva >= s.virtual_address && rva - s.virtual_address < span) {
        *offset = uint64_t{s.raw_offset} + (rva - s.virtual_address);
        *end = uint64_t{s.raw_offset} + span;
        return file.Has(*offset, *end - *offset);
      }
    }
    return false;
  };
  uint64_t root = 0, root_end = 0;
  // root is the file offset of the resource section's top directory; every entry target below is
  // relative to it, and root_end bounds every walk.
  if (!to_offset(rsrc_rva, &root, &root_end)) return false;
  // Returns the entry target (offset from the section start, subdirectory
  // bit kept) for `id`, or for the first entry when `id` is 0 or not found.
  auto pick = [&](uint64_t dir, uint32_t id, bool fallback, uint32_t* target) {
    // A directory header is 16 bytes, with its two entry counts at +12 and +14; its 8-byte entries
    // must all end before root_end.
    uint32_t count = uint32_t{file.U16(dir + 12)} + file.U16(dir + 14);
    if (dir > root_end || 16 + 8 * uint64_t{count} > root_end - dir) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t entry = dir + 16 + 8u * i;
      // Each entry holds its name or id at +0 and its target at +4; with fallback the first
      // entry's target is taken when none matches.
      if (file.U32(entry) == id) return *target = file.U32(entry + 4), true;
    }
    if (!fallback || count == 0) return false;
    return *target = file.U32(dir + 16 + 4), true;
  };
  uint32_t type = 0, name = 0, language = 0;
  // The three levels are type, name and language: the first two targets must carry the
  // subdirectory bit, and the last must not, as it leads to a data entry.
  if (!pick(root, kRtVersion, false, &type) || !(type & 0x80000000u)) return false;
  if (!pick(root + (type & 0x7FFFFFFFu), kVsVersionInfo, true, &name) || !(name & 0x80000000u)) {
    return false;
  }
  // id 0 matches a language entry numbered 0 if there is one, else the first entry is taken.
  if (!pick(root + (name & 0x7FFFFFFFu), 0, true, &language) || (language & 0x80000000u)) {
    return false;
  }
  // The data entry holds an address at +0 and a size at +4; the address is translated again
  // because it is not a section offset.
  uint64_t data_entry = root + language;
  if (data_entry > root_end || root_end - data_entry < 16) return false;
  uint64_t data = 0, data_end = 0;
  uint32_t size = file.U32(data_entry + 4);
  // The size must fit within the file bytes of the section that holds the data.
  if (!to_offset(file.U32(data_entry), &data, &data_end) || size > data_end - data) return false;
  return file.Copy(data, size, out);
}

// Finds the RT_VERSION entry of a .res image starting at `begin`.
bool ReadResVersion(const Bytes& file, uint64_t begin, uint64_t end, std::vector<uint8_t>* out) {
  uint64_t entry = begin;
  // Each .res entry begins with its data size and header size; a match needs the type written as
  // the marker 0xFFFF followed by the number kRtVersion.
  while (entry + 8 <= end) {
    uint32_t data_size = file.U32(entry);
    uint32_t header_size = file.U32(entry + 4);
    // With a header size of 0 and a data size of 0, the step below would be 0 and the loop would
    // never advance.
    if (header_size < 8) return false;
    if (uint64_t{header_size} + data_size > end - entry) return false;
    if (file.U16(entry + 8) == 0xFFFF && file.U16(entry + 10) == kRtVersion && data_size > 0) {
      return file.Copy(entry + header_size, data_size, out);
    }
    // Entries start on 4-byte boundaries: a header of 32 plus data of 5 gives 37, rounded up to
    // 40.
    entry += (uint64_t{header_size} + data_size + 3) & ~uint64_t{3};
  }
  return false;
}

// Finds the ".velmo_version" section of a 64-bit little-endian ELF file.
bool ReadElfVersion(const Bytes& file, std::vector<uint8_t>* out) {
  // Besides the magic, byte 4 must be 2, and the fields below are read at the 64-bit header's
  // offsets.
  if (file.U32(0) != 0x464C457F || file.Read(4, 1) != 2) return false;
  uint64_t table = file.U64(0x28);
  // Size of a section header, number of headers, and index of the header for the section-name
  // table.
  uint16_t entry_size = file.U16(0x3A), count = file.U16(0x3C), names = file.U16(0x3E);
  // Every section header, up to its size field, lies inside the file.
  if (entry_size < 0x28 || names >= count || !file.Has(table, uint64_t{count} * entry_size)) {
    return false;
  }
  // The name table's file offset is the +0x18 field of its own header; the first 4 bytes of every
  // header are an offset into that table.
  uint64_t names_offset = file.U64(table + uint64_t{names} * entry_size + 0x18);
  static const char kName[] = ".velmo_version";
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t header = table + uint64_t{i} * entry_size;
    uint64_t name = names_offset + file.U32(header);
    // sizeof kName counts the trailing NUL, so a section named ".velmo_version2" does not match.
    bool match = file.Has(name, sizeof kName);
    for (size_t c = 0; match && c < sizeof kName; ++c) {
      match = file.Read(name + c, 1) == static_cast<uint8_t>(kName[c]);
    }
    if (!match) continue;
    uint64_t offset = file.U64(header + 0x18), size = file.U64(header + 0x20);
    // The first section with the name decides the result, even when its contents hold no version
    // entry.
    return file.Has(offset, size) && ReadResVersion(file, offset, offset + size, out);
  }
  return false;
}

// One node of the VS_VERSIONINFO tree.
struct Node {
  // Offsets into the version data: the node's span, where its value starts, and where its first
  // child may start.
  uint64_t begin = 0, end = 0, value = 0, children = 0;
  uint16_t value_length = 0, type = 0;
  std::string key;
};

bool ReadNode(const Bytes& data, uint64_t begin, uint64_t limit, Node* node) {
  // A node header holds the total length, the value length and the type (1 counts the value in
  // 16-bit words), followed by a NUL-ended UTF-16 key.
  uint16_t length = data.U16(begin);
  if (length < 6 || begin + length > limit) return false;
  node->begin = begin;
  node->end = begin + length;
  node->value_length = data.U16(begin + 2);
  node->type = data.U16(begin + 4);
  std::u16string key;
  uint64_t p = begin + 6;
  for (; p + 2 <= node->end && data.U16(p) != 0; p += 2) key.push_back(data.U16(p));
  node->key = Utf16ToUtf8(key.data(), key.size());
  // Skips the key's NUL and rounds up to 4: a NUL at 0x26 gives 0x28, and a NUL at 0x24 gives 0x28
  // too.
  p = (p + 2 + 3) & ~uint64_t{3};
  node->value = p;
  uint64_t value_bytes = node->type == 1 ? uint64_t{node->value_length} * 2 : node->value_length;
  // The value must lie inside its node, whatever its length says.
  if (p > node->end || value_bytes > node->end - p) return false;
  // Children start after the value on a 4-byte boundary, but never past the node's end.
  node->children = std::min(node->end, (p + value_bytes + 3) & ~uint64_t{3});
  return true;
}

}  // namespace

bool ReadVersionResource(const std::string& path, std::vector<uint8_t>* data) {
  data->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // An empty file, a failed tellg (-1) or a size over the limit gives false.
  if (size <= 0 || static_cast<size_t>(size) > kMaxFileSize) return false;
  in.seekg(0);
  std::vector<uint8_t> file(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(file.data()), size)) return false;
  Bytes bytes(file);
  // Any file not starting with those two bytes goes to the ELF reader, whose own checks reject
  // other formats.
  bool found = bytes.U16(0) == 0x5A4D ? ReadPeVersion(bytes, data) : ReadElfVersion(bytes, data);
  if (!found) data->clear();
  return found;
}

bool QueryVersionBlock(const std::vector<uint8_t>& data, const std::string& sub_block,
                       VersionBlock* block) {
  Bytes bytes(data);
  Node node;
  if (!ReadNode(bytes, 0, data.size(), &node)) return false;
  size_t pos = 0;
  // Leading and repeated backslashes are skipped, so an empty path or a lone backslash returns the
  // root's value, and "\StringFileInfo" finds the same node as "StringFileInfo".
  while (pos < sub_block.size()) {
    while (pos < sub_block.size() && sub_block[pos] == '\\') ++pos;
    if (pos >= sub_block.size()) break;
    size_t next = sub_block.find('\\', pos);
    std::string part = sub_block.substr(pos, next == std::string::npos ? next : next - pos);
    pos = next == std::string::npos ? sub_block.size() : next;
    Node child;
    bool found = false;
    // Siblings follow one another on 4-byte boundaries within the parent. The first child whose
    // key matches without regard to case is taken, and a malformed sibling ends the query with
    // false.
    for (uint64_t p = node.children; !found && p + 6 <= node.end;
         p = (child.end + 3) & ~uint64_t{3}) {
      if (!ReadNode(bytes, p, node.end, &child)) return false;
      found = base::EqualNoCase(child.key, part);
    }
    if (!found) return false;
    node = child;
  }
  // data points into the caller's vector, so it is valid only while that vector is unchanged;
  // length is the raw value length, in words for text.
  block->data = data.data() + node.value;
  block->length = node.value_length;
  return true;
}

PlatformVersion GetPlatformVersion() {
  PlatformVersion version;
  utsname name{};
  // Only the leading major.minor of the release are parsed: "5.15.0-91" gives 5 and 15. Numbers it
  // cannot parse stay 0, and platform_id stays 0.
  if (uname(&name) == 0) std::sscanf(name.release, "%u.%u", &version.major, &version.minor);
  return version;
}

}  // namespace platform
