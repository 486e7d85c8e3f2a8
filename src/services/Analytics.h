#pragma once
#include <string>
#include <vector>

// The analytics layer: custom events with ordered int values, one JSON line each in
// analytics.jsonl beside the save file, flushed per event and logged at info level.
class Analytics {
 public:
  // Starts writing to this file (appending); empty path keeps events in the log only.
  static void Open(const std::string& path);
  static void Close();
  // Identifier reported: the name followed by each value, each preceded by a colon.
  static void TrackCustomEvent(const std::string& eventName, const std::vector<int>& values);
  static void LogEvent(const std::string& eventName);
};
