#include "engine/core/JsonText.h"

#include "engine/core/ContentError.h"

namespace engine {

namespace {
struct TooDeep {};
}  // namespace

Json ParseJsonText(std::string_view text, const std::string& source) {
  try {
    return Json::parse(text, [](int depth, Json::parse_event_t event, Json&) {
      if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
          depth >= kMaxJsonDepth)
        throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    throw ContentError(source + ": not valid JSON (nested more than " + std::to_string(kMaxJsonDepth) +
                       " levels deep)");
  } catch (const Json::exception& e) {
    throw ContentError(source + ": not valid JSON (" + e.what() + ")");
  }
}

}  // namespace engine
