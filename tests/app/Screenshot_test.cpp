// What a player sees: the whole game drawn offscreen by the GLES renderer (Mesa's software
// renderer where there is no GPU), at Idle and during a treatment, at the default window size
// and at a phone's. The checks read the places of the HUD from the laid-out UI, never from fixed
// pixels, so they follow the layouts: a label or a button drawn elsewhere, or not at all, fails.
//
// CLINIC_SCREENSHOT_DIR=folder keeps the images the tests looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/FrameDraw.h"
#include "app/Game.h"
#include "app/automation/UiPaths.h"
#include "platform/gles/GlesRenderer.h"
#include "platform/gles/OffscreenContext.h"
#include "platform/gles/Screenshot.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRoot.h"
#include "simulation/BattleMgr.h"
#include "simulation/NeedleMgr.h"
#include "support/FreshWorld.h"
#include "support/TempDir.h"

namespace {
using Rgb = std::array<int, 3>;

struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;  // rows from the top

  // Pixel at screen coordinates (origin bottom-left, as the UI's rectangles).
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  template <class F>
  void Each(const plat::ui::UiRect& r, F f) const {
    const int x0 = std::max(0, static_cast<int>(r.min.x)), x1 = std::min(w, static_cast<int>(r.max.x));
    const int y0 = std::max(0, static_cast<int>(r.min.y)), y1 = std::min(h, static_cast<int>(r.max.y));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(At(x, y));
  }
  // Distinct colours in the rectangle, at 5 bits a channel (so that dithering and the last bit of
  // a gradient do not count).
  std::size_t Colours(const plat::ui::UiRect& r) const {
    std::set<int> seen;
    Each(r, [&](Rgb c) { seen.insert(((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3)); });
    return seen.size();
  }
  // The median of each channel: the colour that covers most of a button behind its label.
  Rgb Median(const plat::ui::UiRect& r) const {
    std::array<std::vector<int>, 3> ch;
    Each(r, [&](Rgb c) {
      for (int k = 0; k < 3; ++k) ch[k].push_back(c[k]);
    });
    Rgb m{};
    for (int k = 0; k < 3; ++k) {
      if (ch[k].empty()) return {-1, -1, -1};
      std::nth_element(ch[k].begin(), ch[k].begin() + ch[k].size() / 2, ch[k].end());
      m[k] = ch[k][ch[k].size() / 2];
    }
    return m;
  }
  int Count(const plat::ui::UiRect& r, Rgb want, int tolerance) const {
    int n = 0;
    Each(r, [&](Rgb c) { n += Near(c, want, tolerance); });
    return n;
  }
  static bool Near(Rgb a, Rgb b, int tolerance) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
  }
};

Rgb ToRgb(const glm::vec4& c) {
  return {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
          static_cast<int>(c.b * 255.0f + 0.5f)};
}

plat::ui::UiRect Inset(plat::ui::UiRect r, float fraction) {
  const glm::vec2 d = r.size() * fraction;
  r.min += d;
  r.max -= d;
  return r;
}

std::string Show(Rgb c) { return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]); }

struct Size {
  int w, h;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class Screenshot : public FreshWorldTest, public ::testing::WithParamInterface<Size> {
 protected:
  TempDir dir;
  plat::LogCapture log;
  plat::OffscreenContext context;
  std::unique_ptr<plat::GlesRenderer> renderer;  // goes before the context it was made in
  plat::DrawList list;
  Game game;
  bool booted = false;
  int w = GetParam().w, h = GetParam().h;

  void SetUp() override {
    std::string why;
    ASSERT_TRUE(context.Open(why)) << "no offscreen GLES context (libegl + Mesa's libgl1-mesa-dri): " << why;
    plat::GlesRenderer::Options ro;
    ro.presentToWindow = false;
    ro.finishFrames = true;
    renderer = std::make_unique<plat::GlesRenderer>(ro);
    ASSERT_TRUE(renderer->Init(why)) << why;
    plat::Camera::SetScreenAspect(static_cast<float>(w) / static_cast<float>(h));
    CliOptions o;
    o.offscreen = true;
    o.seed = 1;
    o.width = w;
    o.height = h;
    o.savePath = dir.File("save.db");
    o.logLevel = plat::LogLevel::Warning;
    game.Boot(o);
    booted = true;
  }
  void TearDown() override {
    if (booted) game.Quit();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) game.Frame(1.0f / 60.0f);
  }
  // Frames until the treatment reaches `state`; false after a minute of game time.
  bool FramesUntil(BattleState state) {
    for (int i = 0; i < 3600 && BattleMgr::Instance().battleState != state; ++i) game.Frame(1.0f / 60.0f);
    return BattleMgr::Instance().battleState == state;
  }
  Shot Take(const std::string& name) {
    FrameDraw::Draw(*renderer, list, w, h);
    Shot s;
    EXPECT_TRUE(renderer->ReadPixels(s.w, s.h, s.rgba));
    EXPECT_EQ(s.w, w);
    EXPECT_EQ(s.h, h);
    if (const char* keep = std::getenv("CLINIC_SCREENSHOT_DIR")) {
      std::string why;
      plat::WritePng(std::string(keep) + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", s.w,
                     s.h, s.rgba, why);
    }
    return s;
  }
  // The screen rectangle of a UI object, from the layout as it stands now.
  plat::ui::UiRect Rect(const std::string& path) {
    plat::SceneObject* obj = FindUiObject(path);
    plat::ui::UiRect r;
    EXPECT_TRUE(obj) << path;
    EXPECT_TRUE(obj && obj->activeInHierarchy()) << path << " is not shown";
    plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
    if (!obj || !root) return r;
    root->Layout();
    EXPECT_TRUE(root->ScreenRect(*obj, r)) << path;
    return r;
  }
  template <class T>
  T* Find(const std::string& path) {
    plat::SceneObject* obj = FindUiObject(path);
    T* c = obj ? obj->GetComponent<T>() : nullptr;
    EXPECT_TRUE(c) << path;
    return c;
  }
  // A player's tap at the centre of the object, through the same input as the mouse.
  void Tap(const std::string& path) {
    const glm::vec2 at = Rect(path).center();
    plat::Input::PointerDown(at.x, at.y);
    Frames(1);
    plat::Input::PointerUp(at.x, at.y);
    Frames(1);
  }

  // The image is a picture: many colours and light and dark in it.
  void ExpectNotBlank(const Shot& s) {
    const plat::ui::UiRect all{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}};
    EXPECT_GT(s.Colours(all), 500u);
    int darkest = 255, lightest = 0;
    s.Each(all, [&](Rgb c) {
      const int l = (c[0] + c[1] + c[2]) / 3;
      darkest = std::min(darkest, l);
      lightest = std::max(lightest, l);
    });
    EXPECT_GT(lightest - darkest, 150);
  }
  // The 3D room shows between the HUD's top row and the bottom `floor` (screen y).
  void ExpectRoomBetweenTheHud(const Shot& s, float floor) {
    const float top = Rect("Win_MainWindow/Root/MainTop/imgGold").min.y;
    ASSERT_LT(floor + h * 0.2f, top) << "the HUD leaves too little of the room to see";
    const plat::ui::UiRect room{{0.0f, floor}, {static_cast<float>(w), top}};
    EXPECT_GT(s.Colours(room), 300u) << "the room area looks flat";
  }
  // The money label is drawn where the layout puts it: its white figures with their dark outline.
  void ExpectMoneyLabel(const Shot& s) {
    const std::string path = "Win_MainWindow/Root/MainTop/imgGold/txtGold";
    const plat::ui::UiRect r = Rect(path);
    auto* text = Find<plat::ui::Text>(path);
    ASSERT_TRUE(text);
    const float glyphArea = r.size().y * r.size().y * 0.05f;  // one digit's strokes, at least
    EXPECT_GT(s.Count(r, ToRgb(text->color), 40), glyphArea) << "no figures of the money label at its place";
    EXPECT_GT(s.Count(r, ToRgb(text->outline), 50), glyphArea * 0.3f) << "no outline on the money label";
    // The coin beside it is gold: more red than blue.
    const Rgb coin = s.Median(Inset(Rect("Win_MainWindow/Root/MainTop/imgGold/imgCoin"), 0.25f));
    EXPECT_GT(coin[0], coin[2] + 60) << Show(coin);
  }
  // A button's face (an image coloured by the code) covers most of its rectangle.
  void ExpectFace(const Shot& s, const std::string& imagePath) {
    auto* image = Find<plat::ui::Image>(imagePath);
    ASSERT_TRUE(image);
    const Rgb want = ToRgb(image->color);
    const Rgb got = s.Median(Inset(Rect(imagePath), 0.12f));
    EXPECT_TRUE(Shot::Near(got, want, 24)) << imagePath << ": drawn " << Show(got) << ", its colour " << Show(want);
  }
  void ExpectNoGlError() {
    EXPECT_EQ(renderer->glErrorCount(), 0);
    EXPECT_FALSE(log.Contains("GL error"));
  }
};

TEST_P(Screenshot, IdleShowsTheRoomTheCustomerTheMoneyAndTheStartButton) {
  ASSERT_TRUE(FramesUntil(BattleState::Idle)) << "the customer walks in";
  Frames(3 * 60);  // the unhappy emoji has gone, the start button has slid in
  const Shot s = Take("idle");
  ExpectNotBlank(s);
  const std::string start = "Win_MainWindow/Root/MainBottom/Start";
  const plat::ui::UiRect button = Rect(start);
  EXPECT_LT(button.max.y, h * 0.3f) << "the start button sits low, under the thumb";
  ExpectRoomBetweenTheHud(s, button.max.y);
  ExpectMoneyLabel(s);
  ExpectFace(s, start + "/imgBG");
  // Its label, white on green, is in the middle of it.
  EXPECT_GT(s.Count(Inset(Rect(start + "/imgBG/txt"), 0.2f), {255, 255, 255}, 30), 50);
  ExpectNoGlError();
}

TEST_P(Screenshot, ATreatmentShowsTheCustomerANeedleAndThePurchaseButtons) {
  ASSERT_TRUE(FramesUntil(BattleState::Idle));
  Frames(2 * 60);
  Tap("Win_MainWindow/Root/MainBottom/Start");
  ASSERT_TRUE(FramesUntil(BattleState::Treat)) << "the start button was not reached by the tap";
  Frames(90);  // the purchase buttons slide in
  const std::string plane = "Win_MainWindow/Root/MainBottom/plane/";
  Tap(plane + "Add/imgBG");
  Frames(3 * 60);  // the hand puts the needle in
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1);
  const Shot s = Take("treat");
  ExpectNotBlank(s);
  const plat::ui::UiRect add = Rect(plane + "Add/imgBG");
  const plat::ui::UiRect income = Rect(plane + "Income/imgBG");
  EXPECT_LT(add.max.y, h * 0.3f);
  EXPECT_LT(add.max.x, income.min.x) << "add on the left, income on the right";
  ExpectRoomBetweenTheHud(s, Rect("Win_MainWindow/Root/MainBottom/plane").max.y);
  ExpectMoneyLabel(s);
  // Each purchase in the colour its state gave it (yes or no).
  ExpectFace(s, plane + "Add/imgBG/imgBtn");
  ExpectFace(s, plane + "Income/imgBG/imgBtn");
  ExpectNoGlError();
}

// A screenshot the disk did not take is a failure, not a silent success.
TEST(ScreenshotFile, AWrittenPngIsWholeAndAFullDiskIsReported) {
  const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  TempDir dir;
  const std::string good = dir.File("shot.png");
  std::string error;
  ASSERT_TRUE(plat::WritePng(good, 2, 1, rgba, error)) << error;
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_NE(bytes.find("IEND"), std::string::npos);

  EXPECT_FALSE(plat::WritePng("/dev/full", 2, 1, rgba, error));
  EXPECT_EQ(error, "cannot write the screenshot '/dev/full'");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screenshot, ::testing::Values(Size{450, 800}, Size{1080, 1920}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });
}  // namespace
