/*
 * Gives typed access to a stored preference value, which sits in one of sixteen columns chosen by
 * its type. The named accessors pass a fixed type name to Value or Set, which look up the type and
 * go on to ValueOf or SetValue; the latter two serve callers that already hold the type
 * information. As then narrows the decoded value to the C++ type the accessor promises.
 */
#pragma once
// A row of PlayerPrefValue: one value at one position, in the column of its
// preference's type; the other value columns are null.
#include <optional>

#include "prefsdb/PrefValue.h"
#include "prefsdb/SqlRow.h"

struct PrefTypeInfo;

class quenby_playerprefvalue : public SqlRow {
 public:
  // The accessors below find a value column through PrefTypeInfo::columnNumber, not through the
  // value constants here, so the two have to stay in step.
  static constexpr int kRowId = 24, kPlayerPrefID = 26, kSeq = 27, kStringVal = 28,
                       kIntVal = 29, kBoolVal = 30, kV2Val = 31, kV3Val = 32, kV4Val = 33,
                       kGoVal = 34, kFloatVal = 35, kLongVal = 36, kByteVal = 37,
                       kDateVal = 38, kColVal = 39, kQuatVal = 40, kRectVal = 41,
                       kSpriteVal = 42, kResVal = 43;

  quenby_playerprefvalue() = default;
  void Get(const std::map<std::string, SqlValue>&) override {}

  std::int64_t rowId() const { return ReadInteger(kRowId).value_or(0); }
  int PlayerPrefID() const { return static_cast<int>(ReadInteger(kPlayerPrefID).value_or(0)); }
  void SetPlayerPrefID(int id) { SetColumn(kPlayerPrefID, std::int64_t{id}); }
  // An absent cell reads as 0, the same as a stored position 0.
  int Seq() const { return static_cast<int>(ReadInteger(kSeq).value_or(0)); }
  void SetSeq(int seq) { SetColumn(kSeq, std::int64_t{seq}); }

  // The value in the type's column; none when empty or unreadable.
  PrefValue ValueOf(const PrefTypeInfo& type) const;
  // Writes the value into the type's column (none empties it).
  void SetValue(const PrefTypeInfo& type, const PrefValue& value);

  // These getters return nullopt both for an empty column and for a value that does not decode to
  // the expected type.
  std::optional<std::string> StringVal() const { return As<std::string>("string"); }
  std::optional<std::int32_t> IntVal() const { return As<std::int32_t>("int"); }
  std::optional<bool> BoolVal() const { return As<bool>("bool"); }
  std::optional<glm::vec2> V2Val() const { return As<glm::vec2>("Vector2"); }
  std::optional<glm::vec3> V3Val() const { return As<glm::vec3>("Vector3"); }
  std::optional<glm::vec4> V4Val() const { return As<glm::vec4>("Vector4"); }
  // The three reference columns may hold an SqlResource instead.
  PrefValue GoVal() const { return Value("GameObject"); }
  std::optional<float> FloatVal() const { return As<float>("float"); }
  std::optional<std::int64_t> LongVal() const { return As<std::int64_t>("long"); }
  std::optional<std::uint8_t> ByteVal() const { return As<std::uint8_t>("byte"); }
  std::optional<PrefDateTime> DateVal() const { return As<PrefDateTime>("DateTime"); }
  std::optional<PrefColor> ColVal() const { return As<PrefColor>("Color"); }
  std::optional<glm::quat> QuatVal() const { return As<glm::quat>("Quaternion"); }
  std::optional<PrefRect> RectVal() const { return As<PrefRect>("Rect"); }
  PrefValue SpriteVal() const { return Value("Sprite"); }
  PrefValue ResVal() const { return Value("Resource"); }

  // Each setter writes its own type's column and leaves the others alone. Calling SetIntVal and
  // then SetStringVal on one record fills both columns, so a caller that changes the type must
  // empty the old column itself.
  void SetStringVal(std::string v) { Set("string", std::move(v)); }
  void SetIntVal(std::int32_t v) { Set("int", v); }
  void SetBoolVal(bool v) { Set("bool", v); }
  void SetV2Val(glm::vec2 v) { Set("Vector2", v); }
  void SetV3Val(glm::vec3 v) { Set("Vector3", v); }
  void SetV4Val(glm::vec4 v) { Set("Vector4", v); }
  // Takes a PrefValue rather than one concrete type, since the column accepts either kind of
  // reference.
  void SetGoVal(PrefValue v) { Set("GameObject", std::move(v)); }
  void SetFloatVal(float v) { Set("float", v); }
  void SetLongVal(std::int64_t v) { Set("long", v); }
  void SetByteVal(std::uint8_t v) { Set("byte", v); }
  void SetDateVal(PrefDateTime v) { Set("DateTime", v); }
  void SetColVal(PrefColor v) { Set("Color", v); }
  void SetQuatVal(glm::quat v) { Set("Quaternion", v); }
  void SetRectVal(PrefRect v) { Set("Rect", v); }
  void SetSpriteVal(PrefValue v) { Set("Sprite", std::move(v)); }
  void SetResVal(PrefValue v) { Set("Resource", std::move(v)); }

 private:
  PrefValue Value(std::string_view typeName) const;
  void Set(std::string_view typeName, PrefValue value);
  template <class T>
  std::optional<T> As(std::string_view typeName) const {
    // The local copy keeps the decoded value alive while Get's pointer into it is read.
    PrefValue v = Value(typeName);
    if (const T* t = v.Get<T>()) return *t;
    return std::nullopt;
  }
};
