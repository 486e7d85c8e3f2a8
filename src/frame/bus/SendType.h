#pragma once

// Bus message ids, each with its payload layout: the elements by position and the exact type
// each is boxed as (PayloadAt<V> reads them so), or [] for an empty payload. "No sender" ids
// are kept for the side services and their windows; nothing in the game sends them, so they
// have no layout yet.
enum class SendType : int {
  TimeUpdate = 1,         // no sender (time service)
  LoadingProgress = 2,    // no sender; LoadingWindow's handler reads nothing
  SignChane = 3,          // reserved, no sender
  GradeChange = 4,        // no sender (grade service)
  ExpChange = 5,          // no sender (grade service)
  MoneyChange = 6,        // []  CurrencyMgr, after every change of the current scene's money
  ScoreChange = 7,        // no sender (score service)
  RoleChange = 8,         // reserved, no sender
  SignDayChange = 9,      // no sender (sign-in service)
  TryUnLockItem = 10,     // no sender (shop service)
  UnLockItemSuccess = 11, // no sender (shop service)
  UseItemChange = 12,     // no sender (shop service)
  TaskComplete = 13,      // no sender (task service)
  TaskValueChange = 14,   // no sender (sign-in, task and score services)
  LangChange = 15,        // no sender (language service)
  ChangeScnen = 16,       // [0] int: the new scene id.  BattleMgr.ChangeBattle
  ChangeBattleState = 17, // [0] BattleState: the new state (also when unchanged).  BattleMgr
  UnlockScene = 18,       // []  BattleInfo, after a paid unlock
  CreactCustomerIdle = 19,  // []  CustomerMgr; the look is in CustomerMgr.customerInfo
  DeleCustomerIdle = 20,    // []  CustomerIdleView.Clear, also when it held no model
  ChangeCustomerTreat = 21, // []  MainWindow, when the customer lies down
  DeleCustomerTreat = 22,   // []  MainWindow, when the treatment view ends
  // [0] std::shared_ptr<NeedleInfo>: the slot; [1] bool: true for a needle just bought or
  // granted, false for one re-announced when a treatment begins.  NeedleMgr
  AddNeedle = 23,
  // [0] std::vector<std::shared_ptr<NeedleInfo>>: the three needles, the kept one first;
  // [1] std::function<void()>: completes the merge, called once when the animation ends.  NeedleMgr
  MergeNeedle = 24,
  UpgradeIcome = 25,        // []  BattleInfo, after every income upgrade
  UpdataTreatProgress = 26, // [0] float: currentTreatTime / MaxTreatTime, 0..1.  BattleMgr
  UpdataNeedleCount = 27,   // []  NeedleMgr, when a merge has completed
  ButtonAdUpdata = 28,      // []  AdMgr, once a run, when the HUD's ad buttons become available
  SetHandSeate = 29,        // []  HandView.SetIsAnimatioHand, on every call
  // [0] int: slot number; [1] double: money paid; [2] float: scale of the flying text.
  // NeedleInfo, once per paying needle at an income tick that shows texts
  ShowFlyMoney = 30,
  ShowFlyAd = 31,  // [0] FlyAdType: what the flying ad offers.  AdMgr, every 60 s
  HideFlyAd = 32,  // []  no sender; MainWindow's handler reads nothing
  // [0] glm::vec3: world position the coins start from; [1] int: number of coins.
  // CustomerViewMgr (treatment bonus) and FlyRewardWindow
  ShowFlyMoneyFx = 33,
  UpdataDoubleSpeedTimeTip = 34,  // []  AdMgr, every frame a boost runs, the last one too
  ChangerDoubleSpeed = 35,        // []  AdMgr, when a boost starts or stops
  ShowClickTip = 36,              // []  no sender; MainWindow's handler reads nothing
  HideClickTip = 37,              // []  no sender; MainWindow's handler reads nothing
  RefeshTutorial = 38,            // []  TutorialMgr, after every step change
  RefLessNeedle = 39,             // []  AdMgr, when the needle offer becomes available
};

const char* ToString(SendType t);
