// Every accepted type stores in its own column, reads back exactly, and
// leaves the other value columns empty; floats keep every bit.
#include <bit>
#include <cmath>
#include <limits>

#include "prefsdb/PrefTypes.h"
#include "prefsdb/QuenbySQL.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

using namespace std::chrono;

// One row of the round-trip table: a value written alone, then an array written over it under the
// same key.
struct TypeCase {
  const char* type;
  PrefValue one;
  PrefValue::Array many;
  PrefValue oneBack = {};  // when reading back differs from `one`
};

std::vector<TypeCase> Cases() {
  // A leap day with a fraction that uses all six digits, so rounding to milliseconds or a wrong
  // day count would show.
  const PrefDateTime date = sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} +
                            seconds{58} + microseconds{123456};
  // The texts contain a bar, a slash and a percent sign and the last number is negative, so the
  // round trip shows that such characters come back unchanged.
  const SqlResource res{"Texture", "ball|skin", "Balls/100%", -7};
  // The values lean towards the ends of each range. The text with a NUL inside is given its length
  // of 5, since a plain literal would stop at the NUL. The three reference types also mix their
  // own kind with SqlResource in one array.
  return {
      {"string", "it's a \"test\"", {"", "x", std::string("nul\0!", 5)}, "it`s a \"test\""},
      {"int", std::numeric_limits<std::int32_t>::min(), {0, -1, std::numeric_limits<std::int32_t>::max()}},
      {"bool", true, {false, true}},
      {"float", 0.1f, {-0.f, std::numeric_limits<float>::denorm_min(), 3.4e38f}},
      {"long", std::numeric_limits<std::int64_t>::min(), {std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}},
      {"byte", std::uint8_t{255}, {std::uint8_t{0}, std::uint8_t{128}}},
      {"Vector2", glm::vec2(0.1f, -2.f), {glm::vec2(0), glm::vec2(1e-30f, 7)}},
      {"Vector3", glm::vec3(1, 2, 3), {glm::vec3(-0.f, 0.3f, 9e9f)}},
      {"Vector4", glm::vec4(1, 2, 3, 4), {glm::vec4(0.25f)}},
      {"Quaternion", glm::quat(0.5f, 0.1f, 0.2f, 0.3f), {glm::quat(1, 0, 0, 0), glm::quat(0, 1, 0, 0)}},
      {"Color", PrefColor{1, 0.5f, 0.25f, 0.125f}, {PrefColor{0, 0, 0, 1}, PrefColor{0.1f, 0.2f, 0.3f, 0.4f}}},
      {"Rect", PrefRect{-1, -2, 30, 40.5f}, {PrefRect{0, 0, 1, 1}}},
      {"DateTime", date, {PrefDateTime{}, PrefDateTime(sys_days{year{1} / 1 / 1})}},
      {"GameObject", SceneObjectRef{"Court/Goal|Net"}, {SceneObjectRef{"a"}, res}},
      {"Sprite", SpriteRef{"Ui/coin%20"}, {res, SpriteRef{"b"}}},
      {"Resource", EngineObjectRef{"Material", "Balls/red|blue"}, {EngineObjectRef{"AudioClip", "x"}, res}},
  };
}

class ValueTypes : public PrefsDbTest {
 protected:
  QuenbySQL store_;
};

TEST_F(ValueTypes, EachTypeRoundTripsInItsOwnColumnOnly) {
  int alice = store_.GetPlayerByName("alice");
  for (const TypeCase& c : Cases()) {
    // Find is dereferenced without a check, so a type name in the table must be one that PrefTypes
    // knows.
    const PrefTypeInfo& info = *PrefTypes::Find(c.type);
    const std::string key = std::string("k_") + c.type;
    ASSERT_TRUE(store_.SQL("Insert into Pref (Title,Type) values ('" + key + "','" + c.type + "')")
                    .Succeeded());
    ASSERT_TRUE(store_.PlayerSet(alice, key, c.one)) << c.type;
    PrefValue back;
    ASSERT_TRUE(store_.PlayerGet(alice, key, back)) << c.type;
    // An empty oneBack means that the value must come back as written. Only the string case sets
    // it, because the quote in its text is stored as a backtick.
    EXPECT_EQ(back, c.oneBack.IsNone() ? c.one : c.oneBack) << c.type << ": " << ToDisplayText(back);

    // Own column filled, the fifteen others empty.
    std::string others = "0";
    // Adds one "is not null" term per foreign column. Each term counts 1 when filled, so the sum
    // is 0 when they are all empty. The leading "0" lets each term start with a plus sign.
    for (const auto& t : PrefTypes::All())
      if (t.column != info.column) others += " + (" + std::string(t.column) + " is not null)";
    // The result has the form "own/others", so a single correct row gives "1/0". A second row, or
    // a value in a wrong column, changes the list.
    EXPECT_EQ(Peek("select (" + std::string(info.column) + " is not null) || '/' || (" + others +
                   ") from PlayerPrefValue v, PlayerPref a, Pref p where v.PlayerPrefID=a.ID and "
                   "a.PrefID=p.ID and p.Title='" + key + "'"),
              std::vector<std::string>{"1/0"})
        << c.type;

    // Written over the single value under the same key, so this also checks that the old row is
    // replaced.
    ASSERT_TRUE(store_.PlayerSet(alice, key, c.many)) << c.type;
    ASSERT_TRUE(store_.PlayerGet(alice, key, back));
    // An array with one element comes back as that element alone, so the expected value has to be
    // reduced in the same way.
    PrefValue many = c.many.size() == 1 ? c.many[0] : PrefValue(c.many);
    EXPECT_EQ(back, many) << c.type << ": " << ToDisplayText(back);
  }
}

TEST_F(ValueTypes, FloatsKeepEveryBitAloneAndInsideVectors) {
  ASSERT_TRUE(store_.SQL("Insert into Pref (Title,Type) values ('f','float')").Succeeded());
  ASSERT_TRUE(store_.SQL("Insert into Pref (Title,Type) values ('v','Vector4')").Succeeded());
  // Given as bit patterns because comparing floats would hide errors: a NaN is not equal to
  // itself, and 0 and -0 count as equal.
  const std::uint32_t patterns[] = {0x00000000, 0x80000000, 0x00000001, 0x807fffff, 0x7f7fffff,
                                    0x3dcccccd, 0x3eaaaaab, 0x7f800000, 0xff800000, 0x7fc00000,
                                    0xffc00000, 0x4b800001, 0x33d6bf95};
  int p = store_.GetPlayerByName("p");
  for (std::uint32_t bits : patterns) {
    const float f = std::bit_cast<float>(bits);
    ASSERT_TRUE(store_.PlayerSet(p, "f", f));
    // Negating a float flips just its top bit, so the second component must come back as the
    // pattern with that bit toggled: 0x3dcccccd becomes 0xbdcccccd.
    ASSERT_TRUE(store_.PlayerSet(p, "v", glm::vec4(f, -f, f, 1)));
    PrefValue a, b;
    ASSERT_TRUE(store_.PlayerGet(p, "f", a));
    ASSERT_TRUE(store_.PlayerGet(p, "v", b));
    // Get gives a null pointer when the value holds another type. This check has to come before
    // the dereferences below.
    ASSERT_TRUE(a.Get<float>() && b.Get<glm::vec4>()) << std::hex << bits;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*a.Get<float>()), bits) << std::hex << bits;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(b.Get<glm::vec4>()->x), bits) << std::hex << bits;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(b.Get<glm::vec4>()->y), bits ^ 0x80000000u) << std::hex << bits;
  }
}

TEST_F(ValueTypes, TheSqlResourceReferenceIsAcceptedOnlyByTheThreeReferenceTypes) {
  int p = store_.GetPlayerByName("p");
  const SqlResource res{"Sprite", "coin", "Ui/coin", 3};
  // Goes through the whole type list, so a newly added type is covered without a change here, and
  // its takesSqlResource flag must agree with what the store accepts.
  for (const auto& t : PrefTypes::All()) {
    const std::string key = "r_" + std::string(t.name);
    ASSERT_TRUE(store_.SQL("Insert into Pref (Title,Type) values ('" + key + "','" +
                           std::string(t.name) + "')").Succeeded());
    EXPECT_EQ(store_.PlayerSet(p, key, res), t.takesSqlResource) << t.name;
    // The rule holds for arrays as well: a type that refuses the single reference refuses a list
    // of them.
    EXPECT_EQ(store_.PlayerSet(p, key, std::vector<SqlResource>{res, res}), t.takesSqlResource)
        << t.name;
  }
}

TEST_F(ValueTypes, DatesOutsideTheIsoYearsAreRefusedNotMangled) {
  ASSERT_TRUE(store_.SQL("Insert into Pref (Title,Type) values ('d','DateTime')").Succeeded());
  int p = store_.GetPlayerByName("p");
  // The first moment after year 9999, so it lies just past the last year with four digits.
  const PrefDateTime tooLate = sys_days{year{10000} / 1 / 1} + hours{0};
  EXPECT_FALSE(store_.PlayerSet(p, "d", tooLate));
  EXPECT_TRUE(log_.Contains("Invalid Data Type found for Preference?"));
  // The refusal must come before anything is stored; no shortened or wrapped date may remain.
  EXPECT_EQ(PeekOne("select count(*) from PlayerPrefValue"), "0");
}

}  // namespace
