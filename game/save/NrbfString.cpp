/*
 * Wraps one UTF-8 text in a fixed binary envelope and unwraps it again. The writer emits a 17-byte
 * header, a string record and an end byte; the parser expects exactly that sequence and stops at
 * the first difference. Reader's cursor is the parser's position, and it also supplies the byte
 * offsets in the failure reasons. The writer does not check its input, so callers must pass valid
 * UTF-8, or the parser will refuse the result.
 */
#include "game/save/NrbfString.h"

#include <limits>

namespace MyUtilities {

namespace {

constexpr uint8_t kHeaderRecord = 0;
constexpr uint8_t kStringRecord = 6;
constexpr uint8_t kMessageEnd = 11;

// Lowest byte first: 1 becomes 01 00 00 00 and -1 becomes ff ff ff ff. Reader::Int32 is the
// inverse.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A cursor that refuses to move past the end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  size_t pos() const { return pos_; }
  size_t left() const { return b_.size() - pos_; }
  // On failure neither the cursor nor v changes; Int32 behaves the same way.
  bool Byte(uint8_t& v) {
    if (left() < 1) return false;
    v = b_[pos_++];
    return true;
  }
  bool Int32(int32_t& v) {
    if (left() < 4) return false;
    uint32_t u = 0;
    // Each byte is widened to unsigned 32 bits before the shift, since a promoted signed int could
    // overflow when shifted by 24.
    for (int i = 0; i < 4; ++i) u |= uint32_t(b_[pos_ + i]) << (8 * i);
    pos_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  // Does no bounds check: the caller must have compared n with left() first. The view points into
  // the input bytes.
  std::string_view Take(size_t n) {
    std::string_view s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

NrbfStringResult Fail(std::string reason) { return {false, {}, std::move(reason)}; }

std::string At(size_t pos) { return " at byte " + std::to_string(pos); }

}  // namespace

std::vector<uint8_t> WriteNrbfString(std::string_view utf8) {
  std::vector<uint8_t> out;
  // 28 is the largest overhead: 17 header bytes, 5 for record type and id, up to 5 for the length,
  // 1 for the end.
  out.reserve(utf8.size() + 28);
  out.push_back(kHeaderRecord);
  PutInt32(out, 1);   // root object id
  PutInt32(out, -1);  // header id
  PutInt32(out, 1);   // major version
  PutInt32(out, 0);   // minor version
  out.push_back(kStringRecord);
  PutInt32(out, 1);  // object id
  // The format's lengths are signed 32-bit: a longer text cannot be written.
  auto n = static_cast<uint32_t>(utf8.size());
  // Seven bits a byte, lowest first, with the high bit set while more follow. 300 gives 0xac, then
  // 0x02. The test comes last so that length 0 still writes one byte.
  do {
    uint8_t group = n & 0x7f;
    n >>= 7;
    out.push_back(n ? group | 0x80 : group);
  } while (n);
  out.insert(out.end(), utf8.begin(), utf8.end());
  out.push_back(kMessageEnd);
  return out;
}

NrbfStringResult ParseNrbfString(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  uint8_t record = 0;
  if (!r.Byte(record)) return Fail("empty file");
  if (record != kHeaderRecord)
    return Fail("record type " + std::to_string(record) + " where the serialization header (0) belongs" + At(0));
  struct Expect {
    const char* field;
    int32_t value;
  };
  // The rows are in byte order; the fields start at offsets 1, 5, 9 and 13.
  for (const Expect& e : {Expect{"root object id", 1}, Expect{"header id", -1}, Expect{"major version", 1},
                          Expect{"minor version", 0}}) {
    const size_t at = r.pos();
    int32_t v = 0;
    if (!r.Int32(v)) return Fail(std::string("file ends inside the header's ") + e.field + At(at));
    if (v != e.value)
      return Fail(std::string("header ") + e.field + " is " + std::to_string(v) + ", expected " +
                  std::to_string(e.value) + At(at));
  }
  const size_t recordAt = r.pos();
  if (!r.Byte(record)) return Fail("file ends after the header" + At(recordAt));
  if (record != kStringRecord)
    return Fail("record type " + std::to_string(record) + " where the object string (6) belongs" + At(recordAt));
  int32_t id = 0;
  if (!r.Int32(id)) return Fail("file ends inside the string's object id" + At(r.pos()));
  if (id != 1) return Fail("string object id is " + std::to_string(id) + ", expected 1" + At(recordAt + 1));

  // Length: 7 bits a byte, lowest first, at most 5 bytes, at most 2^31 - 1.
  const size_t lengthAt = r.pos();
  uint64_t length = 0;
  for (int i = 0;; ++i) {
    uint8_t b = 0;
    if (!r.Byte(b)) return Fail("file ends inside the string's length prefix" + At(lengthAt));
    // The fifth byte may supply only bits 28 to 30. The mask refuses higher value bits and the
    // continuation bit, which also guarantees that the loop ends here at the latest.
    if (i == 4 && (b & 0xf8)) return Fail("string length prefix is too long or too large" + At(lengthAt));
    length |= uint64_t(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) break;
  }
  // Has to come before Take, which trusts its argument.
  if (length > r.left())
    return Fail("string length " + std::to_string(length) + " runs past the end of the file (" +
                std::to_string(r.left()) + " bytes left)" + At(lengthAt));
  const size_t textAt = r.pos();
  const std::string_view text = r.Take(static_cast<size_t>(length));
  if (!IsValidUtf8(text)) return Fail("string is not valid UTF-8" + At(textAt));

  const size_t endAt = r.pos();
  if (!r.Byte(record)) return Fail("file ends without the message end record" + At(endAt));
  if (record != kMessageEnd)
    return Fail("record type " + std::to_string(record) + " where the message end (11) belongs" + At(endAt));
  if (r.left()) return Fail(std::to_string(r.left()) + " bytes after the message end" + At(r.pos()));
  // The text is copied because the view would dangle once the caller's bytes are gone.
  return {true, std::string(text), {}};
}

// Decodes each sequence to its code point, then checks the range. The bytes c0 af decode to 0x2f
// with one continuation byte, below the minimum of 0x80, so that overlong form is refused.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    int extra;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1, cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2, cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The remainder includes the lead byte, so it must be greater than extra, not merely equal.
    if (s.size() - i <= size_t(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3f);
    }
    // Indexed by extra; entry 0 is a filler, as single-byte characters were handled above.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace MyUtilities
