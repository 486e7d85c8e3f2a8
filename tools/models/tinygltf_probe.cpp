// Loads every .glb given on the command line with tinygltf, the library the game's loader uses,
// and prints one line per file: nodes, meshes, triangles, animations, or the loader's error.
// Build: g++ -std=c++17 -O1 -I/usr/include/stb tools/models/tinygltf_probe.cpp -o /tmp/tinygltf_probe
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define TINYGLTF_USE_CPP14
#include <tiny_gltf.h>

#include <cstdio>

int main(int argc, char** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&model, &err, &warn, argv[i])) {
      std::printf("FAIL %s: %s\n", argv[i], err.c_str());
      ++failed;
      continue;
    }
    std::size_t tris = 0;
    for (const auto& m : model.meshes)
      for (const auto& p : m.primitives) tris += model.accessors[p.indices].count / 3;
    std::size_t events = 0;
    for (const auto& a : model.animations)
      if (a.extras.Has("events")) events += a.extras.Get("events").ArrayLen();
    std::printf("ok %s nodes=%zu meshes=%zu tris=%zu images=%zu anims=%zu events=%zu%s%s\n", argv[i], model.nodes.size(),
                model.meshes.size(), tris, model.images.size(), model.animations.size(), events,
                warn.empty() ? "" : " warn=", warn.c_str());
  }
  return failed ? 1 : 0;
}
