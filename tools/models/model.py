"""A model under construction: a node tree with rigid meshes, and node animations.

Parts are added to a node in the node's own space with a palette colour name; glowing parts
get a material of their own.
"""
import os

import palette
from geom import MeshBuilder
from gltf import GlbWriter
from mathx import QID, mat_trs, mat_mul, mat_identity, qmul, qeuler


class Node:
    def __init__(self, name, parent=None, t=(0, 0, 0), r=QID, s=(1, 1, 1)):
        self.name = name
        self.parent = parent
        self.t = tuple(t)
        self.r = tuple(r) if len(r) == 4 else qeuler(*r)
        self.s = tuple(s)
        self.children = []
        self.mb = MeshBuilder()
        if parent is not None:
            parent.children.append(self)

    def path(self):
        return self.name if self.parent is None else self.parent.path() + "/" + self.name

    def local(self):
        return mat_trs(self.t, self.r, self.s)

    def world(self):
        m = self.local()
        p = self.parent
        while p is not None:
            m = mat_mul(p.local(), m)
            p = p.parent
        return m

    def add(self, parts, color, m=None):
        """Parts in this node's space, coloured from the palette."""
        self.mb.add(parts, "pal", palette.uv(color), m)
        return self

    def add_glow(self, parts, color, strength, m=None):
        self.mb.add(parts, ("glow", color, round(strength, 3)), palette.uv(color), m)
        return self

    def add_textured(self, parts, texture, uv_fn, m=None):
        self.mb.add(parts, ("tex", texture), (0, 0), m, uv_fn=uv_fn)
        return self

    def find(self, name):
        if self.name == name:
            return self
        for c in self.children:
            f = c.find(name)
            if f:
                return f
        return None

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


class Model:
    def __init__(self, name):
        self.name = name
        self.roots = []
        self.anims = []  # (name, loop, events, [(node, path, times, values, interp)])
        self.textures = {}  # name -> (png bytes, factor)

    def node(self, name, parent=None, t=(0, 0, 0), r=QID, s=(1, 1, 1)):
        n = Node(name, parent, t, r, s)
        if parent is None:
            self.roots.append(n)
        return n

    def find(self, name):
        for r in self.roots:
            f = r.find(name)
            if f:
                return f
        return None

    def nodes(self):
        for r in self.roots:
            yield from r.walk()

    def texture(self, name, png_and_factor):
        self.textures[name] = png_and_factor

    def animation(self, name, tracks, loop=False, events=None):
        self.anims.append((name, loop, events or [], tracks))

    def triangle_count(self):
        return sum(n.mb.triangle_count() for n in self.nodes())

    def to_glb(self):
        w = GlbWriter()
        mats = {}
        pal_tex = [None]

        def palette_texture():
            if pal_tex[0] is None:
                pal_tex[0] = w.image("palette", palette.palette_png())
            return pal_tex[0]

        def material(key):
            if key in mats:
                return mats[key]
            if key == "pal":
                mats[key] = w.material("Palette", texture=palette_texture())
            elif key[0] == "glow":
                _, cname, strength = key
                c = palette.color(cname)
                mats[key] = w.material("Glow_%s" % cname, texture=palette_texture(),
                                       emissive=tuple(min(1.0, v * strength) for v in c))
            elif key[0] == "tex":
                png, factor = self.textures[key[1]]
                mats[key] = w.material(key[1], base=factor, texture=w.image(key[1], png))
            return mats[key]

        index = {}

        def emit(n):
            mesh = None
            if not n.mb.empty():
                mesh = w.mesh(n.name, n.mb.primitives(material))
            i = w.node(n.name, n.t, n.r, n.s, mesh)
            index[id(n)] = i
            for c in n.children:
                w.child(i, emit(c))
            return i

        for r in self.roots:
            w.root(emit(r))
        for name, loop, events, tracks in self.anims:
            chans = [(index[id(node)], path, times, values, interp) for node, path, times, values, interp in tracks]
            w.animation(name, chans, loop, events)
        return w.to_bytes()

    def write(self, folder):
        data = self.to_glb()
        path = os.path.join(folder, self.name + ".glb")
        with open(path, "wb") as f:
            f.write(data)
        return path, len(data)


# --- keyframe helpers -------------------------------------------------------------------------
def rot_track(node, keys, interp="LINEAR"):
    """keys: [(time, (x, y, z) Euler degrees relative to the node's rest rotation)]."""
    times = [k[0] for k in keys]
    vals = [qmul(node.r, qeuler(*k[1])) for k in keys]
    # keep neighbouring keys in the same hemisphere so linear blending takes the short way
    for i in range(1, len(vals)):
        if sum(a * b for a, b in zip(vals[i - 1], vals[i])) < 0:
            vals[i] = tuple(-c for c in vals[i])
    return (node, "rotation", times, vals, interp)


def pos_track(node, keys, interp="LINEAR"):
    """keys: [(time, (dx, dy, dz) offset from the node's rest translation)]."""
    times = [k[0] for k in keys]
    vals = [tuple(a + b for a, b in zip(node.t, k[1])) for k in keys]
    return (node, "translation", times, vals, interp)


def scale_track(node, keys, interp="LINEAR"):
    times = [k[0] for k in keys]
    vals = [tuple(a * b for a, b in zip(node.s, k[1])) for k in keys]
    return (node, "scale", times, vals, interp)
