#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

// Game-wide log: lines go to stderr (and a file when asked) at or above the level.
class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  static void SetLevel(LogLevel level);
  static LogLevel Level();
  // Parses "info", "warning", "error" or "off"; false for anything else.
  static bool ParseLevel(std::string_view text, LogLevel& out);
  // Appends every line to this file too; empty path stops it. False if it cannot be opened.
  static bool SetFile(const std::string& path);
  // Silences stderr (tests use captures instead).
  static void SetConsole(bool on);
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line written while it lives, whatever the level filter says.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
  LogCapture* previous_ = nullptr;
};

}  // namespace plat
