// The caches renderers draw from hold each shipped model and image once, however often and by
// however many users they are asked for: a long session's memory is bounded by the asset folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/model/ModelAsset.h"
#include "platform/render/RenderStore.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

namespace fs = std::filesystem;
using plat::RenderStore;

namespace plat {
std::ostream& operator<<(std::ostream& os, const RenderStore::Counts& c) {
  return os << c.meshes << " meshes (" << c.meshBytes << " B), " << c.textures << " textures (" << c.textureBytes << " B)";
}
}  // namespace plat

namespace {

class AssetCachesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot = plat::Resources::Root();
    plat::Resources::SetRoot(CLINIC_ASSETS_DIR);
    plat::ModelCache::Clear();
    plat::Resources::ClearCache();
    RenderStore::Main().Reset();
  }
  void TearDown() override {
    plat::Scene::Current().Clear();
    plat::ModelCache::Clear();
    plat::Resources::ClearCache();
    RenderStore::Main().Reset();
    plat::Resources::SetRoot(previousRoot);
  }

  // "models/Name" of every shipped model, sorted.
  static std::vector<std::string> ShippedModels() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(CLINIC_ASSETS_DIR) / "models"))
      if (e.path().extension() == ".glb") names.push_back("models/" + e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string previousRoot;
};

TEST_F(AssetCachesTest, EveryShippedModelAskedForAgainAddsNothing) {
  const auto models = ShippedModels();
  ASSERT_GT(models.size(), 10u);
  for (const auto& m : models) EXPECT_TRUE(plat::ModelCache::Load(m)) << m;
  const RenderStore::Counts once = RenderStore::Main().counts();
  EXPECT_EQ(plat::ModelCache::size(), models.size());
  EXPECT_GT(once.meshes, models.size() / 2) << once;
  EXPECT_GT(once.meshBytes, 0u);

  for (const auto& m : models) plat::ModelCache::Load(m);
  EXPECT_EQ(RenderStore::Main().counts(), once);
  EXPECT_EQ(plat::ModelCache::size(), models.size());
  EXPECT_EQ(plat::ModelCache::parseCount(), static_cast<int>(models.size()));

  // A model that lost one mesh is filled again whole, without keeping a second copy of the rest.
  const auto asset = plat::ModelCache::Load(models.front());
  ASSERT_TRUE(asset && !asset->meshIds.empty());
  RenderStore::Main().RemoveMesh(asset->meshIds.front());
  plat::ModelCache::Load(models.front());
  EXPECT_EQ(RenderStore::Main().counts(), once);

  // After a reset of the store every model comes back at the same size, from the same parse.
  RenderStore::Main().Reset();
  EXPECT_EQ(RenderStore::Main().counts(), RenderStore::Counts{});
  for (const auto& m : models) plat::ModelCache::Load(m);
  EXPECT_EQ(RenderStore::Main().counts(), once);
  EXPECT_EQ(plat::ModelCache::parseCount(), static_cast<int>(models.size()));
}

TEST_F(AssetCachesTest, ImagesShowingOneSpriteShareOneTexture) {
  std::vector<std::string> sprites;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(CLINIC_ASSETS_DIR) / "Atlas"))
    if (e.path().extension() == ".png" && sprites.size() < 4)
      sprites.push_back(fs::relative(e.path(), CLINIC_ASSETS_DIR).replace_extension().string());
  ASSERT_FALSE(sprites.empty());

  // Many images per sprite, each sprite asked for again by every image, as windows open and close.
  const auto show = [&] {
    for (int copy = 0; copy < 3; ++copy)
      for (const auto& s : sprites) {
        auto* image = plat::SceneObject::Create("image")->AddComponent<plat::ui::Image>();
        image->SetSprite(plat::Resources::LoadSprite(s));
        EXPECT_TRUE(image->texture()) << s;
      }
  };
  show();
  const RenderStore::Counts once = RenderStore::Main().counts();
  EXPECT_EQ(once.textures, sprites.size()) << once;
  plat::Scene::Current().Clear();
  show();
  EXPECT_EQ(RenderStore::Main().counts(), once);
}

}  // namespace
