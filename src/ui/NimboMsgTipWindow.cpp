/*
 * Shows a short message and closes it by itself. ShowTip sets the text and opens the window,
 * Update counts the time it has been shown, and CloseRoutine closes it once the panel has had time
 * to shrink. coDelay ties these together: while it holds a running routine, Update and taps do
 * nothing more. The panel's three scale clips are built in code and handed to its animator as a
 * component.
 */
#include "ui/NimboMsgTipWindow.h"

#include <memory>
#include <string_view>

#include "frame/boot/CoDelegator.h"
#include "frame/util/Util.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationClipSource.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/WindowLookup.h"

namespace {

// The panel's own motion, for its animator (anim/NimboMsgTip): it pops in, holds, and pops out
// by scale, within the tip's closing delay. A UI panel has no model to carry clips, so they live
// here.
class TipPanelClips final : public plat::Component, public plat::AnimationClipSource {
 public:
  std::shared_ptr<const plat::AnimationClip> FindClip(std::string_view name) const override {
    for (const auto& clip : Clips())
      if (clip->name == name) return clip;
    return nullptr;
  }
  bool clipsLoaded() const override { return true; }
  std::string clipSourceName() const override { return "the tip panel's clips"; }
  std::string TypeName() const override { return "TipPanelClips"; }

 private:
  // Needs at least one time, and one scale for each time. The length is the last time, so it must
  // be read before the times are moved into the track.
  static std::shared_ptr<const plat::AnimationClip> ScaleClip(const char* name, std::vector<float> times,
                                                              std::vector<float> scales) {
    auto clip = std::make_shared<plat::AnimationClip>();
    clip->name = name;
    clip->length = times.back();
    plat::AnimationTrack track;
    track.path = "";  // the panel itself
    track.property = plat::TrackProperty::Scale;
    track.times = std::move(times);
    for (float s : scales) track.values.emplace_back(s, s, s, 0.0f);
    clip->tracks.push_back(std::move(track));
    return clip;
  }
  static const std::vector<std::shared_ptr<const plat::AnimationClip>>& Clips() {
    // Built on first use and then shared. TipShow grows from 0.7 past full size to 1.06 and
    // settles at 1.0 after 0.22 s; TipClose reaches zero at 0.45 s, just inside the 0.5 s of
    // kCloseDelay.
    static const std::vector<std::shared_ptr<const plat::AnimationClip>> clips = {
        ScaleClip("TipShow", {0.0f, 0.12f, 0.22f}, {0.7f, 1.06f, 1.0f}),
        ScaleClip("TipIdle", {0.0f}, {1.0f}),
        ScaleClip("TipClose", {0.0f, 0.12f, 0.45f}, {1.0f, 1.08f, 0.0f}),
    };
    return clips;
  }
};

}  // namespace

NimboMsgTipWindow::NimboMsgTipWindow() : closeTime(1.5f) {}

void NimboMsgTipWindow::ShowNoAdTip() { ShowTip(kNoAdTip); }

void NimboMsgTipWindow::ShowTip(const std::string& titleStr, const std::vector<std::string>& objs) {
  Util::SetTextFormat(txtTitle, titleStr, objs);
  WindowMgr::Instance().OpenWindow<NimboMsgTipWindow>();
}

bool NimboMsgTipWindow::IsClosing() const { return coDelay.IsValid() && !coDelay.IsDone(); }

void NimboMsgTipWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  txtTitle = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/imgBG/txtTitle");
  m_anim = window_lookup::Child<plat::Animator>(WindowName(), root, "Root/imgBG");
  btnClose = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnClose");
  // Clips already present on the panel are kept; these are added only when it has no source.
  if (m_anim && !m_anim->sceneObject().GetComponent<plat::AnimationClipSource>())
    m_anim->sceneObject().AddComponent<TipPanelClips>();
}

void NimboMsgTipWindow::OnPreOpen() { curTime = 0; }

void NimboMsgTipWindow::OnOpen() {
  // An earlier closing ends with the panel at scale 0, so the animator starts afresh for this tip.
  if (m_anim) m_anim->Rebind();
  StopClosing();
}

void NimboMsgTipWindow::OnClose() {
  // However it closes, its routine goes with it: a routine left behind would close the next tip.
  StopClosing();
  BaseWindow::OnClose();
}

void NimboMsgTipWindow::InitMsg() {
  if (btnClose) btnClose->AddListener<&NimboMsgTipWindow::OnCloseClick>(this);
}

void NimboMsgTipWindow::ClearMsg() {
  if (btnClose) btnClose->RemoveListener<&NimboMsgTipWindow::OnCloseClick>(this);
}

void NimboMsgTipWindow::Update() {
  // Without the closing test, time would keep adding up during the delay and could start a second
  // routine.
  if (IsClosing() || !hasOpen) return;
  curTime += plat::Time::deltaTime();
  if (curTime < closeTime) return;
  curTime = 0;
  if (m_anim) m_anim->SetTrigger("Close");
  // An untouched tip starts closing after 1.5 s and is gone about 0.5 s later. The routine gets a
  // handle and not a plain pointer, since the window may be destroyed while it waits.
  coDelay = CoDelegator::StartRoutine(CloseRoutine(HandleAs(this)), "NimboMsgTipClose");
}

void NimboMsgTipWindow::OnCloseClick() {
  // Only makes the time run out, so a tap and a timeout share the one closing path in Update. A
  // tap during the closing changes nothing.
  if (!IsClosing()) curTime = closeTime;
}

void NimboMsgTipWindow::StopClosing() {
  if (coDelay.IsValid()) CoDelegator::StopRoutine(coDelay);
  coDelay = {};
}

plat::Routine NimboMsgTipWindow::CloseRoutine(plat::Handle<NimboMsgTipWindow> self) {
  co_await plat::WaitSeconds{kCloseDelay};
  NimboMsgTipWindow* tip = self.get();
  if (!tip) co_return;
  // Emptied before the window closes: OnClose calls StopClosing, which would otherwise stop the
  // very routine that is running here.
  tip->coDelay = {};
  WindowMgr::Instance().CloseWindow<NimboMsgTipWindow>();
}
