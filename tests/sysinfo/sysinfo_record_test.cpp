/*
 * Tests for TSysInfo, the typed record over a TSysInfoList. Values are stored with a trailing type
 * tag such as <S>, <N>, <B> or <Y>, and the tests cover reading strings, integers, booleans and
 * hex-encoded binary. Typed writes update the list and also log each write as a pending line in
 * ModifiedValues, while the raw write does not. The suite also checks the SysInfoException failure
 * marker and MergeSysInfo on plain texts, with TextRecord giving each test a record over its own
 * text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/exception.h"
#include "platform/text_encoding.h"
#include "sysinfo/uNvSysInfoGW.h"
#include "test_support.h"

namespace {

// A record over its own text with the raw write open for the tests.
class TextRecord : private TSysInfoOwner, public TSysInfo {
 public:
  // TSysInfoOwner is listed first among the bases, so it is constructed first and FOwnedSysInfoR
  // exists before TSysInfo receives it.
  explicit TextRecord(const std::string& text) : TSysInfoOwner(text), TSysInfo(FOwnedSysInfoR) {}
  using TSysInfo::WriteRaw;
};

// Only the exact upper-case <S> tag is removed, every occurrence of it ("ab<S>cd<S>" reads
// "abcd"). Other tags and a lower-case <s> come back as stored, and "=" inside a value survives.
TEST(SysInfoRecord, ReadStringRemovesEveryTextTagOnly) {
  TextRecord record(
      "ConfigDir=C:\\Datos<S>\r\nMixed=ab<S>cd<S>\r\nFlag=True<B>\r\n"
      "DictionaryCnxnStr=Provider=SQLOLEDB;Data Source=SRV<S>\r\nLower=x<s>\r\n");
  EXPECT_EQ(record.ReadString("configdir"), "C:\\Datos");
  EXPECT_EQ(record.ReadString("Mixed"), "abcd");
  EXPECT_EQ(record.ReadString("Flag"), "True<B>");
  EXPECT_EQ(record.ReadString("DictionaryCnxnStr"), "Provider=SQLOLEDB;Data Source=SRV");
  EXPECT_EQ(record.ReadString("Lower"), "x<s>");
  EXPECT_EQ(record.ReadString("Absent"), "");
}

struct IntegerCase {
  const char* stored;  // nullptr: no entry
  int32_t expected;
};

class ReadIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsOrFallsBack) {
  const auto& c = GetParam();
  TextRecord record(c.stored ? std::string("Port=") + c.stored : std::string("Other=1"));
  // "PORT" is looked up against "Port", so every case also checks case-insensitive names. -7 makes
  // the fallback visible.
  EXPECT_EQ(record.ReadInteger("PORT", -7), c.expected);
}

// Missing and empty values return the default. Otherwise <N> is removed even mid-text ("1<N>2"
// reads 12), a leading sign is accepted, and both ends of the int32 range parse.
INSTANTIATE_TEST_SUITE_P(Values, ReadIntegerTest,
                         testing::Values(IntegerCase{nullptr, -7}, IntegerCase{"", -7},
                                         IntegerCase{"12<N>", 12}, IntegerCase{"12", 12},
                                         IntegerCase{"-45<N>", -45}, IntegerCase{"+8<N>", 8},
                                         IntegerCase{"1<N>2", 12},
                                         IntegerCase{"2147483647<N>", 2147483647},
                                         IntegerCase{"-2147483648<N>", INT32_MIN}));

class ReadIntegerErrorTest : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// The message quotes the value with <N> removed but other tags kept ("12<S>" stays whole), and a
// failed read leaves the stored text unchanged.
TEST_P(ReadIntegerErrorTest, RaisesWithTheTextWithoutItsTag) {
  TextRecord record(std::string("Port=") + GetParam().first);
  EXPECT_EQ(MessageOf([&] { record.ReadInteger("Port", 0); }), GetParam().second);
  EXPECT_EQ(record.ReadRaw("Port"), GetParam().first);  // unchanged
}

// A value that is only a tag becomes empty text and raises rather than returning the default. One
// past INT32_MAX raises instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadIntegerErrorTest,
    testing::Values(std::make_pair("<N>", "'' is not a valid integer value"),
                    std::make_pair("abc<N>", "'abc' is not a valid integer value"),
                    std::make_pair("12<S>", "'12<S>' is not a valid integer value"),
                    std::make_pair("1.5<N>", "'1.5' is not a valid integer value"),
                    std::make_pair("-<N>", "'-' is not a valid integer value"),
                    std::make_pair("2147483648<N>", "'2147483648' is not a valid integer value")));

struct BoolCase {
  const char* stored;  // nullptr: no entry
  bool aDefault;
  bool expected;
};

class ReadBoolTest : public testing::TestWithParam<BoolCase> {};

TEST_P(ReadBoolTest, ReadsOrFallsBack) {
  const auto& c = GetParam();
  TextRecord record(c.stored ? std::string("Flag=") + c.stored : std::string());
  EXPECT_EQ(record.ReadBool("flag", c.aDefault), c.expected);
}

// "true" in any case, or any integer, is accepted. Nonzero such as "-3<B>" is true and any zero
// such as "000" is false. Missing or empty entries return the default.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadBoolTest,
    testing::Values(BoolCase{"True<B>", false, true}, BoolCase{"true<B>", false, true},
                    BoolCase{"TRUE", false, true}, BoolCase{"1", false, true},
                    BoolCase{"-3<B>", false, true}, BoolCase{"False<B>", true, false},
                    BoolCase{"0<B>", true, false}, BoolCase{"000", true, false},
                    BoolCase{nullptr, true, true}, BoolCase{nullptr, false, false},
                    BoolCase{"", true, true}));

// Other text raises, quoting the value without <B>. A tag-only value raises with empty quotes,
// unlike an empty value, which returns the default.
TEST(SysInfoRecord, ReadBoolRaisesOnOtherText) {
  TextRecord record("Flag=yes<B>\r\nTagOnly=<B>\r\n");
  EXPECT_EQ(MessageOf([&] { record.ReadBool("Flag", true); }),
            "'yes' is not a valid boolean value");
  EXPECT_EQ(MessageOf([&] { record.ReadBool("TagOnly", true); }),
            "'' is not a valid boolean value");
}

// The lower-case "description" rewrites the existing line with that spelling, and the empty string
// is stored as "<S>" alone rather than removing the entry. Two Port writes leave one line in the
// list but two in the log, in call order. Binary is stored as hex digits, "abc" as 616263.
// SetModifiedValues("") clears only the log.
TEST(SysInfoRecord, TypedWritesStoreTaggedValuesAndPendingLines) {
  TextRecord record("Description=old<S>\r\n");
  EXPECT_TRUE(record.WriteString("description", ""));
  EXPECT_TRUE(record.WriteInteger("Port", 9097));
  EXPECT_TRUE(record.WriteInteger("Port", -12));
  EXPECT_TRUE(record.WriteBool("Launch", true));
  EXPECT_TRUE(record.WriteBool("Mono", false));
  EXPECT_TRUE(record.WriteBinary("Blob", "abc"));
  EXPECT_EQ(
      record.SysInfoR().Text(),
      "description=<S>\r\nPort=-12<N>\r\nLaunch=True<B>\r\nMono=False<B>\r\nBlob=616263<Y>\r\n");
  EXPECT_EQ(record.ModifiedValues(),
            "description=<S>\r\nPort=9097<N>\r\nPort=-12<N>\r\nLaunch=True<B>\r\n"
            "Mono=False<B>\r\nBlob=616263<Y>\r\n");
  record.SetModifiedValues("");
  EXPECT_EQ(record.ModifiedValues(), "");
  EXPECT_EQ(record.ReadString("Description"), "");
}

// WriteRaw edits the list as SetValue does, with an empty value removing A, but adds nothing to
// ModifiedValues.
TEST(SysInfoRecord, RawWriteLeavesPendingChangesAlone) {
  TextRecord record("A=1<N>\r\n");
  record.WriteRaw("B", "x");
  record.WriteRaw("A", "");
  EXPECT_EQ(record.SysInfoR().Text(), "B=x\r\n");
  EXPECT_EQ(record.ModifiedValues(), "");
}

TEST(SysInfoRecord, BinaryRoundTripsThroughTheAnsiCodePage) {
  // The stored hex depends on converting the text to the ANSI code page before encoding, and the
  // read converts back.
  if (platform::AnsiCodePage() != 1252)
    GTEST_SKIP() << "the expected bytes are those of code page 1252";
  TextRecord record("");
  record.WriteBinary("Blob", "año");  // ñ is one byte, F1, in the ANSI code page
  EXPECT_EQ(record.ReadRaw("Blob"), "61F16F<Y>");
  EXPECT_EQ(record.ReadBinary("Blob", "d"), "año");
}

TEST(SysInfoRecord, ReadBinaryDecodesPairsAndFallsBack) {
  // An invalid pair yields a zero byte ("4G" then "41" gives "\0A"), an odd trailing digit is
  // dropped, and lower-case hex is accepted. Empty or absent values fall back to the default.
  TextRecord record("Bad=4G41<Y>\r\nOdd=414<Y>\r\nLower=6a<Y>\r\nEmpty=\r\n");
  EXPECT_EQ(record.ReadBinary("Bad", "d"), std::string("\0A", 2));
  EXPECT_EQ(record.ReadBinary("Odd", "d"), "A");
  EXPECT_EQ(record.ReadBinary("Lower", "d"), "j");
  EXPECT_EQ(record.ReadBinary("Empty", "d"), "d");
  EXPECT_EQ(record.ReadBinary("Absent", "d"), "d");
}

// StrToHex writes two upper-case digits per byte. HexToStr reverses it, ignoring an unpaired last
// digit and turning a pair with a non-hex digit into zero.
TEST(SysInfoRecord, HexConversions) {
  EXPECT_EQ(StrToHex(""), "");
  EXPECT_EQ(StrToHex(std::string("\x00\x0f\xff\x7f", 4)), "000FFF7F");
  EXPECT_EQ(HexToStr("000FFF7F"), std::string("\x00\x0f\xff\x7f", 4));
  EXPECT_EQ(HexToStr("ff0"), "\xff");
  EXPECT_EQ(HexToStr("zz41"), std::string("\0A", 2));
  EXPECT_EQ(HexToStr(""), "");
}

// The marker is found in any case and its message is everything after the first "=", so "x=y"
// stays whole. An empty first marker means no failure even when a later one has text, because
// lookup takes the first.
TEST(SysInfoRecord, FailureMarker) {
  TextRecord failed("SysInfoException=Servicio detenido");
  EXPECT_TRUE(failed.HasException());
  EXPECT_EQ(failed.GetExceptionMessage(), "Servicio detenido");
  TextRecord any_case("sysinfoexception=x=y\r\n");
  EXPECT_EQ(any_case.GetExceptionMessage(), "x=y");
  TextRecord empty_marker("SysInfoException=\r\nSysInfoException=later\r\n");
  EXPECT_FALSE(empty_marker.HasException());
  TextRecord none("A=1");
  EXPECT_FALSE(none.HasException());
  EXPECT_EQ(none.GetExceptionMessage(), "");
}

struct MergeCase {
  const char* name;
  const char* current;
  const char* incoming;
  const char* merged;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, Merges) {
  const auto& c = GetParam();
  EXPECT_EQ(TSysInfo::MergeSysInfo(c.current, c.incoming), c.merged);
}

// Merged text always ends each entry with CRLF. An incoming empty value removes an existing name
// but is added for a new one, and the failure marker merges like any entry.
INSTANTIATE_TEST_SUITE_P(
    Texts, MergeTest,
    testing::Values(MergeCase{"SetsAndAdds", "A=1\r\nB=2\r\n", "B=3\r\nC=4",
                              "A=1\r\nB=3\r\nC=4\r\n"},
                    MergeCase{"EmptyValueRemoves", "A=1\r\nB=2\r\n", "B=", "A=1\r\n"},
                    MergeCase{"EmptyValueOfNewNameIsAdded", "A=1", "Z=", "A=1\r\nZ=\r\n"},
                    MergeCase{"NameSpelledAsIncoming", "port=1", "PORT=2", "PORT=2\r\n"},
                    MergeCase{"FailureMarkerAdded", "A=1", "SysInfoException=Caido",
                              "A=1\r\nSysInfoException=Caido\r\n"},
                    MergeCase{"EmptyBoth", "", "", ""},
                    MergeCase{"LineWithoutEqualsAddsAnEmptyName", "A=1", "junk", "A=1\r\n=\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
