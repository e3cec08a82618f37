#include "engine/core/JsonText.h"

#include "engine/core/ContentError.h"

namespace engine {

namespace {
struct TooDeep {};

// The library's own document builder, counting how deep it is (a parser
// callback doing the same check made every parse about a sixth slower).
struct DepthLimitedBuilder : nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  using Base::Base;
  int depth = 0;
  bool start_object(std::size_t n) {
    if (depth++ >= kMaxJsonDepth) throw TooDeep{};
    return Base::start_object(n);
  }
  bool start_array(std::size_t n) {
    if (depth++ >= kMaxJsonDepth) throw TooDeep{};
    return Base::start_array(n);
  }
  bool end_object() {
    --depth;
    return Base::end_object();
  }
  bool end_array() {
    --depth;
    return Base::end_array();
  }
};
}  // namespace

Json ParseJsonText(std::string_view text, const std::string& source) {
  try {
    Json out;
    DepthLimitedBuilder builder(out);
    Json::sax_parse(text, &builder);
    return out;
  } catch (const TooDeep&) {
    throw ContentError(source + ": not valid JSON (nested more than " + std::to_string(kMaxJsonDepth) +
                       " levels deep)");
  } catch (const Json::exception& e) {
    throw ContentError(source + ": not valid JSON (" + e.what() + ")");
  }
}

}  // namespace engine
