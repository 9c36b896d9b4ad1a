#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One line of a record text: Name=Value, or a line without "=" that has no
// name and is never found by a lookup.
class TSysInfoEntry {
 public:
  explicit TSysInfoEntry(std::string line);

  const std::string& Line() const { return FLine; }
  bool HasName() const { return FNameEnd != std::string::npos; }
  // The text before the first "="; empty without one.
  std::string_view Name() const;
  // Everything after the first "="; empty without one.
  std::string_view Value() const;

 private:
  std::string FLine;
  size_t FNameEnd;
};

// The ordered entries of a record text with an index of names beside them,
// so that a lookup costs the same on a record of ten entries as on one of a
// hundred thousand. Names are compared without regard to case (ASCII and the
// Latin-1 letters); a lookup finds the first entry of a name.
class TSysInfoList {
  using Entries = std::list<TSysInfoEntry>;

 public:
  using const_iterator = Entries::const_iterator;

  TSysInfoList() = default;
  // Built from a record text (see SetText).
  explicit TSysInfoList(std::string_view text);
  // Copies would carry an index into the other list's entries.
  TSysInfoList(const TSysInfoList&) = delete;
  TSysInfoList& operator=(const TSysInfoList&) = delete;

  // Replaces every entry by the lines of `text`: split at CR LF, lone LF or
  // lone CR; a break at the very end adds no empty line; a NUL ends the text.
  void SetText(std::string_view text);
  // Every entry followed by CR LF; no entries give the empty text.
  std::string Text() const;

  size_t Count() const { return FEntries.size(); }
  const_iterator begin() const { return FEntries.begin(); }
  const_iterator end() const { return FEntries.end(); }

  // The first entry named `name`, or nullptr.
  const TSysInfoEntry* Find(std::string_view name) const;
  // The value of the first entry named `name` as stored; empty when absent.
  std::string Value(std::string_view name) const;
  // Replaces the first entry named `name` in place by name=value, or adds
  // one at the end; an empty value removes the first entry instead.
  void SetValue(std::string_view name, std::string_view value);
  // Appends one entry as it stands.
  void Add(std::string line);
  // Appends the lines of `text` (split as by SetText).
  void AddText(std::string_view text);
  // Takes over each line of `other` in order: a name present here is set to
  // its value (an empty value removes it), any other line is added at the end
  // as name=value. A list merged with itself takes over a copy of its lines.
  void Merge(const TSysInfoList& other);

 private:
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Every entry of one name, in list order: the front is the one a lookup
  // finds, the others take its place when it is removed.
  using Index =
      std::unordered_map<std::string, std::vector<Entries::iterator>, FoldedHash, FoldedEqual>;

  void Clear();

  Entries FEntries;
  Index FIndex;
};
