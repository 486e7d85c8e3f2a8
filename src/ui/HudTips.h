#pragma once

// The HUD's short tips: that a full board's treatment goes on by itself, and why the map button
// is locked. Their texts are keys of the language table.
class HudTips {
 public:
  static constexpr const char* kFullHouse = "Full house: the treatment goes on by itself";
  static constexpr const char* kMapAfterTutorial = "Finish the tutorial first";
  static constexpr const char* kMapBetweenTreatments = "Wait until the customer has left";

  // At each step of the treatment: on a full board, the tip shows once per treatment.
  void OnTreatStep();
  // A tap on the locked map button.
  static void ShowMapLocked();

 private:
  int shownScene_ = 0;
  int shownTreat_ = -1;  // the scene's treatment count when the tip last showed
};
