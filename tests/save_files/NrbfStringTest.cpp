// The one-string object-stream files: exact bytes, files of other writers,
// and a table of damaged files that must be refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/save/NrbfString.h"

using MyUtilities::ParseNrbfString;
using MyUtilities::WriteNrbfString;
using Bytes = std::vector<uint8_t>;

namespace {

// Seventeen bytes long, so the string record starts at offset 17; the damage cases below count on
// that offset.
const Bytes kHeader = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};
const Bytes kStringStart = {6, 1, 0, 0, 0};

// Joins the parts in order, so a case can swap one part and keep the rest well formed.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(NrbfString, ByteLayoutAndLengthPrefixAtEveryBoundary) {
  struct Case {
    size_t length;
    Bytes prefix;
  };
  // The prefix holds seven bits a byte, lowest first, with the high bit set while more follow. 127
  // fits in one byte; 128 becomes 0x80 0x01, and 16384 is the first length to need three. The
  // cases sit on both sides of these steps.
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7f}},
      {128, {0x80, 0x01}},
      {16383, {0xff, 0x7f}},
      {16384, {0x80, 0x80, 0x01}},
      {2 * 1024 * 1024, {0x80, 0x80, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'a');
    // With the next line this puts a two-byte and a three-byte character at the start without
    // changing the size, so the prefix matches only if it counts bytes, not characters.
    if (c.length >= 4) text.replace(0, 4, "\xc3\xa9\xe2\x82");  // UTF-8 passes through as bytes
    if (c.length >= 5) text[4] = '\xac';
    const Bytes file = WriteNrbfString(text);
    EXPECT_EQ(file, Cat({kHeader, kStringStart, c.prefix, Text(text), {11}}));
    const auto back = ParseNrbfString(file);
    ASSERT_TRUE(back.ok) << back.reason;
    EXPECT_EQ(back.text, text);
  }
}

TEST(NrbfString, ReadsFilesOfThatLayoutWrittenElsewhere) {
  // As another writer of the format lays out the string "{\"a\":1}", and the
  // same with a length prefix padded to two bytes, which conforming readers accept.
  const Bytes plain = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0,
                       6, 1, 0, 0, 0, 7,    '{',  '"',  'a',  '"', ':', '1', '}', 11};
  // 0x87 gives 7 and says another byte follows; 0x00 adds nothing, so the length is still the 7
  // bytes of the text.
  const Bytes padded = Cat({kHeader, kStringStart, {0x87, 0x00}, Text("{\"a\":1}"), {11}});
  for (const Bytes& file : {plain, padded}) {
    const auto r = ParseNrbfString(file);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.text, "{\"a\":1}");
  }
}

TEST(NrbfString, RefusesDamagedFilesWithTheReason) {
  const Bytes good = WriteNrbfString("{}");
  // Changes one byte in a copy of the good file, so that byte alone is the cause of the refusal.
  auto with = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  // Each case breaks one thing. The six-byte prefix adds up to zero and is refused for its size,
  // while 0xff four times and 0x0f make 2^32 - 1, over the limit. Length 0x7f asks for 127 bytes
  // where three remain. The last four have correct lengths and end records, so only the UTF-8
  // check can refuse them; 0xc0 0xaf, for one, spells a slash in two bytes where one is enough.
  const Case cases[] = {
      {"empty", {}, "empty file"},
      {"wrong first record", with(0, 6), "serialization header"},
      {"root id 2", with(1, 2), "root object id is 2"},
      {"header id 0", Cat({{0, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, kStringStart, {0, 11}}),
       "header id is 0"},
      {"version 2.0", with(9, 2), "major version"},
      {"cut in the header", Bytes(good.begin(), good.begin() + 7), "ends inside the header"},
      {"no string record", Bytes(good.begin(), good.begin() + 17), "ends after the header"},
      {"a class record instead", with(17, 5), "object string (6)"},
      {"string id 2", with(18, 2), "object id is 2"},
      {"truncated prefix", Cat({kHeader, kStringStart, {0x80, 0x80}}), "ends inside the string's length prefix"},
      {"prefix of six bytes", Cat({kHeader, kStringStart, {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, {11}}),
       "too long or too large"},
      {"length over 2^31-1", Cat({kHeader, kStringStart, {0xff, 0xff, 0xff, 0xff, 0x0f}, {11}}),
       "too long or too large"},
      {"length past the end", Cat({kHeader, kStringStart, {0x7f}, Text("{}"), {11}}), "runs past the end"},
      {"no message end", Bytes(good.begin(), good.end() - 1), "without the message end"},
      {"wrong end record", with(good.size() - 1, 12), "message end (11)"},
      {"trailing bytes", Cat({good, {0}}), "1 bytes after the message end"},
      {"invalid UTF-8 byte", Cat({kHeader, kStringStart, {2}, {0xff, 0x7d}, {11}}), "not valid UTF-8"},
      {"overlong slash", Cat({kHeader, kStringStart, {2}, {0xc0, 0xaf}, {11}}), "not valid UTF-8"},
      {"surrogate", Cat({kHeader, kStringStart, {3}, {0xed, 0xa0, 0x80}, {11}}), "not valid UTF-8"},
      {"cut sequence", Cat({kHeader, kStringStart, {2}, {'a', 0xe2}, {11}}), "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = ParseNrbfString(c.bytes);
    EXPECT_FALSE(r.ok);
    // Only part of the reason is matched, so its wording may carry more detail than the table
    // lists.
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
  }
}

}  // namespace
