"""glTF 2.0 binary (.glb) writing and reading, standard library only.

The writer keeps everything in one buffer; the output is byte-for-byte deterministic.

Axes: the generator builds in the game's left-handed axes (+x right, +y up, +z forward) and the
files hold glTF's right-handed ones (+y up, +z the model's front, -x its right), so everything
crosses with x mirrored, here and in the game's loader. The mirror is its own inverse: the same
functions take the game's numbers to the file's and back.
"""
import json
import struct

FLOAT, USHORT, UINT = 5126, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
REPEAT, LINEAR, LINEAR_MIPMAP_LINEAR = 10497, 9729, 9987


def _f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def _num(x):
    """A JSON number that is stable and short (the value is stored as float32 anyway)."""
    v = round(float(x), 6)
    if v == 0:
        v = 0.0
    return int(v) if v == int(v) and abs(v) < 1e9 else v


def mirror_point(p):
    """A point or direction (position, normal, translation) between the game's axes and glTF's."""
    return (0.0 - p[0], p[1], p[2])  # 0.0 - x: no negative zeros in the files


def mirror_rotation(q):
    """A unit quaternion (x, y, z, w): the mirrored turn keeps x and flips y and z."""
    return (q[0], 0.0 - q[1], 0.0 - q[2], q[3])


def file_triangles(indices):
    """Index triples in file order. The generator winds its faces so that the right-hand cross
    product of the game's numbers points out; mirrored, the same order would point in, and glTF
    wants it out (counter-clockwise seen from outside), so two corners swap."""
    out = []
    for k in range(0, len(indices), 3):
        out += [indices[k], indices[k + 2], indices[k + 1]]
    return out


class GlbWriter:
    """Takes the game's numbers (positions, normals, placements, keys) and writes glTF's."""

    def __init__(self, generator="Needle Clinic tools/models"):
        self.doc = {"asset": {"version": "2.0", "generator": generator}, "scene": 0,
                    "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                    "accessors": [], "bufferViews": [], "buffers": []}
        self.bin = bytearray()
        self._images = {}

    # --- raw data -------------------------------------------------------------------------
    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def _accessor(self, view, ctype, count, kind, mn=None, mx=None):
        acc = {"bufferView": view, "componentType": ctype, "count": count, "type": kind}
        if mn is not None:
            acc["min"] = mn
            acc["max"] = mx
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def vec_accessor(self, vectors, kind, target=ARRAY_BUFFER, bounds=False):
        n = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[kind]
        flat = []
        for v in vectors:
            if n == 1:
                flat.append(float(v))
            else:
                flat.extend(float(c) for c in v)
        data = struct.pack("<%df" % len(flat), *flat)
        mn = mx = None
        if bounds:
            vals = [_f32(x) for x in flat]
            mn = [min(vals[i::n]) for i in range(n)]
            mx = [max(vals[i::n]) for i in range(n)]
        return self._accessor(self._view(data, target), FLOAT, len(vectors), kind, mn, mx)

    def index_accessor(self, indices, vertex_count):
        if vertex_count < 65536:
            data = struct.pack("<%dH" % len(indices), *indices)
            ctype = USHORT
        else:
            data = struct.pack("<%dI" % len(indices), *indices)
            ctype = UINT
        return self._accessor(self._view(data, ELEMENT_ARRAY_BUFFER), ctype, len(indices), "SCALAR")

    # --- scene content --------------------------------------------------------------------
    def image(self, key, png_bytes):
        if key not in self._images:
            view = self._view(png_bytes)
            self.doc.setdefault("images", []).append({"bufferView": view, "mimeType": "image/png", "name": key})
            self.doc.setdefault("samplers", [{"magFilter": LINEAR, "minFilter": LINEAR_MIPMAP_LINEAR,
                                              "wrapS": REPEAT, "wrapT": REPEAT}])
            self.doc.setdefault("textures", []).append({"sampler": 0, "source": len(self.doc["images"]) - 1})
            self._images[key] = len(self.doc["textures"]) - 1
        return self._images[key]

    def material(self, name, base=(1, 1, 1, 1), texture=None, emissive=(0, 0, 0), double_sided=False,
                 roughness=0.85, metallic=0.0):
        pbr = {"baseColorFactor": [_num(c) for c in base], "metallicFactor": _num(metallic),
               "roughnessFactor": _num(roughness)}
        if texture is not None:
            pbr["baseColorTexture"] = {"index": texture}
        m = {"name": name, "pbrMetallicRoughness": pbr}
        if any(emissive):
            m["emissiveFactor"] = [_num(c) for c in emissive]
        if double_sided:
            m["doubleSided"] = True
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, primitives):
        """primitives: list of dicts with positions, normals, uvs (optional), indices, material."""
        prims = []
        for p in primitives:
            attrs = {"POSITION": self.vec_accessor([mirror_point(v) for v in p["positions"]], "VEC3", bounds=True),
                     "NORMAL": self.vec_accessor([mirror_point(v) for v in p["normals"]], "VEC3")}
            if p.get("uvs"):
                attrs["TEXCOORD_0"] = self.vec_accessor(p["uvs"], "VEC2")
            prims.append({"attributes": attrs,
                          "indices": self.index_accessor(file_triangles(p["indices"]), len(p["positions"])),
                          "material": p["material"], "mode": 4})
        self.doc["meshes"].append({"name": name, "primitives": prims})
        return len(self.doc["meshes"]) - 1

    def node(self, name, t=None, r=None, s=None, mesh=None):
        n = {"name": name}
        if t is not None and any(abs(c) > 1e-9 for c in t):
            n["translation"] = [_num(c) for c in mirror_point(t)]
        if r is not None and (abs(r[3]) < 0.9999999 or any(abs(c) > 1e-7 for c in r[:3])):
            n["rotation"] = [_num(c) for c in mirror_rotation(r)]
        if s is not None and any(abs(c - 1) > 1e-9 for c in s):
            n["scale"] = [_num(c) for c in s]
        if mesh is not None:
            n["mesh"] = mesh
        self.doc["nodes"].append(n)
        return len(self.doc["nodes"]) - 1

    def child(self, parent, child):
        self.doc["nodes"][parent].setdefault("children", []).append(child)

    def root(self, node):
        self.doc["scenes"][0]["nodes"].append(node)

    def animation(self, name, channels, loop=False, events=None):
        """channels: list of (node index, path, times, values, interpolation)."""
        anim = {"name": name, "channels": [], "samplers": []}
        cache = {}
        for node, path, times, values, interp in channels:
            key = tuple(times)
            if key not in cache:
                cache[key] = self.vec_accessor(times, "SCALAR", target=None, bounds=True)
            kind = "VEC4" if path == "rotation" else "VEC3"
            if path == "rotation":
                values = [mirror_rotation(v) for v in values]
            elif path == "translation":
                values = [mirror_point(v) for v in values]
            out = self.vec_accessor(values, kind, target=None)
            anim["samplers"].append({"input": cache[key], "output": out, "interpolation": interp})
            anim["channels"].append({"sampler": len(anim["samplers"]) - 1, "target": {"node": node, "path": path}})
        extras = {"loop": bool(loop), "events": [{"time": _num(e[0]), "function": e[1]} for e in (events or [])]}
        anim["extras"] = extras
        self.doc.setdefault("animations", []).append(anim)

    def to_bytes(self):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        doc = {k: v for k, v in self.doc.items() if v != []}
        text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
        while len(text) % 4:
            text += b" "
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<I4s", len(text), b"JSON") + text
                + struct.pack("<I4s", len(self.bin), b"BIN\x00") + bytes(self.bin))


# --- reading ------------------------------------------------------------------------------
class GlbError(Exception):
    pass


_NCOMP = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
_CFMT = {5126: "f", 5123: "H", 5125: "I", 5121: "B", 5122: "h", 5120: "b"}


class Glb:
    """A parsed .glb: the JSON document and accessor reading."""

    def __init__(self, data):
        if len(data) < 20:
            raise GlbError("file too short")
        magic, version, total = struct.unpack("<III", data[:12])
        if magic != 0x46546C67 or version != 2:
            raise GlbError("bad glb header")
        if total != len(data):
            raise GlbError("header length %d != file length %d" % (total, len(data)))
        n, kind = struct.unpack("<I4s", data[12:20])
        if kind != b"JSON":
            raise GlbError("first chunk is not JSON")
        self.doc = json.loads(data[20:20 + n].decode("utf-8"))
        pos = 20 + n
        self.bin = b""
        if pos < len(data):
            m, kind = struct.unpack("<I4s", data[pos:pos + 8])
            if kind != b"BIN\x00":
                raise GlbError("second chunk is not BIN")
            self.bin = data[pos + 8:pos + 8 + m]
        if self.doc.get("asset", {}).get("version") != "2.0":
            raise GlbError("asset.version is not 2.0")

    def accessor(self, index):
        acc = self.doc["accessors"][index]
        view = self.doc["bufferViews"][acc["bufferView"]]
        n = _NCOMP[acc["type"]]
        fmt = _CFMT[acc["componentType"]]
        size = struct.calcsize(fmt)
        start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        count = acc["count"]
        end = start + count * n * size
        if end > view.get("byteOffset", 0) + view["byteLength"] or end > len(self.bin):
            raise GlbError("accessor %d runs past its buffer view" % index)
        vals = struct.unpack("<%d%s" % (count * n, fmt), self.bin[start:end])
        if n == 1:
            return list(vals)
        return [tuple(vals[i:i + n]) for i in range(0, len(vals), n)]

    # --- in the game's axes: what the loader makes of the file ----------------------------
    def node_trs(self, i):
        """Rest (translation, rotation, scale) of node i."""
        n = self.doc["nodes"][i]
        return (mirror_point(n.get("translation", (0, 0, 0))), mirror_rotation(n.get("rotation", (0, 0, 0, 1))),
                tuple(n.get("scale", (1, 1, 1))))

    def points(self, index):
        """A POSITION or NORMAL accessor."""
        return [mirror_point(v) for v in self.accessor(index)]

    def key_values(self, path, index):
        """An animation sampler's output for a channel of `path`."""
        vals = self.accessor(index)
        if path == "rotation":
            return [mirror_rotation(v) for v in vals]
        if path == "translation":
            return [mirror_point(v) for v in vals]
        return vals

    def image_bytes(self, texture_index):
        img = self.doc["images"][self.doc["textures"][texture_index]["source"]]
        view = self.doc["bufferViews"][img["bufferView"]]
        o = view.get("byteOffset", 0)
        return self.bin[o:o + view["byteLength"]]

    def paths(self):
        """node index -> path from the scene root ("ROOT/TP/...")."""
        out = {}

        def walk(i, prefix):
            name = self.doc["nodes"][i].get("name", "")
            p = name if not prefix else prefix + "/" + name
            out[i] = p
            for c in self.doc["nodes"][i].get("children", []):
                walk(c, p)
        for r in self.doc["scenes"][self.doc.get("scene", 0)]["nodes"]:
            walk(r, "")
        return out
