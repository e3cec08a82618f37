/*
 * Keeps colour keys in time order, blends between them, and converts them to and from JSON. Read
 * and Copy build a separate key list and hand it to SetKeys, which sorts it and fills in a white
 * key if it is empty. Evaluate relies on both and checks neither.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

namespace engine {

void Gradient::SetKeys(std::vector<GradientKey> keys) {
  if (keys.empty()) keys.push_back({0, Color(1, 1, 1, 1)});
  // The sort is stable, so keys with equal times keep their given order and make a hard step: at
  // that time the first one's colour shows, just after it the blend starts from the last one.
  std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  keys_ = std::move(keys);
}

Color Gradient::Evaluate(float t) const {
  if (t <= keys_.front().time) return keys_.front().color;
  if (t >= keys_.back().time) return keys_.back().color;
  for (size_t i = 1; i < keys_.size(); ++i)
    if (t <= keys_[i].time) {
      const auto& a = keys_[i - 1];
      const auto& b = keys_[i];
      const float span = b.time - a.time;
      // Keys at 0.2 and 0.6 with t = 0.3 give 0.1 / 0.4, a quarter of the way from a to b.
      return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.f);
    }
  // Reached when t is NaN, as it fails every comparison above.
  return keys_.back().color;
}

void FieldTraits<Gradient>::Read(const Json& j, Gradient& g, FieldContext& ctx) {
  if (!j.is_array() || j.empty()) FieldFail("expected a gradient (a list of keys or colours), got " + j.dump());
  std::vector<GradientKey> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    GradientKey k;
    if (j[i].is_object()) {
      if (!j[i].contains("time") || !j[i]["time"].is_number() || !j[i].contains("color"))
        FieldFail("gradient key " + std::to_string(i) + ": expected {\"time\": t, \"color\": c}");
      k.time = j[i]["time"].get<float>();
      FieldTraits<Color>::Read(j[i]["color"], k.color, ctx);
    } else {
      // Three colours land at 0, 0.5 and 1; a single one takes 0, as the division would be 0 / 0.
      k.time = j.size() == 1 ? 0.f : float(i) / float(j.size() - 1);
      FieldTraits<Color>::Read(j[i], k.color, ctx);
    }
    keys.push_back(k);
  }
  g.SetKeys(std::move(keys));
}

void FieldTraits<Gradient>::Copy(const Gradient& from, Gradient& to, FieldContext& ctx) {
  // A gradient that was moved from can have no keys; it is refused like an empty list in Read.
  if (from.keys().empty()) FieldFail("expected a gradient (a list of keys or colours), got []");
  std::vector<GradientKey> keys(from.keys().size());
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i].time = from.keys()[i].time;
    FieldTraits<Color>::Copy(from.keys()[i].color, keys[i].color, ctx);
  }
  to.SetKeys(std::move(keys));
}

Json FieldTraits<Gradient>::Write(const Gradient& g, FieldContext& ctx) {
  Json out = Json::array();
  for (auto& k : g.keys()) out.push_back({{"time", k.time}, {"color", FieldTraits<Color>::Write(k.color, ctx)}});
  return out;
}

}  // namespace engine
