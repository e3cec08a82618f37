/*
 * Counts each line by level, records it in the innermost live capture, then prints it to stderr
 * through spdlog if the console is on. The level methods all go through Write, so counts and
 * captures still include lines that the console switch or console level hides.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {
namespace {

LogCapture* gCapture = nullptr;
bool gConsole = true;

// Built once, on first use: spdlog throws if a second logger is registered under the same name.
spdlog::logger& Console() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_st("zandrel");
    l->set_pattern("[%l] %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

namespace {
// Indexed by the numeric value of LogLevel, so a new level needs a longer array.
long gWritten[3] = {0, 0, 0};
}

long Log::Written(LogLevel level) { return gWritten[static_cast<int>(level)]; }

void Log::Write(LogLevel level, std::string_view text) {
  ++gWritten[static_cast<int>(level)];
  // The text is copied because a string_view does not keep its characters alive.
  if (gCapture) gCapture->lines_.push_back({level, std::string(text)});
  if (!gConsole) return;
  switch (level) {
    case LogLevel::Info: Console().info("{}", text); break;
    case LogLevel::Warning: Console().warn("{}", text); break;
    case LogLevel::Error: Console().error("{}", text); break;
  }
}

void Log::SetConsoleEnabled(bool enabled) { gConsole = enabled; }

void Log::SetConsoleLevel(LogLevel minimum) {
  switch (minimum) {
    case LogLevel::Info: Console().set_level(spdlog::level::info); break;
    case LogLevel::Warning: Console().set_level(spdlog::level::warn); break;
    case LogLevel::Error: Console().set_level(spdlog::level::err); break;
  }
}

// Captures chain through previous_, so they must be destroyed in reverse order of creation, or
// gCapture could be left pointing at a dead one.
LogCapture::LogCapture() : previous_(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = previous_; }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::CountAt(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
