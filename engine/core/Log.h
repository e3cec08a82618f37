#pragma once
// The engine log: three levels on spdlog, plus an in-memory capture that
// tests (and --trace tooling) can read back.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Console output can be silenced (tests, benchmarks); capture is separate.
  static void SetConsoleEnabled(bool enabled);
  static void SetConsoleLevel(LogLevel minimum);
  // Lines written at this level since the process began.
  static long Written(LogLevel level);
};

// While alive, every log line is also recorded here. Nesting is allowed; the
// innermost capture receives the lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;  // any line equal to text
  int Count(std::string_view text) const;       // lines equal to text
  int CountAt(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
  LogCapture* previous_;
};

}  // namespace engine
