/*
 * Fills a draw list from a scene: the main camera's matrices and pose, then one entry per visible
 * mesh. CollectSceneDraws starts Walk at each root with the identity matrix, and Walk goes down
 * the tree, handing each object's world matrix to its children. Entries are appended and the list
 * is not cleared first; without a main camera its camera fields stay as they were.
 */
#include "platform/render/SceneDraws.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace plat {

namespace {
// Scale acts first, then rotation, then translation: with scale 2 and position (1,0,0), the point
// (1,0,0) lands on (3,0,0).
glm::mat4 LocalMatrix(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition());
  m *= glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}

void Walk(const SceneObject& obj, const glm::mat4& parentWorld, DrawList& list) {
  // An inactive or dead object hides its whole subtree, since the children are reached through it.
  if (!obj.activeSelf() || !obj.IsAlive()) return;
  const glm::mat4 world = parentWorld * LocalMatrix(obj.transform());
  for (const auto& c : obj.components())
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get()); mr && mr->IsAlive() && mr->enabled() && mr->mesh)
      list.meshes.push_back({mr->mesh, world, mr->tint, mr->castsShadow});
  for (std::size_t i = 0; i < obj.childCount(); ++i) Walk(*obj.child(i), world, list);
}
}  // namespace

void CollectSceneDraws(const Scene& scene, DrawList& list) {
  if (const Camera* cam = Camera::Main()) {
    list.camera.view = cam->ViewMatrix();
    list.camera.projection = cam->ProjectionMatrix();
    list.camera.position = cam->transform().position();
    list.camera.forward = cam->transform().forward();
    list.camera.valid = true;
  }
  for (std::size_t i = 0; i < scene.rootCount(); ++i) Walk(*scene.root(i), glm::mat4(1.0f), list);
}

}  // namespace plat
