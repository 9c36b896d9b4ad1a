/*
 * Tests for TSysInfoList, a list of name=value entries. Text is split into entries on CR, LF or
 * CRLF, and Text() rebuilds it with CRLF after each entry. Lookup ignores case and finds the first
 * entry whose name matches. SetValue and Merge edit the list in place. The two parameterized
 * suites trace splitting and self-merging case by case, and the last test makes random edits
 * against a plain vector searched from the front, checking after every step that the list's index
 * agrees with that model.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sysinfo/uNvSysInfoGW.h"
#include "sysinfo/uNvSysInfoList.h"

namespace {

// Gathers each entry's Line() in list order, so a whole list can be compared against one expected
// vector.
std::vector<std::string> Lines(const TSysInfoList& list) {
  std::vector<std::string> lines;
  for (const auto& entry : list) lines.push_back(entry.Line());
  return lines;
}

// The name becomes the test's suffix through the naming lambda at the end of the instantiation, so
// it must be usable as an identifier.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsIntoEntries) {
  const auto& c = GetParam();
  TSysInfoList list(c.text);
  EXPECT_EQ(Lines(list), c.lines);
}

// CRLF is one break but LF followed by CR is two, so "A=1\n\rB=2" yields an empty middle entry. A
// final break adds no trailing empty entry, yet a lone "\r\n" still yields one empty entry. The
// explicit length 14 keeps the embedded NUL inside the string, and everything after it is dropped.
INSTANTIATE_TEST_SUITE_P(
    RecordText, SplitTest,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoBreakAtEnd", "A=1", {"A=1"}},
                    SplitCase{"CrLf", "A=1\r\nB=2\r\n", {"A=1", "B=2"}},
                    SplitCase{"LoneLf", "A=1\nB=2", {"A=1", "B=2"}},
                    SplitCase{"LoneCr", "A=1\rB=2\r", {"A=1", "B=2"}},
                    SplitCase{"LfCrIsTwoBreaks", "A=1\n\rB=2", {"A=1", "", "B=2"}},
                    SplitCase{"EmptyLinesKept", "A=1\r\n\r\n\r\nB=2", {"A=1", "", "", "B=2"}},
                    SplitCase{"OnlyABreak", "\r\n", {""}},
                    SplitCase{
                        "NulEndsText", std::string("A=1\r\nB=2\0C=3\r\n", 14), {"A=1", "B=2"}},
                    SplitCase{"ValueWithEquals", "K=a=b==c", {"K=a=b==c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// CRLF follows every entry, including the last one and ones without "=", so "B=" becomes "B=\r\n".
// An empty list gives empty text, not a lone break.
TEST(SysInfoList, TextEndsEveryEntryWithCrLf) {
  EXPECT_EQ(TSysInfoList("A=1\nNoName\n\nB=").Text(), "A=1\r\nNoName\r\n\r\nB=\r\n");
  EXPECT_EQ(TSysInfoList("").Text(), "");
}

// Only the first "=" separates name from value, so a connection-string value keeps its own "="
// signs. A line with no "=" has neither a name nor a value.
TEST(SysInfoList, NameAndValueSplitAtFirstEquals) {
  TSysInfoEntry entry("DictionaryCnxnStr=Provider=SQLOLEDB;Data Source=SRV<S>");
  EXPECT_EQ(entry.Name(), "DictionaryCnxnStr");
  EXPECT_EQ(entry.Value(), "Provider=SQLOLEDB;Data Source=SRV<S>");
  TSysInfoEntry bare("no separator");
  EXPECT_FALSE(bare.HasName());
  EXPECT_EQ(bare.Name(), "");
  EXPECT_EQ(bare.Value(), "");
}

TEST(SysInfoList, LookupIgnoresCaseAndFindsTheFirst) {
  // Three lines share the name once case is ignored, and the first, "one", wins. The bare
  // "ConfigDir" line is never a match. Non-ASCII letters fold as well (Ñ with ñ). A missing name
  // gives an empty Value and a null Find.
  TSysInfoList list("ConfigDir=one\r\nCONFIGDIR=two\r\nConfigDir\r\nAÑO=2024\r\n");
  EXPECT_EQ(list.Value("configdir"), "one");
  EXPECT_EQ(list.Value("año"), "2024");
  EXPECT_EQ(list.Value("Año"), "2024");
  EXPECT_EQ(list.Value("Missing"), "");
  EXPECT_EQ(list.Find("Missing"), nullptr);
}

// The letters of Windows-1252 outside Latin-1 fold too.
TEST(SysInfoList, LookupFoldsEveryWindows1252Letter) {
  // Each upper-case name is looked up by its lower-case letter: Š with š, Œ with œ, Ž with ž, Ÿ
  // with ÿ.
  TSysInfoList list("ŠKODA=1\r\nŒUVRE=2\r\nŽUPA=3\r\nŸ=4\r\n");
  EXPECT_EQ(list.Value("škoda"), "1");
  EXPECT_EQ(list.Value("œuvre"), "2");
  EXPECT_EQ(list.Value("župa"), "3");
  EXPECT_EQ(list.Value("ÿ"), "4");
}

// A bare line has no name, so SetValue does not replace it and appends a new "ConfigDir=x" after
// it.
TEST(SysInfoList, LineWithoutEqualsIsNeverFound) {
  TSysInfoList list("ConfigDir\r\n");
  EXPECT_EQ(list.Find("ConfigDir"), nullptr);
  list.SetValue("ConfigDir", "x");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"ConfigDir", "ConfigDir=x"}));
}

// A replacement keeps the entry's position but rewrites the whole line with the caller's spelling,
// so "port=1" becomes "Port=2". An unknown name is appended at the end.
TEST(SysInfoList, SetReplacesInPlaceWithTheWritersSpelling) {
  TSysInfoList list("A=1\r\nport=1\r\nB=2\r\n");
  list.SetValue("Port", "2");
  EXPECT_EQ(list.Text(), "A=1\r\nPort=2\r\nB=2\r\n");
  list.SetValue("C", "3");
  EXPECT_EQ(list.Text(), "A=1\r\nPort=2\r\nB=2\r\nC=3\r\n");
}

// An empty value deletes only the first matching entry, which uncovers "k=second" for lookup. A
// third removal finds nothing. Setting the name again then appends, and the index finds the new
// line.
TEST(SysInfoList, EmptyValueRemovesTheFirstAndUncoversTheNext) {
  TSysInfoList list("K=first\r\nX=1\r\nk=second\r\n");
  list.SetValue("K", "");
  EXPECT_EQ(list.Text(), "X=1\r\nk=second\r\n");
  EXPECT_EQ(list.Value("K"), "second");
  list.SetValue("K", "");
  EXPECT_EQ(list.Text(), "X=1\r\n");
  list.SetValue("K", "");  // absent: nothing happens
  EXPECT_EQ(list.Text(), "X=1\r\n");
  list.SetValue("k", "again");
  EXPECT_EQ(list.Value("K"), "again");
}

// After SetText replaces the content, names from the old text must no longer resolve.
TEST(SysInfoList, SetTextDropsTheOldIndex) {
  TSysInfoList list("A=1\r\n");
  list.SetText("B=2\r\n");
  EXPECT_EQ(list.Find("A"), nullptr);
  EXPECT_EQ(list.Value("B"), "2");
}

// "b=3" replaces B=2 in place with its own spelling, "C=4" is new and appended, "A=" removes A=1,
// and "D=" matches nothing, so it is appended with its empty value.
TEST(SysInfoList, MergeSetsKnownNamesAndAddsTheRest) {
  TSysInfoList list("A=1\r\nB=2\r\n");
  list.Merge(TSysInfoList("b=3\r\nC=4\r\nA=\r\nD=\r\n"));
  EXPECT_EQ(list.Text(), "b=3\r\nC=4\r\nD=\r\n");
}

// The incoming lines are read before any is applied, so a list merged with
// itself ends as if merged with a copy of itself.
struct SelfMergeCase {
  const char* name;
  std::string text;
  // Expected text after merging, and also what MergeSysInfo must return for the same text.
  std::string merged;
};

class SelfMergeTest : public testing::TestWithParam<SelfMergeCase> {};

// Besides the text, every name in the expected result must resolve to the same line as it does in
// a freshly parsed list, which checks the index after in-place edits.
TEST_P(SelfMergeTest, BehavesAsMergingACopy) {
  const auto& c = GetParam();
  TSysInfoList list(c.text);
  list.Merge(list);
  EXPECT_EQ(list.Text(), c.merged);
  EXPECT_EQ(TSysInfo::MergeSysInfo(c.text, c.text), c.merged);
  TSysInfoList fresh(c.merged);
  for (const auto& entry : fresh) {
    const TSysInfoEntry* found = list.Find(entry.Name());
    ASSERT_NE(found, nullptr) << entry.Line();
    EXPECT_EQ(found->Line(), fresh.Find(entry.Name())->Line());
  }
}

// In "DuplicatesTakeTheLastValue" both incoming K=1 and k=2 land on the first K, leaving "k=2",
// while the later "k=2" stays. In "RemovalUncoversTheNext" the incoming "B=" removes the first B,
// and "B=2" then matches the second. An incoming bare "Note" has an empty name that matches
// nothing, so it is appended as "=".
INSTANTIATE_TEST_SUITE_P(
    Texts, SelfMergeTest,
    testing::Values(
        SelfMergeCase{"Empty", "", ""},
        SelfMergeCase{"DistinctNamesStay", "A=1\r\nB=2\r\n", "A=1\r\nB=2\r\n"},
        SelfMergeCase{"EmptyValueRemovesItself", "A=1\r\nB=\r\nC=3\r\n", "A=1\r\nC=3\r\n"},
        SelfMergeCase{"LastEmptyValueRemovesItself", "A=1\r\nB=\r\n", "A=1\r\n"},
        SelfMergeCase{"EmptiesRemoveEachDuplicate", "B=\r\nb=\r\n", ""},
        SelfMergeCase{"RemovalUncoversTheNext", "B=\r\nX=0\r\nB=2\r\n", "X=0\r\nB=2\r\n"},
        SelfMergeCase{"DuplicatesTakeTheLastValue", "K=1\r\nX=0\r\nk=2\r\n",
                      "k=2\r\nX=0\r\nk=2\r\n"},
        SelfMergeCase{"LineWithoutEqualsAddsAnEmptyName", "Note\r\nA=1\r\n",
                      "Note\r\nA=1\r\n=\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random edits against a plain vector searched from the front: the index
// must always point at the entry the plain search finds.
TEST(SysInfoList, IndexAgreesWithALinearSearchThroughRandomEdits) {
  // A fixed seed makes every run replay the same sequence of edits.
  std::mt19937 random(20240601);
  // Pairs that differ only in case, plus the empty name, make duplicates and case folding
  // frequent.
  const std::vector<std::string> names = {"Alpha", "ALPHA", "beta", "Beta",
                                          "gamma", "Ñu",    "ñu",   ""};
  // Folds only what these names need: ASCII upper case to lower, and the two-byte encoding of Ñ
  // into that of ñ.
  auto fold = [](std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
      if (s[i] == '\xC3' && i + 1 < s.size() && s[i + 1] == '\x91') s[i + 1] = '\xB1';
    }
    return s;
  };
  std::vector<std::pair<std::string, std::string>> model;  // name, value; no "=" never happens
  // Index of the first entry whose folded name matches, or -1, the same front-first rule the
  // list's Find follows.
  auto model_find = [&](const std::string& name) {
    for (size_t i = 0; i < model.size(); ++i)
      if (fold(model[i].first) == fold(name)) return static_cast<int>(i);
    return -1;
  };
  TSysInfoList list;
  for (int step = 0; step < 4000; ++step) {
    const std::string& name = names[random() % names.size()];
    // About one value in four is empty, so removals happen often.
    std::string value = (random() % 4 == 0) ? "" : std::to_string(random() % 100);
    switch (random() % 3) {
      case 0: {  // set or remove
        // The model mirrors SetValue: append only when absent with a value, erase the first match
        // on an empty value, replace the first match otherwise, and do nothing when absent and
        // empty.
        list.SetValue(name, value);
        int at = model_find(name);
        if (at < 0 && !value.empty()) model.emplace_back(name, value);
        if (at >= 0 && value.empty()) model.erase(model.begin() + at);
        if (at >= 0 && !value.empty()) model[static_cast<size_t>(at)] = {name, value};
        break;
      }
      case 1:  // append a possible duplicate
        // Add appends without any lookup, so one name can appear several times; only its first
        // entry stays visible to Find.
        list.Add(name + "=" + value);
        model.emplace_back(name, value);
        break;
      default: {  // merge a small group
        // The second line always carries "x", so one merge can remove or set a name and then set
        // another, or the same one.
        std::string group = name + "=" + value + "\r\n" + names[random() % names.size()] + "=x\r\n";
        TSysInfoList incoming(group);
        list.Merge(incoming);
        // Incoming lines are applied one at a time in order. Unlike SetValue, an empty value of a
        // name not yet present is still added.
        for (const auto& entry : incoming) {
          std::string n(entry.Name()), v(entry.Value());
          int at = model_find(n);
          if (at < 0)
            model.emplace_back(n, v);
          else if (v.empty())
            model.erase(model.begin() + at);
          else
            model[static_cast<size_t>(at)] = {n, v};
        }
      }
    }
    // After every step the counts must match, and each probe must be found exactly when the model
    // has it, with the same line.
    ASSERT_EQ(list.Count(), model.size()) << "step " << step;
    for (const auto& probe : names) {
      int at = model_find(probe);
      const TSysInfoEntry* found = list.Find(probe);
      ASSERT_EQ(found != nullptr, at >= 0) << "step " << step << " name " << probe;
      if (!found) continue;
      const auto& [name, value] = model[static_cast<size_t>(at)];
      ASSERT_EQ(found->Line(), name + "=" + value) << "step " << step;
    }
  }
}

}  // namespace
