// glTF 2.0 binary files into model assets, through tinygltf. Everything read from the file is
// checked here before use: indices, accessor ranges, node graph shape and sizes.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <nlohmann/json.hpp>

#include "platform/model/ModelAsset.h"
#include "platform/resources/JsonText.h"

namespace plat {
namespace {

// glTF's axes are right-handed: +y up, +z the model's front, -x its right. Ours keep up and front
// and put +x on the right, so files differ from us in the sign of x alone, and every point,
// direction and rotation read from a file passes through here once. The mirror changes numbers,
// not the model: a face counter-clockwise seen from outside stays so, the front our renderer
// keeps, so indices keep their order. (In our numbers cross(b - a, c - a) of such a face points
// into the model, the left-hand rule.)
namespace from_gltf {
// The point (1, 2, 3) becomes (-1, 2, 3). The flip undoes itself, so a second pass would put the
// value back into the file's axes.
glm::vec3 Point(const glm::vec3& p) { return {-p.x, p.y, p.z}; }
// A mirror in x has no offset and keeps lengths, so a unit normal stays a unit normal and needs no
// special matrix.
glm::vec3 Direction(const glm::vec3& d) { return {-d.x, d.y, d.z}; }
// The mirrored turn M R M: its axis mirrors and its sense reverses, which keeps x and flips y and z.
glm::quat Rotation(const glm::quat& q) { return {q.w, q.x, -q.y, -q.z}; }
}  // namespace from_gltf

std::string Str(std::size_t v) { return std::to_string(v); }

// tinygltf may only read what the .glb holds: no paths on disk, nothing outside the asset folder.
bool NoFileExists(const std::string&, void*) { return false; }
// Leaves the path as written, with no expansion of home folders or environment variables.
std::string SamePath(const std::string& path, void*) { return path; }
// The message ends in a space because texts are appended one after another; ParseGlb trims the
// tail.
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "refers to the outside file \"" + path + "\"; every buffer and image must be embedded. ";
  return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// PNG stores its numbers high byte first. Each byte is widened before the shift, because a plain
// int would overflow when the top byte is 128 or more. Bytes 0, 0, 1, 0 give 256.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Embedded images are PNG only; the size is checked before anything is decoded.
bool DecodePng(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const std::string which = "image " + std::to_string(index) + ": ";
  // 24 bytes cover the signature (8), the chunk length (4), the chunk name (4), the width (4) and
  // the height (4). The size test comes first, so the comparisons and the reads at 16 and 20 stay
  // inside the data.
  if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
    if (err) *err += which + "not a PNG image. ";
    return false;
  }
  // The sizes are held in 64 bits so that their product cannot wrap: 65536 x 65536 would come out
  // as 0 in 32 bits and pass the limit.
  const std::uint64_t w = BigEndian32(bytes + 16), h = BigEndian32(bytes + 20);
  if (w == 0 || h == 0 || w * h > ModelLimits::kMaxImagePixels) {
    if (err) *err += which + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large. ";
    return false;
  }
  Sprite sprite;
  std::string why;
  // Decoding allocates for the whole picture, so it waits until the header's size has passed the
  // limit.
  if (!DecodeSprite(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)), sprite,
                    why)) {
    if (err) *err += which + why + ". ";
    return false;
  }
  // These fields describe the pixels as four 8-bit channels, the layout ImageSlot relies on when
  // it copies the image into a Sprite.
  image->width = sprite.width;
  image->height = sprite.height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(sprite.rgba);
  return true;
}

// The container's own framing, checked before the parser sees it.
bool CheckGlbFraming(std::string_view bytes, std::string& error) {
  // Copies the four bytes out, since a chunk may start at an address not aligned for a 32-bit
  // read. It checks no range: the caller must know that at + 4 lies within the file.
  auto u32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;  // little-endian machines only, like the renderer
  };
  // 20 bytes are the 12-byte file header plus the first chunk's 8-byte header, so the fixed reads
  // below, and the one at 12 in CheckJson, are in range.
  if (bytes.size() < 20 || bytes.substr(0, 4) != "glTF") {
    error = "not a glTF binary file (no \"glTF\" header)";
    return false;
  }
  if (u32(4) != 2) {
    error = "glTF binary version " + std::to_string(u32(4)) + ", expected 2";
    return false;
  }
  // The length must match exactly, so extra bytes after the last chunk are refused just as a
  // shortened file is.
  if (u32(8) != bytes.size()) {
    error = "the header says " + std::to_string(u32(8)) + " bytes but the file has " + Str(bytes.size()) +
            " (cut short?)";
    return false;
  }
  std::size_t at = 12;
  int chunk = 0;
  // Each chunk is an 8-byte header, length then type, followed by its payload. The checks keep
  // `at` from passing the file size, so the subtractions below cannot wrap.
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) {
      error = "chunk " + std::to_string(chunk) + " is cut short";
      return false;
    }
    const std::uint64_t len = u32(at);
    const std::uint32_t type = u32(at + 4);
    // Compares against the room left rather than adding to `at`. In a file of 100 bytes the first
    // chunk, at 12, may hold at most 80.
    if (len > bytes.size() - at - 8) {
      error = "chunk " + std::to_string(chunk) + " runs past the end of the file";
      return false;
    }
    if (chunk == 0 && type != 0x4E4F534Au) {  // "JSON"
      error = "the first chunk is not JSON";
      return false;
    }
    // Moves to the next header: a first chunk of 60 bytes takes `at` from 12 to 80. The step is at
    // least 8 even for an empty chunk, so the loop ends.
    at += 8 + static_cast<std::size_t>(len);
    ++chunk;
  }
  return true;
}

// A non-negative whole number at `key` of `j` (absent: `fallback`); false when it is something else.
bool Whole(const nlohmann::json& j, const char* key, std::uint64_t fallback, std::uint64_t& out) {
  // An absent key counts as success and yields the fallback, so a caller that requires the key
  // must pass a fallback that fails its own later check.
  const auto it = j.find(key);
  if (it == j.end()) {
    out = fallback;
    return true;
  }
  // Values stored as negative integers or as floating point fail here instead of being converted.
  if (!it->is_number_unsigned()) return false;
  out = it->get<std::uint64_t>();
  return true;
}

// The parser hands an embedded image's buffer view to the image loader without checking that the
// view lies inside its buffer (a buffer's data is exactly its byteLength, which it does check).
bool CheckImageViews(const nlohmann::json& doc, std::string& error) {
  if (!doc.is_object()) return true;  // the parser words that
  const auto images = doc.find("images"), views = doc.find("bufferViews"), buffers = doc.find("buffers");
  if (images == doc.end() || !images->is_array()) return true;
  for (std::size_t i = 0; i < images->size(); ++i) {
    const auto& image = (*images)[i];
    // Stores the message with the image's number and returns false, so each check below can return
    // straight through it.
    auto fail = [&](const std::string& what) {
      error = "image " + Str(i) + ": " + what;
      return false;
    };
    std::uint64_t view = 0, buffer = 0, offset = 0, length = 0, size = 0;
    // Without a buffer view there is no range to check here. Images that point to outside files
    // are refused later by CheckModel.
    if (!image.is_object() || !image.contains("bufferView")) continue;
    if (!Whole(image, "bufferView", 0, view)) return fail("bufferView is not an index");
    if (views == doc.end() || !views->is_array() || view >= views->size() || !(*views)[view].is_object())
      return fail("buffer view " + std::to_string(view) + " does not exist");
    const auto& v = (*views)[view];
    // A missing byteOffset means 0, as glTF defines. A missing buffer or byteLength becomes the
    // largest 64-bit value, which then fails the index or range test below.
    if (!Whole(v, "buffer", ~0ull, buffer) || !Whole(v, "byteOffset", 0, offset) || !Whole(v, "byteLength", ~0ull, length))
      return fail("its buffer view's buffer, byteOffset or byteLength is not a whole number");
    if (buffers == doc.end() || !buffers->is_array() || buffer >= buffers->size() || !(*buffers)[buffer].is_object() ||
        !Whole((*buffers)[buffer], "byteLength", 0, size))
      return fail("its buffer view names no usable buffer");
    // The offset is tested first so that size - offset cannot wrap. With a buffer of 100 bytes and
    // an offset of 40, a length of 60 passes and 61 fails.
    if (offset > size || length > size - offset)
      return fail("its buffer view runs past the end of its buffer");
  }
  return true;
}

// The JSON chunk, read without recursion before the parser converts it recursively (a deep
// nesting, in "extras" say, would otherwise overflow the stack), and checked where the parser
// trusts it.
bool CheckJson(std::string_view bytes, std::string& error) {
  std::uint32_t length;
  // Offset 12 is the first chunk's length field, and its payload starts at 20, after the type
  // field.
  std::memcpy(&length, bytes.data() + 12, 4);  // framing checked: the chunk lies inside the file
  std::string why;
  nlohmann::json doc;
  if (!ReadJsonText(bytes.substr(20, length), doc, why)) {
    error = "JSON chunk: " + why;
    return false;
  }
  return CheckImageViews(doc, error);
}

// What the parser accepts but this game cannot use.
bool CheckModel(const tinygltf::Model& m, std::string& error) {
  // "2.0", "2.1": minor versions stay compatible; another major may change any meaning.
  const std::string& version = m.asset.version;
  // The text before the dot must be exactly \"2\": \"2.1\" passes, while \"20.0\" and \"3.0\"
  // fail. A bare \"2\" also fails, because there is no dot.
  const auto dot = version.find('.');
  if (version.substr(0, dot) != "2" || dot == std::string::npos) {
    error = "glTF version \"" + version + "\"; only 2.x is read";
    return false;
  }
  // The parser keeps going when an outside image is not there; refuse it as outside buffers are.
  for (std::size_t i = 0; i < m.images.size(); ++i)
    if (!m.images[i].uri.empty()) {
      error = "image " + Str(i) + " refers to the outside file \"" + m.images[i].uri + "\"; every buffer and image must be embedded";
      return false;
    }
  return true;
}

// Turns a parsed tinygltf model into a ModelAsset. It holds references to both, so they must
// outlive it. Methods return false once Fail has stored the reason, and the asset may then be
// partly filled, so the caller has to drop it. One Reader serves one Read.
class Reader {
 public:
  Reader(const tinygltf::Model& m, ModelAsset& out) : m_(m), out_(out) {}
  const std::string& error() const { return error_; }

  // The order matters: ReadScene creates the nodes whose mesh numbers ReadMeshes replaces, and
  // fills newIndex_ and paths_, which ReadAnimations uses to find its targets. The node limit is
  // tested before any per-node storage is made.
  bool Read() {
    if (m_.nodes.size() > ModelLimits::kMaxNodes)
      return Fail(Str(m_.nodes.size()) + " nodes, more than the " + Str(ModelLimits::kMaxNodes) + " allowed");
    if (!ReadScene()) return false;
    if (!ReadMeshes()) return false;
    return ReadAnimations();
  }

 private:
  // Returns false in every case, so a check can store its message and leave in one statement.
  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }

  // --- node tree ---------------------------------------------------------------------------

  bool ReadScene() {
    std::vector<int> roots;
    if (!m_.scenes.empty()) {
      // A negative default scene means the file names none, and the first scene is taken.
      const int s = m_.defaultScene >= 0 ? m_.defaultScene : 0;
      if (static_cast<std::size_t>(s) >= m_.scenes.size()) return Fail("the default scene " + std::to_string(s) + " does not exist");
      roots = m_.scenes[static_cast<std::size_t>(s)].nodes;
    } else {
      // No scene: every node nobody lists as a child.
      std::vector<char> isChild(m_.nodes.size(), 0);
      // Child numbers out of range are passed over here only to keep the marking in bounds;
      // AddNode reports them when it reaches their parent.
      for (const auto& n : m_.nodes)
        for (int c : n.children)
          if (c >= 0 && static_cast<std::size_t>(c) < m_.nodes.size()) isChild[static_cast<std::size_t>(c)] = 1;
      // With nodes 0, 1 and 2 where 0 lists 1 as its child, the roots are 0 and 2.
      for (std::size_t i = 0; i < m_.nodes.size(); ++i)
        if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
    // Both tables are indexed by the file's node numbers and must be sized before the first
    // AddNode. An entry still at -1 afterwards marks a node outside the chosen scene.
    newIndex_.assign(m_.nodes.size(), -1);
    paths_.assign(m_.nodes.size(), std::string());
    for (int r : roots) {
      int added = -1;
      if (!AddNode(r, "", 0, added)) return false;
      // Roots are stored as positions in out_.nodes, not as the file's numbers.
      out_.roots.push_back(added);
    }
    return true;
  }

  // Adds a node and then its subtree, depth first, so a parent always comes before its descendants
  // in out_.nodes. `added` receives the new position. The depth limit also bounds this recursion.
  bool AddNode(int index, const std::string& parentPath, int depth, int& added) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_.nodes.size())
      return Fail("a node list names node " + std::to_string(index) + ", which does not exist");
    if (depth >= ModelLimits::kMaxDepth)
      return Fail("the node tree is deeper than " + std::to_string(ModelLimits::kMaxDepth) + " levels");
    const std::size_t i = static_cast<std::size_t>(index);
    // The entry is set before the children are visited, which is what catches cycles: with 0
    // listing 1 and 1 listing 0, the second visit to 0 finds it already placed and stops.
    if (newIndex_[i] >= 0) return Fail("node " + std::to_string(index) + " has two parents (or is its own ancestor)");
    const tinygltf::Node& src = m_.nodes[i];
    ModelAsset::Node node;
    node.name = src.name.empty() ? "node" + std::to_string(index) : src.name;
    const std::string where = "node \"" + node.name + "\"";
    if (!ReadPlacement(src, where, node)) return false;
    if (src.mesh >= 0) {
      if (static_cast<std::size_t>(src.mesh) >= m_.meshes.size())
        return Fail(where + ": mesh " + std::to_string(src.mesh) + " does not exist");
      node.mesh = src.mesh;  // renumbered when the meshes are read
    } else if (src.mesh < -1) {
      return Fail(where + ": mesh " + std::to_string(src.mesh) + " does not exist");
    }
    // The size before the push is the position the node is about to get.
    added = static_cast<int>(out_.nodes.size());
    newIndex_[i] = added;
    // A child \"Arm\" of a root \"Body\" gets the path \"Body/Arm\". Animation tracks name their
    // targets by this text.
    paths_[i] = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    out_.nodes.push_back(std::move(node));
    for (int c : src.children) {
      int child = -1;
      if (!AddNode(c, paths_[i], depth + 1, child)) return false;
      // The parent is looked up again for each child, because the recursive call pushes into
      // out_.nodes and may move its elements; a reference kept across the call would dangle.
      out_.nodes[static_cast<std::size_t>(added)].children.push_back(child);
    }
    return true;
  }

  // An empty list passes, which stands for a value the file leaves out. The bound of 1e9 keeps the
  // values, their squares and the triple product in ReadPlacement well inside float range.
  bool Finite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d) && std::fabs(d) < 1e9; });
  }

  // A matrix, when present, is used alone and the separate values are ignored. Without one, each
  // part the file omits keeps the default that ModelAsset::Node starts with.
  bool ReadPlacement(const tinygltf::Node& src, const std::string& where, ModelAsset::Node& node) {
    if (!Finite(src.translation) || !Finite(src.rotation) || !Finite(src.scale) || !Finite(src.matrix))
      return Fail(where + ": a placement value is not a finite number");
    if (!src.matrix.empty()) {
      if (src.matrix.size() != 16) return Fail(where + ": a matrix needs 16 numbers");
      // Column-major TRS; shear cannot be represented and is refused.
      const auto& a = src.matrix;
      // The first three numbers of each column are the node's scaled axes; numbers 12 to 14 hold
      // the translation.
      glm::vec3 c0(a[0], a[1], a[2]), c1(a[4], a[5], a[6]), c2(a[8], a[9], a[10]);
      // The bottom row must be exactly 0, 0, 0, 1, since translation, rotation and scale cannot
      // express anything else.
      if (a[3] != 0 || a[7] != 0 || a[11] != 0 || a[15] != 1) return Fail(where + ": a projective matrix");
      glm::vec3 s(glm::length(c0), glm::length(c1), glm::length(c2));
      // The columns are divided by these lengths below, so a flattened axis has to be refused
      // first.
      if (s.x < 1e-8f || s.y < 1e-8f || s.z < 1e-8f) return Fail(where + ": a matrix with zero scale");
      // A negative triple product means the matrix mirrors, which no quaternion can express.
      // Negating one scale moves the mirror there: for the diagonal 1, -1, 1 the scale becomes
      // (-1, 1, 1) and what is left is a half turn about z.
      if (glm::dot(glm::cross(c0, c1), c2) < 0) s.x = -s.x;
      const glm::mat3 r(c0 / s.x, c1 / s.y, c2 / s.z);
      // Unit axes at right angles have dot products of 0. The sum of the three magnitudes may
      // reach 0.001 to allow for rounding.
      const float shear = std::fabs(glm::dot(r[0], r[1])) + std::fabs(glm::dot(r[1], r[2])) + std::fabs(glm::dot(r[0], r[2]));
      if (shear > 1e-3f) return Fail(where + ": a matrix with shear");
      node.translation = from_gltf::Point(glm::vec3(a[12], a[13], a[14]));
      node.rotation = from_gltf::Rotation(glm::normalize(glm::quat_cast(r)));
      node.scale = s;  // scales lie along the node's own axes, which the mirror maps one to one
      return true;
    }
    if (!src.translation.empty()) {
      if (src.translation.size() != 3) return Fail(where + ": translation needs 3 numbers");
      node.translation = from_gltf::Point(glm::vec3(src.translation[0], src.translation[1], src.translation[2]));
    }
    if (!src.rotation.empty()) {
      if (src.rotation.size() != 4) return Fail(where + ": rotation needs 4 numbers");
      // The file stores x, y, z, w, while this constructor takes w first.
      const glm::quat q(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                        static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
      // Only a length near zero is refused, since it has no direction to normalize. Other lengths
      // are rescaled, so (0, 0, 0, 2) reads as no rotation.
      if (glm::length(q) < 1e-6f) return Fail(where + ": rotation is not a unit quaternion");
      node.rotation = from_gltf::Rotation(glm::normalize(q));
    }
    if (!src.scale.empty()) {
      if (src.scale.size() != 3) return Fail(where + ": scale needs 3 numbers");
      // Nothing is divided by the scale on this route, so zero and negative values are accepted as
      // they are.
      node.scale = glm::vec3(src.scale[0], src.scale[1], src.scale[2]);
    }
    return true;
  }

  // --- accessors ---------------------------------------------------------------------------

  struct View {
    // Points into the model's own buffer and owns nothing, so a View is valid only while the
    // parsed model lives.
    const unsigned char* data = nullptr;
    // Bytes from the start of one element to the start of the next, which is more than the
    // element's size when attributes are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
  };

  // Follows accessor, buffer view and buffer, and proves that every element lies inside all three.
  // Component and the index loop do no range checks of their own and depend on this, as long as
  // they stay below v.count.
  bool GetView(int index, const std::string& what, View& v) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size())
      return Fail(what + ": accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    const std::string here = what + " (accessor " + std::to_string(index) + ")";
    if (a.sparse.isSparse) return Fail(here + ": sparse accessors are not supported");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size())
      return Fail(here + ": no buffer view");
    const tinygltf::BufferView& bv = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= m_.buffers.size()) return Fail(here + ": no buffer");
    const auto& buffer = m_.buffers[static_cast<std::size_t>(bv.buffer)].data;
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (compSize <= 0 || comps <= 0) return Fail(here + ": unknown component or element type");
    const std::uint64_t elem = static_cast<std::uint64_t>(compSize) * static_cast<std::uint64_t>(comps);
    // A stride of 0 means the elements are packed: three floats then step by 12 bytes.
    const std::uint64_t stride = bv.byteStride ? bv.byteStride : elem;
    // A step shorter than an element would make neighbours overlap, and 252 is the largest stride
    // glTF permits.
    if (stride < elem || stride > 252) return Fail(here + ": a byte stride of " + Str(static_cast<std::size_t>(stride)));
    // The limit is three times that for vertices because index lists are read through here too.
    // ReadPrimitive and ReadAnimation set tighter limits for vertices and keys.
    if (a.count > ModelLimits::kMaxVertices * 3) return Fail(here + ": " + Str(a.count) + " elements is too many");
    // The offset is compared first, so the subtraction cannot wrap.
    if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset)
      return Fail(here + ": its buffer view runs past the end of the buffer");
    if (a.count > 0) {
      // The last element needs only its own size, not a full stride: three 12-byte elements at
      // stride 16 end at 2 * 16 + 12 = 44. The separate test of byteOffset catches an offset so
      // large that this sum would wrap.
      const std::uint64_t end = a.byteOffset + stride * (a.count - 1) + elem;
      if (a.byteOffset > bv.byteLength || end > bv.byteLength)
        return Fail(here + ": its elements run past the end of their buffer view");
    }
    v.data = buffer.data() + bv.byteOffset + a.byteOffset;
    v.stride = static_cast<std::size_t>(stride);
    v.count = a.count;
    v.componentType = a.componentType;
    v.components = comps;
    v.normalized = a.normalized;
    return true;
  }

  // Reads component c of element i as a float (floats, or normalized unsigned integers).
  static float Component(const View& v, std::size_t i, int c) {
    const unsigned char* p = v.data + i * v.stride;
    switch (v.componentType) {
      // The bytes are copied because the file does not guarantee an address aligned for a float.
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p + 4 * c, 4);
        return f;
      }
      // Maps 0 to 255 onto 0 to 1, so 51 reads as 0.2. The 16-bit case does the same with 65535.
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return static_cast<float>(p[c]) / 255.0f;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t s;
        std::memcpy(&s, p + 2 * c, 2);
        return static_cast<float>(s) / 65535.0f;
      }
      // Not reached for a view that passed FloatView, which admits only the three types above.
      default: return 0.0f;
    }
  }

  // GetView plus a check of the element's shape and type, so that Component can decode it.
  // Normalized integers are accepted only where the caller asks, which is for texture coordinates;
  // positions, normals and animation data must be floats.
  bool FloatView(int index, const std::string& what, int components, View& v, bool allowNormalized = false) {
    if (!GetView(index, what, v)) return false;
    if (v.components != components) return Fail(what + ": expected " + std::to_string(components) + " components per element");
    const bool isFloat = v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    const bool isNorm = allowNormalized && v.normalized &&
                        (v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                         v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    if (!isFloat && !isNorm) return Fail(what + ": expected float components");
    return true;
  }

  // --- meshes ------------------------------------------------------------------------------

  bool ReadMeshes() {
    // Maps the file's mesh numbers to ours, so a mesh shared by several nodes is read once and one
    // that no placed node uses is skipped. Nodes using file meshes 4, 2, 4 end up with 0, 1, 0.
    std::vector<int> meshIndex(m_.meshes.size(), -1);
    for (auto& node : out_.nodes) {
      if (node.mesh < 0) continue;
      // Stays valid through ReadMesh because meshIndex is never resized after this point.
      int& mapped = meshIndex[static_cast<std::size_t>(node.mesh)];
      if (mapped < 0) {
        auto mesh = std::make_shared<MeshData>();
        std::vector<int> images;
        if (!ReadMesh(m_.meshes[static_cast<std::size_t>(node.mesh)], node.mesh, *mesh, images)) return false;
        mapped = static_cast<int>(out_.meshes.size());
        out_.meshes.push_back(std::move(mesh));
        // Pushed together with the mesh, so meshes and primitiveImages share one index.
        out_.primitiveImages.push_back(std::move(images));
      }
      node.mesh = mapped;
    }
    return true;
  }

  // Fills `images` in step with mesh.primitives: one entry each, holding a position in out_.images
  // or -1 for no texture.
  bool ReadMesh(const tinygltf::Mesh& src, int index, MeshData& mesh, std::vector<int>& images) {
    mesh.name = src.name.empty() ? "mesh" + std::to_string(index) : src.name;
    for (std::size_t p = 0; p < src.primitives.size(); ++p) {
      const std::string where = "mesh \"" + mesh.name + "\" primitive " + Str(p);
      Primitive prim;
      int image = -1;
      if (!ReadPrimitive(src.primitives[p], where, prim, image)) return false;
      mesh.primitives.push_back(std::move(prim));
      images.push_back(image);
    }
    // Runs after every primitive is in, when the positions are already in our axes.
    mesh.ComputeBounds();
    return true;
  }

  bool ReadPrimitive(const tinygltf::Primitive& src, const std::string& where, Primitive& prim, int& image) {
    // A mode of -1 means the file gave none, and glTF's default is triangles.
    if (src.mode != -1 && src.mode != TINYGLTF_MODE_TRIANGLES)
      return Fail(where + ": drawing mode " + std::to_string(src.mode) + "; only triangles are supported");
    const auto pos = src.attributes.find("POSITION");
    if (pos == src.attributes.end()) return Fail(where + ": no POSITION");
    View positions;
    if (!FloatView(pos->second, where + " POSITION", 3, positions)) return false;
    // Checked before the vertex array is allocated. Normals and texture coordinates must match
    // this count, because one loop index reads all three views.
    if (positions.count > ModelLimits::kMaxVertices) return Fail(where + ": too many vertices");
    View normals, uvs;
    bool hasNormals = false, hasUvs = false;
    if (auto it = src.attributes.find("NORMAL"); it != src.attributes.end()) {
      if (!FloatView(it->second, where + " NORMAL", 3, normals)) return false;
      if (normals.count != positions.count) return Fail(where + ": NORMAL and POSITION counts differ");
      hasNormals = true;
    }
    if (auto it = src.attributes.find("TEXCOORD_0"); it != src.attributes.end()) {
      if (!FloatView(it->second, where + " TEXCOORD_0", 2, uvs, true)) return false;
      if (uvs.count != positions.count) return Fail(where + ": TEXCOORD_0 and POSITION counts differ");
      hasUvs = true;
    }
    std::vector<Vertex> vertices(positions.count);
    for (std::size_t i = 0; i < positions.count; ++i) {
      Vertex& v = vertices[i];
      v.position = {Component(positions, i, 0), Component(positions, i, 1), Component(positions, i, 2)};
      if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.position.z))
        return Fail(where + ": a POSITION is not a finite number");
      if (hasNormals) {
        const glm::vec3 n(Component(normals, i, 0), Component(normals, i, 1), Component(normals, i, 2));
        const float len = glm::length(n);
        // A zero or non-finite normal is replaced with straight up instead of failing the file;
        // dividing by its length would spread bad numbers into the mesh.
        v.normal = std::isfinite(len) && len > 1e-6f ? n / len : glm::vec3(0, 1, 0);
      }
      if (hasUvs) v.uv = {Component(uvs, i, 0), Component(uvs, i, 1)};
    }
    std::vector<std::uint32_t> indices;
    if (src.indices >= 0) {
      View iv;
      // Uses GetView directly, because indices are whole numbers and must not pass through the
      // float conversion in Component.
      if (!GetView(src.indices, where + " indices", iv)) return false;
      if (iv.components != 1) return Fail(where + ": indices must be scalars");
      indices.resize(iv.count);
      for (std::size_t i = 0; i < iv.count; ++i) {
        const unsigned char* p = iv.data + i * iv.stride;
        std::uint32_t value = 0;
        switch (iv.componentType) {
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = *p; break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            value = s;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&value, p, 4); break;
          default: return Fail(where + ": indices must be unsigned integers");
        }
        // The flat-shading step below uses these values to index `vertices` without another check,
        // so each one has to be in range here.
        if (value >= positions.count)
          return Fail(where + ": index " + std::to_string(value) + " past the " + Str(positions.count) + " vertices");
        indices[i] = value;
      }
    } else if (src.indices < -1) {
      return Fail(where + ": accessor " + std::to_string(src.indices) + " does not exist");
    } else {
      // Without an index list the vertices are taken in order, three to a triangle.
      indices.resize(positions.count);
      for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
    }
    if (indices.size() % 3 != 0) return Fail(where + ": " + Str(indices.size()) + " indices do not make whole triangles");
    if (!hasNormals) {
      // Faceted look: every triangle gets its own corners with the face's normal (still in the
      // file's right-handed space, where the cross product of a front face points out).
      if (indices.size() > ModelLimits::kMaxVertices) return Fail(where + ": too many vertices");
      // A corner shared by faces is copied once for each use, since it needs a different normal in
      // each. A quad of 4 vertices and 6 indices becomes 6 vertices.
      std::vector<Vertex> flat(indices.size());
      for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Vertex &a = vertices[indices[t]], &b = vertices[indices[t + 1]], &c = vertices[indices[t + 2]];
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        const float len = glm::length(n);
        // A triangle with no area has a cross product of about zero and no direction, so it gets
        // straight up.
        const glm::vec3 normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        flat[t] = a;
        flat[t + 1] = b;
        flat[t + 2] = c;
        for (std::size_t k = 0; k < 3; ++k) flat[t + k].normal = normal;
      }
      vertices = std::move(flat);
      // Each corner now has its own vertex, so the old indices no longer fit and are replaced by
      // 0, 1, 2 and so on.
      for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
    }
    // Walks the vertices, not the indices, so a shared vertex is mirrored once. It comes after
    // both ways of getting normals, which leaves file and computed normals in the same space here.
    for (Vertex& v : vertices) {
      v.position = from_gltf::Point(v.position);
      v.normal = from_gltf::Direction(v.normal);
    }
    prim.vertices = std::move(vertices);
    prim.indices = std::move(indices);
    return ReadMaterial(src.material, where, prim.material, image);
  }

  bool ReadMaterial(int index, const std::string& where, Material& out, int& image) {
    // An index of -1 means no material: the defaults in `out` stay and reading succeeds. Lower
    // numbers are errors, and Fail supplies the false.
    if (index < 0) return index == -1 || Fail(where + ": material " + std::to_string(index) + " does not exist");
    if (static_cast<std::size_t>(index) >= m_.materials.size())
      return Fail(where + ": material " + std::to_string(index) + " does not exist");
    const tinygltf::Material& m = m_.materials[static_cast<std::size_t>(index)];
    const auto& base = m.pbrMetallicRoughness.baseColorFactor;
    // A factor of the wrong length or with unusable numbers is ignored and the default kept,
    // unlike a bad texture reference, which refuses the file.
    if (base.size() == 4 && Finite(base))
      out.baseColor = glm::vec4(base[0], base[1], base[2], base[3]);
    if (m.emissiveFactor.size() == 3 && Finite(m.emissiveFactor))
      out.emissive = glm::vec3(m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2]);
    out.doubleSided = m.doubleSided;
    // The index leads to a texture, and the texture's source to an image. With no base color
    // texture, `image` keeps the caller's -1.
    const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0) {
      if (static_cast<std::size_t>(tex) >= m_.textures.size()) return Fail(where + ": texture " + std::to_string(tex) + " does not exist");
      const int source = m_.textures[static_cast<std::size_t>(tex)].source;
      if (source < 0 || static_cast<std::size_t>(source) >= m_.images.size())
        return Fail(where + ": texture " + std::to_string(tex) + " has no image");
      image = ImageSlot(source);
    }
    return true;
  }

  // Returns the image's position in out_.images, copying it on first use only. If file image 3 is
  // the first one needed it gets slot 0, and later materials using it get 0 again. The caller must
  // have checked `source`.
  int ImageSlot(int source) {
    if (imageSlot_.empty()) imageSlot_.assign(m_.images.size(), -1);
    int& slot = imageSlot_[static_cast<std::size_t>(source)];
    if (slot < 0) {
      const tinygltf::Image& img = m_.images[static_cast<std::size_t>(source)];
      auto sprite = std::make_shared<Sprite>();
      sprite->name = img.name;
      sprite->width = img.width;
      sprite->height = img.height;
      sprite->rgba = img.image;  // our loader always gives 8-bit RGBA
      slot = static_cast<int>(out_.images.size());
      out_.images.push_back(std::move(sprite));
    }
    return slot;
  }

  // --- animations --------------------------------------------------------------------------

  bool ReadAnimations() {
    for (std::size_t a = 0; a < m_.animations.size(); ++a) {
      auto clip = std::make_shared<AnimationClip>();
      if (!ReadAnimation(m_.animations[a], a, *clip)) return false;
      out_.clips.push_back(std::move(clip));
    }
    return true;
  }

  // Each usable channel becomes one track. The clip's length grows with the tracks, so the extras,
  // whose event times are checked against that length, are read last.
  bool ReadAnimation(const tinygltf::Animation& src, std::size_t index, AnimationClip& clip) {
    clip.name = src.name.empty() ? "animation" + Str(index) : src.name;
    const std::string where = "animation \"" + clip.name + "\"";
    for (std::size_t c = 0; c < src.channels.size(); ++c) {
      const auto& ch = src.channels[c];
      const std::string here = where + " channel " + Str(c);
      AnimationTrack track;
      if (ch.target_path == "translation") track.property = TrackProperty::Translation;
      else if (ch.target_path == "rotation") track.property = TrackProperty::Rotation;
      else if (ch.target_path == "scale") track.property = TrackProperty::Scale;
      else if (ch.target_path == "weights") continue;  // morph weights: nothing of ours to drive
      else return Fail(here + ": unknown target path \"" + ch.target_path + "\"");
      // Tested before newIndex_ and paths_ are indexed with this number.
      if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= m_.nodes.size())
        return Fail(here + ": target node " + std::to_string(ch.target_node) + " does not exist");
      if (newIndex_[static_cast<std::size_t>(ch.target_node)] < 0) continue;  // outside the scene we build
      track.path = paths_[static_cast<std::size_t>(ch.target_node)];
      if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= src.samplers.size())
        return Fail(here + ": sampler " + std::to_string(ch.sampler) + " does not exist");
      const auto& sampler = src.samplers[static_cast<std::size_t>(ch.sampler)];
      // A missing interpolation means linear. Cubic splines are refused; they store three values
      // per key, which the one-to-one count check below does not fit.
      if (sampler.interpolation == "LINEAR" || sampler.interpolation.empty()) track.interpolation = Interpolation::Linear;
      else if (sampler.interpolation == "STEP") track.interpolation = Interpolation::Step;
      else return Fail(here + ": interpolation \"" + sampler.interpolation + "\" is not supported (use LINEAR or STEP)");
      View in, out;
      if (!FloatView(sampler.input, here + " input", 1, in)) return false;
      const int comps = track.property == TrackProperty::Rotation ? 4 : 3;
      if (!FloatView(sampler.output, here + " output", comps, out)) return false;
      if (in.count == 0) return Fail(here + ": no keys");
      // Bounds the two arrays allocated below. The counts must also be equal, as key k takes its
      // time and its value from the same position.
      if (in.count > ModelLimits::kMaxKeys) return Fail(here + ": too many keys");
      if (out.count != in.count) return Fail(here + ": " + Str(in.count) + " key times but " + Str(out.count) + " values");
      track.times.resize(in.count);
      track.values.resize(in.count);
      for (std::size_t k = 0; k < in.count; ++k) {
        const float t = Component(in, k, 0);
        // Accepts 0 to 100000 seconds; the finite test is needed because a NaN would pass both
        // comparisons.
        if (!std::isfinite(t) || t < 0.0f || t > 1e5f) return Fail(here + ": a key time is not a number from 0 on");
        // Equal neighbouring times are allowed; only a step backwards fails.
        if (k > 0 && t < track.times[k - 1]) return Fail(here + ": key times go backwards");
        track.times[k] = t;
        // Starts at zero so that for three-component tracks w is 0 and the finite test can cover
        // all four numbers.
        glm::vec4 v(0.0f);
        for (int i = 0; i < comps; ++i) v[i] = Component(out, k, i);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
          return Fail(here + ": a key value is not a finite number");
        if (comps == 4) {
          const float len = glm::length(v);
          if (len < 1e-6f) return Fail(here + ": a rotation key is not a unit quaternion");
          // The file's x, y, z, w goes into glm's w-first constructor, is normalized and mirrored,
          // then stored as x, y, z, w again. A key of (0, 0.6, 0, 0.8) is kept as (0, -0.6, 0,
          // 0.8).
          const glm::quat q = from_gltf::Rotation(glm::quat(v.w, v.x, v.y, v.z) / len);
          v = glm::vec4(q.x, q.y, q.z, q.w);
        } else if (track.property == TrackProperty::Translation) {
          // Translations mirror as points do. Scale keys match neither branch and are kept as
          // read, in line with node scales.
          v = glm::vec4(from_gltf::Point(glm::vec3(v)), 0.0f);
        }
        track.values[k] = v;
      }
      // Times never decrease, so the last one is the track's end, and the clip lasts as long as
      // its longest track.
      clip.length = std::max(clip.length, track.times.back());
      clip.tracks.push_back(std::move(track));
    }
    return ReadExtras(src.extras, where, clip);
  }

  // {"loop": true, "events": [{"time": 1.25, "function": "AnimatorIdleEndEvent"}]}; other keys
  // belong to the tools that wrote the file and are left alone.
  bool ReadExtras(const tinygltf::Value& extras, const std::string& where, AnimationClip& clip) {
    // Absent extras also arrive as a non-object, so a plain clip ends here with its defaults.
    if (!extras.IsObject()) return true;
    if (extras.Has("loop")) {
      const auto& loop = extras.Get("loop");
      if (!loop.IsBool()) return Fail(where + ": extras.loop must be true or false");
      clip.loop = loop.Get<bool>();
    }
    if (!extras.Has("events")) return true;
    const auto& events = extras.Get("events");
    if (!events.IsArray()) return Fail(where + ": extras.events must be an array");
    if (events.ArrayLen() > 1024) return Fail(where + ": more than 1024 events");
    for (std::size_t i = 0; i < events.ArrayLen(); ++i) {
      const std::string here = where + ": extras.events[" + Str(i) + "]";
      const auto& e = events.Get(static_cast<int>(i));
      if (!e.IsObject() || !e.Has("time") || !e.Has("function"))
        return Fail(here + ": expected {\"time\": seconds, \"function\": name}");
      const auto& time = e.Get("time");
      const auto& fn = e.Get("function");
      // The type is tested first, as the value may be read as a number only when it is one.
      if (!time.IsNumber() || !std::isfinite(time.GetNumberAsDouble()))
        return Fail(here + ".time: expected a number");
      if (!fn.IsString() || fn.Get<std::string>().empty()) return Fail(here + ".function: expected a method name");
      const double t = time.GetNumberAsDouble();
      // A little slack for times written as rounded decimals.
      if (t < -1e-4 || t > clip.length + 1e-4)
        return Fail(here + ": at " + std::to_string(t) + " s, outside the clip (0 to " + std::to_string(clip.length) + " s)");
      // Brings a time accepted through the slack back into the clip: with a length of 2, an event
      // at 2.00005 is stored at 2, so no event lies past the end.
      clip.events.push_back({std::clamp(static_cast<float>(t), 0.0f, clip.length), fn.Get<std::string>()});
    }
    // Puts events in time order whatever order the file used. The sort is stable, so events at the
    // same time keep the order they were written in.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return true;
  }

  const tinygltf::Model& m_;
  ModelAsset& out_;
  std::string error_;
  std::vector<int> newIndex_;       // per file node: its index in out_.nodes, or -1
  std::vector<std::string> paths_;  // per file node: its path from the model root
  // Per file image: its index in out_.images, or -1. Empty until ImageSlot is first called.
  std::vector<int> imageSlot_;
};

}  // namespace

// Checks the file in stages, each relying on the one before, and returns the asset or null with
// the reason in `error`. On success `error` is empty.
std::shared_ptr<ModelAsset> ParseGlb(std::string_view bytes, std::string& error) {
  error.clear();
  if (bytes.size() > ModelLimits::kMaxFileBytes) {
    error = Str(bytes.size()) + " bytes, more than the " + Str(ModelLimits::kMaxFileBytes) + " allowed";
    return nullptr;
  }
  // Framing has to come first, because CheckJson reads the chunk at fixed offsets without looking
  // at the file's size.
  if (!CheckGlbFraming(bytes, error)) return nullptr;
  if (!CheckJson(bytes, error)) return nullptr;
  try {
    tinygltf::TinyGLTF loader;
    // Both hooks must be set before loading, since the parser calls them while it works through
    // buffers and images.
    loader.SetFsCallbacks({&NoFileExists, &SamePath, &NoRead, &NoWrite, nullptr});
    loader.SetImageLoader(&DecodePng, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // Only the asset version is demanded at this stage; a file without scenes still loads, and
    // ReadScene finds its roots. Warnings are collected but not reported.
    const bool ok = loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<unsigned int>(bytes.size()), "", tinygltf::REQUIRE_VERSION);
    if (!ok) {
      while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
      // Joins the parser's lines into one, so the message fits on a single log line.
      for (char& c : err)
        if (c == '\n') c = ' ';
      error = err.empty() ? "the glTF parser refused the file" : err;
      return nullptr;
    }
    if (!CheckModel(model, error)) return nullptr;
    auto asset = std::make_shared<ModelAsset>();
    // The asset is handed out only after a complete read; on failure the partly filled one is
    // freed on return.
    Reader reader(model, *asset);
    if (!reader.Read()) {
      error = reader.error();
      return nullptr;
    }
    return asset;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and give the
    // general parser message.
    error = "out of memory while reading";
  } catch (const std::exception& e) {
    error = std::string("the glTF parser failed: ") + e.what();
  } catch (...) {
    error = "the glTF parser failed";
  }
  // Reached only after one of the handlers above has set `error`.
  return nullptr;
}

}  // namespace plat
