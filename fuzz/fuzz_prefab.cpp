// The JSON asset reader, then two copies of what it accepted (one inside the other) and their
// destruction, with components whose hooks destroy and build as the game's will. An input with a
// NUL byte is two files: the text before it is written as the template "prefabs/_Fuzz", the text
// after it is the asset, which may use that template.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace {
using nlohmann::json;
using plat::Component;
using plat::SceneObject;

struct Spin : Component {
  float speed = 0;
};
struct Mark : Component {};
// Destroys its own object as soon as it is attached.
struct Vanish : Component {
  void Awake() override { SceneObject::Destroy(&sceneObject()); }
};
// Takes its parent down with it.
struct Parricide : Component {
  void OnDestroy() override { SceneObject::Destroy(sceneObject().parent()); }
};
// Leaves something behind under its dying object, and destroys that object once more.
struct Farewell : Component {
  void OnDestroy() override {
    SceneObject::Create("Farewell", &sceneObject())->AddComponent<Mark>();
    sceneObject().AddComponent<Mark>();
    SceneObject::Destroy(&sceneObject());
  }
};

std::string& TemplatePath() {
  static std::string path;
  return path;
}

void Setup() {
  plat::Log::SetConsole(false);
  char dir[] = "/tmp/clinic-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  plat::Resources::SetRoot(dir);
  TemplatePath() = std::string(dir) + "/prefabs/_Fuzz.json";
  std::filesystem::create_directories(std::string(dir) + "/prefabs");

  auto& reg = plat::ComponentRegistry::Main();
  // Reads its parameter the careless way: a wrong type throws from the JSON library.
  reg.Register("Spin", [](const json& p, std::string&) -> std::unique_ptr<Component> {
    auto c = std::make_unique<Spin>();
    c->speed = p.at("speed").get<float>();
    return c;
  });
  reg.Register<Mark>("Mark");
  reg.Register<Vanish>("Vanish");
  reg.Register<Parricide>("Parricide");
  reg.Register<Farewell>("Farewell");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto nul = input.find('\0'); nul != std::string_view::npos) {
    std::ofstream(TemplatePath(), std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(nul));
    input.remove_prefix(nul + 1);
  } else {
    std::remove(TemplatePath().c_str());
  }

  const auto prefab = plat::Prefab::Parse(input, "fuzz.json");
  if (!prefab) return 0;
  if (prefab->name() != prefab->root().name) __builtin_trap();
  SceneObject* first = plat::Instantiate(*prefab, nullptr);
  SceneObject* second = plat::Instantiate(*prefab, first && first->IsAlive() ? first : nullptr);
  plat::Scene::Current().UpdateComponents();
  if (second && second->IsAlive()) SceneObject::Destroy(second->parent() ? second->parent() : second);
  if (first && first->IsAlive()) SceneObject::Destroy(first);
  plat::Scene::Current().FlushDestroyed();
  plat::Scene::Current().Clear();
  if (plat::Scene::Current().liveComponentCount() != 0 || plat::Scene::Current().rootCount() != 0) __builtin_trap();
  return 0;
}
