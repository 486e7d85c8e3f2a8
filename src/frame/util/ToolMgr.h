#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "frame/bus/Singleton.h"

// Shared small operations: the money notation, time text, random ranges, colours and paths.
class ToolMgr : public Singleton<ToolMgr> {
 public:
  // Money notation: groups of a thousand with a suffix from the unit table. An infinite amount
  // gives "∞", not a number "NaN".
  std::string ACNum(double num, bool getFloat, int unitCount);
  // Suffix of unit number `Units` (row Units - 1); "" outside the table and for its last row.
  std::string GetUnit(int Units);
  // "mm:ss" with at least two digits each; "--:--" for 0 unless containZero.
  std::string GetTimeDesc(float _second, bool containZero);

  int Range(int min, int max);          // max exclusive
  float Range(float min, float max);    // both ends inclusive
  int RangeWithMax(int min, int max);   // both ends inclusive

  // Calls back after `delayTime` seconds of scaled game time; cannot be cancelled.
  void DelayCallBack(std::function<void()> callBack, float delayTime);
  // "#RRGGBBAA" (also #RGB, #RGBA, #RRGGBB); on failure an error line and transparent black.
  glm::vec4 HexToColor(const std::string& hex);
  // pos1 turned about centerPos by `angle` degrees in the x-y plane (yAxis false) or the x-z
  // plane (yAxis true); the third coordinate is the centre's.
  glm::vec3 GetRotPos(glm::vec3 pos1, glm::vec3 centerPos, float angle, bool yAxis);
  // `count` points winding once about the up axis round endPoint while closing in; the last is endPoint.
  std::vector<glm::vec3> GetMosquitoCoil(glm::vec3 startPoint, glm::vec3 endPoint, int count);

  int Lerp(int a, int b, float t);
  long long Lerp(long long a, long long b, float t);

  // No native store prompt on this platform: logs only.
  void ShowRate();
};
