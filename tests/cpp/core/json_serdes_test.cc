// The struct serialiser: item protocol in both directions, JSON text and the output of doubles.
#include "core/json_serdes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace serdes_test {

// Deriving through the CRTP base lets a member function of TestSerializer be given to AddItem as a
// converter, as DefineStruct for Ticket does.
class TestSerializer : public json_serdes::Serializer<TestSerializer> {
 public:
  // A converter of the derived class: only upper-case ASCII texts are accepted when reading.
  bool ProcessUpperCase(std::string& member, rapidjson::Value& value) {
    // Writing just reuses the string converter. When reading, true means failure: a non-string or
    // any byte outside A to Z returns true, leaving the member alone and flagging a read error. An
    // empty string passes the loop and is accepted.
    if (writing()) return ProcessString(member, value);
    if (!value.IsString()) return true;
    for (const char* p = value.GetString(); *p != '\0'; ++p) {
      if (*p < 'A' || *p > 'Z') return true;
    }
    member = value.GetString();
    return false;
  }
};

// Non-zero defaults let a read that leaves a member alone be told apart from one that writes zero
// or empty.
struct Scalars {
  int32_t i = -7;
  int64_t l = -7;
  double d = -7.5;
  std::string s = "keep";
  bool b = true;
};

struct Leg {
  std::string symbol;
  int32_t volume = 0;
};

// Covers a nested struct, lists of ints, texts and structs, a member with its own converter
// (default "A") and a double.
struct Ticket {
  std::string id;
  Leg leg;
  std::vector<int32_t> codes;
  std::vector<std::string> names;
  std::vector<Leg> legs;
  std::string code = "A";
  double price = 0;
};

struct OneDouble {
  double value = 0;
};

struct Empty {};

// The order of the item calls is the key order of the written object, as CompactTextInItemOrder
// checks.
void DefineStruct(TestSerializer* s, Scalars& x) {
  s->AddItemInt(x.i, "i");
  s->AddItemInt64(x.l, "l");
  s->AddItemDouble(x.d, "d");
  s->AddItemString(x.s, "s");
  s->AddItemBool(x.b, "b");
}

void DefineStruct(TestSerializer* s, Leg& x) {
  s->AddItemString(x.symbol, "symbol");
  s->AddItemInt(x.volume, "volume");
}

void DefineStruct(TestSerializer* s, Ticket& x) {
  s->AddItemString(x.id, "id");
  s->AddItemStruct(x.leg, "leg");
  s->AddItemArray(x.codes, "codes");
  s->AddItemArray(x.names, "names");
  s->AddItemArray(x.legs, "legs");
  // Registers the derived converter as a member pointer, used both when writing and when reading.
  s->AddItem(x.code, "code", &TestSerializer::ProcessUpperCase);
  s->AddItemDouble(x.price, "price");
}

void DefineStruct(TestSerializer* s, OneDouble& x) { s->AddItemDouble(x.value, "x"); }

// No items, so writing gives "{}" and reading changes nothing.
void DefineStruct(TestSerializer*, Empty&) {}

template <typename S>
std::string ToText(S& object) {
  TestSerializer serializer;
  serializer.WriteStruct(object);
  std::string text = "stale";
  EXPECT_TRUE(serializer.SerializerToJsonText(text));
  return text;
}

// Read `json` into `object`; return the read-error flag.
template <typename S>
bool Read(const std::string& json, S& object) {
  TestSerializer serializer;
  EXPECT_TRUE(serializer.ParseText(json)) << json;
  serializer.ReadStruct(object);
  return serializer.read_error();
}

bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// ---- output of doubles ----------------------------------------------------------------------

struct DoubleCase {
  const char* name;
  double value;
  const char* text;
};

class DoubleOutput : public testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleOutput, WritesExpectedText) {
  OneDouble object{GetParam().value};
  EXPECT_EQ(ToText(object), std::string("{\"x\":") + GetParam().text + "}");
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// NaN of either sign becomes the string "-", and infinities are written bare as Infinity and
// -Infinity. Whole values keep ".0", including -0.0. Other values get the shortest digits that
// read back exactly, switching to exponent form at the extremes.
INSTANTIATE_TEST_SUITE_P(
    Values, DoubleOutput,
    testing::Values(DoubleCase{"NanIsDashString", kNan, "\"-\""},
                    DoubleCase{"NegativeNanIsDashString", -kNan, "\"-\""},
                    DoubleCase{"PositiveInfinityBare", kInf, "Infinity"},
                    DoubleCase{"NegativeInfinityBare", -kInf, "-Infinity"},
                    DoubleCase{"WholeKeepsPointZero", 1.0, "1.0"},
                    DoubleCase{"LargeWholeKeepsPointZero", 123456789.0, "123456789.0"},
                    DoubleCase{"NegativeWholeKeepsPointZero", -3.0, "-3.0"},
                    DoubleCase{"ZeroKeepsPointZero", 0.0, "0.0"},
                    DoubleCase{"NegativeZero", -0.0, "-0.0"},
                    DoubleCase{"ShortestTenth", 0.1, "0.1"},
                    DoubleCase{"ShortestThird", 1.0 / 3.0, "0.3333333333333333"},
                    DoubleCase{"TinyDenormal", 5e-324, "5e-324"},
                    DoubleCase{"Huge", 1e300, "1e300"}),
    [](const testing::TestParamInfo<DoubleCase>& info) { return std::string(info.param.name); });

TEST(DoubleOutput, FiniteValuesReadBackExactly) {
  // 0.1 + 0.2 is not 0.3 in binary. 4503599627370497 is 2^52 + 1, still exact, and written with
  // ".0". Equality is exact, not approximate.
  for (double value : {0.1, 0.1 + 0.2, 2.5e-8, 1.7976931348623157e308, -123.456, 4503599627370497.0, 3.141592653589793}) {
    OneDouble written{value};
    OneDouble read;
    EXPECT_FALSE(Read(ToText(written), read));
    EXPECT_EQ(read.value, value);
  }
}

// Bare -Infinity reads back without error. The "-" written for NaN reads as NaN with no error, as
// any non-number does for a double.
TEST(DoubleOutput, InfinityReadsBackAndDashReadsAsNan) {
  OneDouble read{1.0};
  EXPECT_FALSE(Read("{\"x\":-Infinity}", read));
  EXPECT_EQ(read.value, -kInf);
  OneDouble nan_written{kNan};
  OneDouble nan_read{1.0};
  EXPECT_FALSE(Read(ToText(nan_written), nan_read));
  EXPECT_TRUE(std::isnan(nan_read.value));
}

// ---- writing --------------------------------------------------------------------------------

TEST(Writing, CompactTextInItemOrder) {
  // -9007199254740993 is -(2^53 + 1), which no double holds, so the exact text shows int64 is
  // written as an integer. The string escapes quote and backslash only, leaving slash and
  // multi-byte text as is.
  Scalars scalars{42, -9007199254740993, 2.0, "a\"b\\c/\xE4\xB8\xAD", false};
  EXPECT_EQ(ToText(scalars),
            "{\"i\":42,\"l\":-9007199254740993,\"d\":2.0,\"s\":\"a\\\"b\\\\c/\xE4\xB8\xAD\",\"b\":false}");
}

TEST(Writing, EmptyStructWritesEmptyObject) {
  Empty empty;
  EXPECT_EQ(ToText(empty), "{}");
}

TEST(Writing, StringWithNulWritesAllBytesAndReadsBackCutAtNul) {
  Leg leg{std::string("ab\0cd", 5), 1};
  const std::string text = ToText(leg);
  EXPECT_EQ(text, "{\"symbol\":\"ab\\u0000cd\",\"volume\":1}");
  Leg read;
  EXPECT_FALSE(Read(text, read));
  EXPECT_EQ(read.symbol, "ab");
}

TEST(Writing, SameKeyTwiceGivesTwoMembers) {
  struct Twice {
    int32_t a = 1;
    int32_t b = 2;
  } twice;
  // Sets up by hand what the item calls need (writing mode, an object root and the current value
  // pointing at it), so two items can share a key.
  TestSerializer serializer;
  serializer.set_writing(true);
  serializer.document().SetObject();
  serializer.set_current_value(&serializer.document());
  serializer.AddItemInt(twice.a, "k");
  serializer.AddItemInt(twice.b, "k");
  std::string text;
  serializer.SerializerToJsonText(text);
  // Both members are written. Reading such text keeps the first, as DuplicateKeyFirstWins shows.
  EXPECT_EQ(text, "{\"k\":1,\"k\":2}");
}

// The second WriteStruct must start from an empty root, so the first struct's members are gone.
TEST(Writing, WriteStructStartsFromAnEmptyRoot) {
  TestSerializer serializer;
  Leg first{"SHFE.cu1801", 3};
  serializer.WriteStruct(first);
  Empty second;
  serializer.WriteStruct(second);
  std::string text;
  serializer.SerializerToJsonText(text);
  EXPECT_EQ(text, "{}");
}

TEST(Writing, DocumentDoesNotPointIntoTheStruct) {
  TestSerializer serializer;
  {
    // Longer than the short-string limit, so the text cannot be stored inline in the value. The
    // output then shows it was copied before the struct was overwritten and destroyed.
    Leg leg{"a symbol longer than the short-string limit", 1};
    serializer.WriteStruct(leg);
    leg.symbol.assign(leg.symbol.size(), 'x');
  }
  std::string text;
  serializer.SerializerToJsonText(text);
  EXPECT_EQ(text, "{\"symbol\":\"a symbol longer than the short-string limit\",\"volume\":1}");
}

TEST(Writing, NestedStructsListsAndOwnConvertersRoundTrip) {
  Ticket ticket;
  ticket.id = "t1";
  ticket.leg = {"DCE.m2105", 2};
  ticket.codes = {2, 64};
  ticket.names = {"SSE", ""};
  ticket.legs = {{"a", 1}, {"b", -1}};
  ticket.code = "XY";
  ticket.price = 5.0;
  const std::string text = ToText(ticket);
  EXPECT_EQ(text,
            "{\"id\":\"t1\",\"leg\":{\"symbol\":\"DCE.m2105\",\"volume\":2},\"codes\":[2,64],\"names\":[\"SSE\",\"\"],"
            "\"legs\":[{\"symbol\":\"a\",\"volume\":1},{\"symbol\":\"b\",\"volume\":-1}],\"code\":\"XY\",\"price\":5.0}");
  Ticket read;
  EXPECT_FALSE(Read(text, read));
  // Writing the read ticket again must give the same text, which covers every member.
  EXPECT_EQ(ToText(read), text);
}

// ---- reading scalars ------------------------------------------------------------------------

struct ReadCase {
  const char* name;
  const char* json;
  // Applied to a default Scalars to build the expected result, so each case lists only what it
  // changes.
  std::function<void(Scalars&)> expected_change;  // applied to the defaults
  bool read_error;
};

class ReadScalars : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadScalars, ConvertsOrFlags) {
  Scalars read;
  const bool error = Read(GetParam().json, read);
  Scalars expected;
  GetParam().expected_change(expected);
  EXPECT_EQ(error, GetParam().read_error);
  EXPECT_EQ(read.i, expected.i);
  EXPECT_EQ(read.l, expected.l);
  EXPECT_TRUE(SameDouble(read.d, expected.d)) << read.d << " vs " << expected.d;
  EXPECT_EQ(read.s, expected.s);
  EXPECT_EQ(read.b, expected.b);
}

const auto kUnchanged = [](Scalars&) {};

// Absent keys and a non-object root leave members alone without error, while null is an error.
// Int32 accepts whole floats in range but not fractions, strings or bools. Int64 refuses 2^63
// written as a float. A double takes any number, and a non-number gives NaN without error. Text
// needs a string and a flag needs true or false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadScalars,
    testing::Values(
        // presence
        ReadCase{"AbsentKeysLeaveMembers", "{\"other\":1}", kUnchanged, false},
        ReadCase{"NotAnObjectReadsNothing", "[1,2]", kUnchanged, false},
        ReadCase{"NullSetsErrorAndLeavesMember", "{\"i\":null}", kUnchanged, true},
        ReadCase{"NullDoubleSetsError", "{\"d\":null}", kUnchanged, true},
        ReadCase{"DuplicateKeyFirstWins", "{\"i\":1,\"i\":2}", [](Scalars& x) { x.i = 1; }, false},
        ReadCase{"ErrorDoesNotStopLaterItems", "{\"i\":\"x\",\"d\":2.5}", [](Scalars& x) { x.d = 2.5; }, true},
        // int32
        ReadCase{"IntFromInteger", "{\"i\":5}", [](Scalars& x) { x.i = 5; }, false},
        ReadCase{"IntMinimum", "{\"i\":-2147483648}", [](Scalars& x) { x.i = INT32_MIN; }, false},
        ReadCase{"IntFromWholeFloat", "{\"i\":5.0}", [](Scalars& x) { x.i = 5; }, false},
        ReadCase{"IntFromFractionIsError", "{\"i\":1.5}", kUnchanged, true},
        ReadCase{"IntAboveRangeIsError", "{\"i\":2147483648}", kUnchanged, true},
        ReadCase{"IntFromLargeFloatIsError", "{\"i\":1e10}", kUnchanged, true},
        ReadCase{"IntFromStringIsError", "{\"i\":\"5\"}", kUnchanged, true},
        ReadCase{"IntFromBoolIsError", "{\"i\":true}", kUnchanged, true},
        // int64
        ReadCase{"Int64Exact", "{\"l\":9007199254740993}", [](Scalars& x) { x.l = 9007199254740993; }, false},
        ReadCase{"Int64FromFractionIsError", "{\"l\":0.5}", kUnchanged, true},
        ReadCase{"Int64AboveRangeIsError", "{\"l\":18446744073709551615}", kUnchanged, true},
        ReadCase{"Int64FromFloatAtTwoTo63IsError", "{\"l\":9223372036854775808.0}", kUnchanged, true},
        // double
        ReadCase{"DoubleFromSmallInteger", "{\"d\":3}", [](Scalars& x) { x.d = 3.0; }, false},
        ReadCase{"DoubleFromFiveBillion", "{\"d\":5000000000}", [](Scalars& x) { x.d = 5e9; }, false},
        ReadCase{"DoubleFromLargeNegativeInteger", "{\"d\":-9007199254740992}",
                 [](Scalars& x) { x.d = -9007199254740992.0; }, false},
        ReadCase{"DoubleFromHugeUnsigned", "{\"d\":18446744073709551615}",
                 [](Scalars& x) { x.d = 18446744073709551615.0; }, false},
        ReadCase{"DoubleFromStringIsNanWithoutError", "{\"d\":\"abc\"}", [](Scalars& x) { x.d = kNan; }, false},
        ReadCase{"DoubleFromArrayIsNanWithoutError", "{\"d\":[]}", [](Scalars& x) { x.d = kNan; }, false},
        // text
        ReadCase{"StringReplacesMember", "{\"s\":\"\xE4\xB8\xAD\"}", [](Scalars& x) { x.s = "\xE4\xB8\xAD"; }, false},
        ReadCase{"EmptyString", "{\"s\":\"\"}", [](Scalars& x) { x.s = ""; }, false},
        ReadCase{"StringCutAtNul", "{\"s\":\"ab\\u0000cd\"}", [](Scalars& x) { x.s = "ab"; }, false},
        ReadCase{"StringFromNumberIsError", "{\"s\":5}", kUnchanged, true},
        // flag
        ReadCase{"BoolFromFalse", "{\"b\":false}", [](Scalars& x) { x.b = false; }, false},
        ReadCase{"BoolFromNumberIsError", "{\"b\":0}", kUnchanged, true}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Truncated text fails to parse; a ReadStruct afterwards reads nothing and raises no error.
TEST(Reading, TextThatIsNotJsonReadsNothing) {
  TestSerializer serializer;
  EXPECT_FALSE(serializer.ParseText("{\"i\":"));
  Scalars read;
  serializer.ReadStruct(read);
  EXPECT_FALSE(serializer.read_error());
  EXPECT_EQ(read.i, -7);
}

// ---- reading nested structs, lists and derived converters ----------------------------------

struct NestedCase {
  const char* name;
  const char* json;
  std::function<void(Ticket&)> expected_change;
  bool read_error;
};

class ReadNested : public testing::TestWithParam<NestedCase> {};

// Both sides start with leg {"old", 9} and codes {7}, so a partial update and a replaced list both
// show. They are compared through their written text, which includes every member.
TEST_P(ReadNested, ConvertsOrFlags) {
  Ticket read;
  read.leg = {"old", 9};
  read.codes = {7};
  const bool error = Read(GetParam().json, read);
  Ticket expected;
  expected.leg = {"old", 9};
  expected.codes = {7};
  GetParam().expected_change(expected);
  EXPECT_EQ(error, GetParam().read_error);
  EXPECT_EQ(ToText(read), ToText(expected));
}

// Nested objects update in place, and null there is an error while a non-object is skipped. Errors
// inside or before a nested struct stay set while later items still read. A list is replaced
// whole, or cleared by []. A bad element keeps its slot with a default and flags an error. Struct
// elements start from defaults, e.g. {"symbol":"a"} has volume 0. The derived converter refuses
// lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNested,
    testing::Values(
        NestedCase{"NestedPartialUpdate", "{\"leg\":{\"volume\":4}}", [](Ticket& x) { x.leg.volume = 4; }, false},
        NestedCase{"NestedNullIsError", "{\"leg\":null}", [](Ticket&) {}, true},
        NestedCase{"NestedNotObjectReadsNothing", "{\"leg\":5}", [](Ticket&) {}, false},
        NestedCase{"NestedItemErrorIsKeptAndLaterItemsRead", "{\"leg\":{\"volume\":\"x\"},\"id\":\"z\"}",
                   [](Ticket& x) { x.id = "z"; }, true},
        NestedCase{"ErrorBeforeNestedIsNotLost", "{\"id\":1,\"leg\":{\"volume\":2}}",
                   [](Ticket& x) { x.leg.volume = 2; }, true},
        NestedCase{"ListReplaced", "{\"codes\":[1,2,3]}", [](Ticket& x) { x.codes = {1, 2, 3}; }, false},
        NestedCase{"EmptyListReplaces", "{\"codes\":[]}", [](Ticket& x) { x.codes.clear(); }, false},
        NestedCase{"ListNotArrayIsError", "{\"codes\":{}}", [](Ticket&) {}, true},
        NestedCase{"BadElementKeepsLengthAndDefault", "{\"names\":[\"a\",3,\"c\"]}",
                   [](Ticket& x) { x.names = {"a", "", "c"}; }, true},
        NestedCase{"ListOfStructs", "{\"legs\":[{\"symbol\":\"a\"},{\"volume\":2}]}",
                   [](Ticket& x) { x.legs = {{"a", 0}, {"", 2}}; }, false},
        NestedCase{"DerivedConverterAccepts", "{\"code\":\"QZ\"}", [](Ticket& x) { x.code = "QZ"; }, false},
        NestedCase{"DerivedConverterRefuses", "{\"code\":\"qz\"}", [](Ticket&) {}, true}),
    [](const testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

}  // namespace serdes_test
