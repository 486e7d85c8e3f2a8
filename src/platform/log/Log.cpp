/*
 * Sends each message to the innermost LogCapture, then, if its level passes, to stderr and an
 * optional file. The level, the outputs and the current capture are globals of this file, and
 * captures form a chain through previous_.
 */
#include "platform/log/Log.h"

#include <cstdio>

namespace plat {
namespace {
LogLevel g_level = LogLevel::Info;
bool g_console = true;
std::FILE* g_file = nullptr;
LogCapture* g_capture = nullptr;

const char* Tag(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "";
  }
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // Captured before the level test, so a capture also sees messages the outputs filter out.
  if (g_capture) g_capture->lines_.push_back({level, std::string(text)});
  if (level < g_level) return;
  // A string_view need not end in a zero byte, so the length is passed along.
  if (g_console) std::fprintf(stderr, "[%s] %.*s\n", Tag(level), static_cast<int>(text.size()), text.data());
  if (g_file) {
    std::fprintf(g_file, "[%s] %.*s\n", Tag(level), static_cast<int>(text.size()), text.data());
    // Flushed line by line, so what was logged is not left in the buffer if the program dies.
    std::fflush(g_file);
  }
}

void Log::SetLevel(LogLevel level) { g_level = level; }
LogLevel Log::Level() { return g_level; }
void Log::SetConsole(bool on) { g_console = on; }

// Matches exact lower-case words; on failure out is left as it was.
bool Log::ParseLevel(std::string_view text, LogLevel& out) {
  if (text == "info") out = LogLevel::Info;
  else if (text == "warning") out = LogLevel::Warning;
  else if (text == "error") out = LogLevel::Error;
  else if (text == "off") out = LogLevel::Off;
  else return false;
  return true;
}

bool Log::SetFile(const std::string& path) {
  // The old file is closed first, so a failed open leaves no log file. An empty path just turns
  // the file off and succeeds.
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  if (path.empty()) return true;
  g_file = std::fopen(path.c_str(), "a");
  return g_file != nullptr;
}

// Captures nest, and the inner one hides the outer. They must be destroyed in reverse order of
// creation, or g_capture would point at a dead one.
LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

// An empty fragment matches any line, so it tells whether something was captured.
bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace plat
