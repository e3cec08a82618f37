// Text forms: exact floats, ISO 8601 dates, and typed parsing of user input.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "prefsdb/PrefColumn.h"
#include "prefsdb/PrefText.h"
#include "prefsdb/PrefTypes.h"

namespace {

using namespace std::chrono;

// The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
TEST(PrefTextFloats, ShortestTextReadsBackToTheSameBits) {
  std::mt19937 rng(12345);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = rng();
    const float f = std::bit_cast<float>(bits);
    // A NaN has many bit patterns but one text, so its bits cannot be expected back.
    if (std::isnan(f)) continue;
    auto back = PrefText::ParseFloat(PrefText::FormatFloat(f));
    ASSERT_TRUE(back);
    // Compared as bits because 0 and -0 are equal as floats.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), bits) << PrefText::FormatFloat(f);
    ++checked;
  }
  // About 0.4 percent of all patterns are NaN, some 780 of the 200000, so the floor leaves ample
  // room while still catching a loop that skips nearly everything.
  EXPECT_GT(checked, 190000);
  EXPECT_EQ(PrefText::FormatFloat(0.5f), "0.5");
  EXPECT_EQ(PrefText::FormatFloat(-0.f), "-0");
  EXPECT_TRUE(std::isnan(*PrefText::ParseFloat("nan")));
  // The whole text must be a number: a decimal comma, a leading space, a trailing letter or an
  // exponent without digits each make it fail.
  for (const char* bad : {"", "1,5", "0.5x", " 1", "1e", "--1"}) EXPECT_FALSE(PrefText::ParseFloat(bad)) << bad;
}

TEST(PrefTextDates, FormatAndParseAgree) {
  // The last case lies before the epoch, at -3599999999 microseconds. Cutting that toward zero
  // would give day 0, 1970-01-01; it must round down to day -1 and leave 23:00:00.000001 as the
  // time. The year 0 and year 9999 entries are the two ends of the range that can be written.
  const PrefDateTime cases[] = {
      PrefDateTime{},
      sys_days{year{2024} / 2 / 29} + hours{13} + minutes{5} + seconds{9} + microseconds{250000},
      sys_days{year{0} / 1 / 1} + hours{0},
      sys_days{year{9999} / 12 / 31} + hours{23} + minutes{59} + seconds{59} + microseconds{999999},
      sys_days{year{1969} / 12 / 31} + hours{23} + microseconds{1},
  };
  for (PrefDateTime t : cases) {
    std::string text = PrefText::FormatDate(t);
    auto back = PrefText::ParseDate(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, t) << text;
  }
  // 250000 microseconds print as .25: trailing zeros are dropped, and a zero fraction drops the
  // point as well.
  EXPECT_EQ(PrefText::FormatDate(cases[1]), "2024-02-29T13:05:09.25Z");
  EXPECT_EQ(PrefText::FormatDate(PrefDateTime{}), "1970-01-01T00:00:00Z");
  // Years outside 0 to 9999 do not fit the four-digit form, so formatting throws instead of
  // writing text that ParseDate could not read.
  EXPECT_THROW(PrefText::FormatDate(sys_days{year{-1} / 12 / 31} + hours{0}), std::invalid_argument);
  EXPECT_THROW(PrefText::FormatDate(sys_days{year{10000} / 1 / 1} + hours{0}), std::invalid_argument);
}

TEST(PrefTextDates, AcceptedAndRefusedForms) {
  const PrefDateTime noon = sys_days{year{2024} / 5 / 6} + hours{12};
  struct Case {
    const char* text;
    std::optional<PrefDateTime> want;
  };
  // An offset is subtracted to reach UTC: 14:00+02:00 is 12:00, and 10:30-01:30 is 10:30 plus
  // 1:30, again 12:00. A missing zone means UTC, a missing time means midnight, and seconds may be
  // left out, but an hour needs its minutes and a zone needs a time. Seven fraction digits are
  // refused since microseconds hold six.
  const Case cases[] = {
      {"2024-05-06T12:00:00Z", noon},
      {"2024-05-06 12:00", noon},
      {"2024-05-06T14:00:00+02:00", noon},
      {"2024-05-06T10:30-01:30", noon},
      {"2024-05-06", noon - hours{12}},
      {"2024-05-06T12:00:00.000001", noon + microseconds{1}},
      {"2024-05-06T12:00:00.1234567", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-05-06T24:00", std::nullopt},
      {"2024-05-06T12", std::nullopt},
      {"2024-5-6", std::nullopt},
      {"2024-05-06Z", std::nullopt},
      {"2024-05-06T12:00:00Zjunk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PrefText::ParseDate(c.text), c.want) << c.text;
}

TEST(PrefTextParse, UserTextByTypeName) {
  struct Case {
    const char* type;
    const char* text;
    std::optional<PrefValue> want;
  };
  // Numbers are refused when out of range, not wrapped: 2147483648 is one past the largest int and
  // 256 one past the largest byte. Quaternion text is x,y,z,w while glm::quat takes w first, so
  // "0,0,0,1" equals quat(1, 0, 0, 0). Apostrophes stay as typed here; backticks come in only when
  // an SQL literal is built.
  const Case cases[] = {
      {"int", "42", 42},
      {"int", "+7", 7},
      {"int", "2147483648", std::nullopt},
      {"int", "0.5", std::nullopt},
      {"long", "-9223372036854775808", std::int64_t{INT64_MIN}},
      {"byte", "255", std::uint8_t{255}},
      {"byte", "256", std::nullopt},
      {"byte", "-1", std::nullopt},
      {"bool", "true", true},
      {"bool", "0", false},
      {"bool", "yes", std::nullopt},
      {"float", "0.5", 0.5f},
      {"float", "abc", std::nullopt},
      {"string", "any 'text'", "any 'text'"},
      {"Vector2", "1,2", glm::vec2(1, 2)},
      {"Vector2", "1, 2", glm::vec2(1, 2)},
      {"Vector2", "1,2,3", std::nullopt},
      {"Vector3", "1,2", std::nullopt},
      {"Quaternion", "0,0,0,1", glm::quat(1, 0, 0, 0)},
      {"Color", "1,0.5,0,1", PrefColor{1, 0.5f, 0, 1}},
      {"Rect", "0,0,10,20", PrefRect{0, 0, 10, 20}},
      {"DateTime", "2000-01-01", PrefDateTime{sys_days{year{2000} / 1 / 1}}},
      {"DateTime", "yesterday", std::nullopt},
      {"GameObject", "Court/Goal", SceneObjectRef{"Court/Goal"}},
      {"Sprite", "", std::nullopt},
      {"Resource", "Material:Balls/red", EngineObjectRef{"Material", "Balls/red"}},
      {"Resource", "Balls/red", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    // The result of Find is dereferenced unchecked, so each type in the table must be a known
    // name.
    auto got = PrefText::Parse(*PrefTypes::Find(c.type), c.text, error);
    EXPECT_EQ(got, c.want) << c.type << " " << c.text;
    // The error text is filled exactly when there is no value; callers may rely on either one.
    EXPECT_EQ(error.empty(), c.want.has_value()) << c.type << " " << c.text;
  }
}

TEST(PrefColumnForms, ReferencesSurviveSeparatorsAndMalformedCellsReadAsNone) {
  const PrefTypeInfo& go = *PrefTypes::Find("GameObject");
  const PrefTypeInfo& res = *PrefTypes::Find("Resource");
  // '|' separates the parts and '%' starts an escape, so both must be escaped themselves. Without
  // that, the literal "%7C" in the first path would come back as '|'. Both kinds decode under the
  // GameObject type, so the cell's own text tells them apart.
  for (const PrefValue& v : {PrefValue(SceneObjectRef{"a|b%7C|%"}),
                             PrefValue(SqlResource{"T|", "%25", "|p|", INT64_MIN})})
    EXPECT_EQ(PrefColumn::Decode(go, PrefColumn::Encode(v)), v);
  EXPECT_EQ(PrefColumn::Decode(res, PrefColumn::Encode(EngineObjectRef{"Mat|x", "p%"})),
            PrefValue(EngineObjectRef{"Mat|x", "p%"}));
  for (const char* bad : {"object:", "sprite:x", "engine:onlyone", "resource:a|b|c", "resource:a|b|c|1x",
                          "object:bad%escape", "plain"}) {
    // Cells starting with 'o' are read as GameObject, the rest as Resource. "object:" alone is the
    // one valid cell, a reference with an empty path; the others lack a part, carry junk after the
    // number, break an escape or have no known prefix.
    PrefValue got = PrefColumn::Decode(bad[0] == 'o' ? go : res, SqlValue(std::string(bad)));
    if (std::string_view(bad) == "object:") EXPECT_EQ(got, PrefValue(SceneObjectRef{""}));
    else EXPECT_TRUE(got.IsNone()) << bad;
  }
  // Out-of-range integers must read as none instead of being narrowed: 1 << 40 cut to 32 bits
  // would be 0, and 300 cut to a byte would be 44.
  EXPECT_TRUE(PrefColumn::Decode(*PrefTypes::Find("int"), SqlValue(std::int64_t{1} << 40)).IsNone());
  EXPECT_TRUE(PrefColumn::Decode(*PrefTypes::Find("byte"), SqlValue(std::int64_t{300})).IsNone());
  EXPECT_TRUE(PrefColumn::Decode(*PrefTypes::Find("Vector2"), SqlValue(std::string("1"))).IsNone());
}

}  // namespace
