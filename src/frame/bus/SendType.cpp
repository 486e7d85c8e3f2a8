/*
 * Turns a bus message id into the spelling of its enumerator, through a switch whose cases come
 * from one macro.
 */
#include "frame/bus/SendType.h"

const char* ToString(SendType t) {
  switch (t) {
// #x quotes the token itself, so NAME(AddNeedle) returns "AddNeedle"; the text cannot drift from
// the enumerator's spelling, odd as that may be.
#define NAME(x) case SendType::x: return #x;
    NAME(TimeUpdate) NAME(LoadingProgress) NAME(SignChane) NAME(GradeChange) NAME(ExpChange)
    NAME(MoneyChange) NAME(ScoreChange) NAME(RoleChange) NAME(SignDayChange) NAME(TryUnLockItem)
    NAME(UnLockItemSuccess) NAME(UseItemChange) NAME(TaskComplete) NAME(TaskValueChange)
    NAME(LangChange) NAME(ChangeScnen) NAME(ChangeBattleState) NAME(UnlockScene)
    NAME(CreactCustomerIdle) NAME(DeleCustomerIdle) NAME(ChangeCustomerTreat) NAME(DeleCustomerTreat)
    NAME(AddNeedle) NAME(MergeNeedle) NAME(UpgradeIcome) NAME(UpdataTreatProgress)
    NAME(UpdataNeedleCount) NAME(ButtonAdUpdata) NAME(SetHandSeate) NAME(ShowFlyMoney)
    NAME(ShowFlyAd) NAME(HideFlyAd) NAME(ShowFlyMoneyFx) NAME(UpdataDoubleSpeedTimeTip)
    NAME(ChangerDoubleSpeed) NAME(ShowClickTip) NAME(HideClickTip) NAME(RefeshTutorial)
    NAME(RefLessNeedle)
#undef NAME
  }
  // Reached only by a value that names no enumerator, such as 0, since the ids start at 1; callers
  // get empty text, not null.
  return "";
}
