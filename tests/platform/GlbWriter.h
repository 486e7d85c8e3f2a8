#pragma once
// Writes small glTF 2.0 binary files for the model tests, byte by byte, so a test can also write
// the broken ones a real exporter never would.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class GlbWriter {
 public:
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
  std::string bin;

  // A buffer view and accessor over `bytes` appended to the binary chunk.
  int AddAccessor(const void* bytes, std::size_t size, int componentType, const char* type, std::size_t count) {
    while (bin.size() % 4) bin.push_back('\0');
    const std::size_t offset = bin.size();
    bin.append(static_cast<const char*>(bytes), size);
    auto& views = doc["bufferViews"];
    views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    auto& accessors = doc["accessors"];
    accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", componentType}, {"type", type},
                         {"count", count}});
    return static_cast<int>(accessors.size() - 1);
  }
  int AddFloats(const std::vector<float>& v, const char* type, std::size_t perElement) {
    return AddAccessor(v.data(), v.size() * 4, 5126, type, v.size() / perElement);
  }
  int AddIndices(const std::vector<std::uint16_t>& v) { return AddAccessor(v.data(), v.size() * 2, 5123, "SCALAR", v.size()); }

  // A triangle mesh; `normals` empty leaves NORMAL out.
  int AddMesh(const std::string& name, const std::vector<float>& positions, const std::vector<std::uint16_t>& indices,
              const std::vector<float>& normals = {}, int material = -1) {
    nlohmann::json prim = {{"attributes", {{"POSITION", AddFloats(positions, "VEC3", 3)}}}};
    if (!normals.empty()) prim["attributes"]["NORMAL"] = AddFloats(normals, "VEC3", 3);
    if (!indices.empty()) prim["indices"] = AddIndices(indices);
    if (material >= 0) prim["material"] = material;
    doc["meshes"].push_back({{"name", name}, {"primitives", {prim}}});
    return static_cast<int>(doc["meshes"].size() - 1);
  }
  int AddNode(nlohmann::json node) {
    doc["nodes"].push_back(std::move(node));
    return static_cast<int>(doc["nodes"].size() - 1);
  }
  // An animation of one or more channels; each channel: node, "translation"/"rotation"/"scale",
  // times, flat values, interpolation.
  struct Channel {
    int node;
    std::string path;
    std::vector<float> times;
    std::vector<float> values;
    std::string interpolation = "LINEAR";
  };
  void AddAnimation(const std::string& name, const std::vector<Channel>& channels, nlohmann::json extras = nullptr) {
    nlohmann::json anim = {{"name", name}, {"channels", nlohmann::json::array()}, {"samplers", nlohmann::json::array()}};
    for (const auto& c : channels) {
      const bool rot = c.path == "rotation";
      const int in = AddFloats(c.times, "SCALAR", 1);
      const int out = AddFloats(c.values, rot ? "VEC4" : "VEC3", rot ? 4 : 3);
      anim["samplers"].push_back({{"input", in}, {"output", out}, {"interpolation", c.interpolation}});
      anim["channels"].push_back({{"sampler", anim["samplers"].size() - 1}, {"target", {{"node", c.node}, {"path", c.path}}}});
    }
    if (!extras.is_null()) anim["extras"] = std::move(extras);
    doc["animations"].push_back(std::move(anim));
  }

  // The file; `find` in the JSON text, when given, is replaced by `replace` (text no tree could
  // be dumped to, such as a nesting deeper than the writer's own stack).
  std::string Bytes(const std::string& find = {}, const std::string& replace = {}) const {
    nlohmann::json d = doc;
    std::string b = bin;
    while (b.size() % 4) b.push_back('\0');
    if (!b.empty() && !d.contains("buffers")) d["buffers"] = {{{"byteLength", b.size()}}};
    std::string json = d.dump();
    if (!find.empty()) json.replace(json.find(find), find.size(), replace);
    while (json.size() % 4) json.push_back(' ');
    std::string out = "glTF";
    Put(out, 2);
    Put(out, static_cast<std::uint32_t>(12 + 8 + json.size() + (b.empty() ? 0 : 8 + b.size())));
    Put(out, static_cast<std::uint32_t>(json.size()));
    Put(out, 0x4E4F534Au);
    out += json;
    if (!b.empty()) {
      Put(out, static_cast<std::uint32_t>(b.size()));
      Put(out, 0x004E4942u);
      out += b;
    }
    return out;
  }

 private:
  static void Put(std::string& out, std::uint32_t v) {
    char c[4];
    std::memcpy(c, &v, 4);
    out.append(c, 4);
  }
};

// A unit quad in the xz plane facing up (two triangles, counter-clockwise seen from above in
// glTF's right-handed axes, as a file has them), shared by the tests.
inline const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
inline const std::vector<std::uint16_t> kQuadIndices = {0, 2, 1, 0, 3, 2};
inline const std::vector<float> kQuadNormals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
