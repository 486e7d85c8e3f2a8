"""Mesh parts (low-poly rounded shapes) and the builder that merges them into glTF primitives.

Every part is a list of positions and triangles in its own space. Parts are placed with a
matrix; closed parts are oriented so that (v1 - v0) x (v2 - v0) points outwards (the glTF rule),
whatever the placement does.
"""
import math

from mathx import (add, sub, mul, cross, dot, normalize, length, mat_point, mat_normal, mat_det3,
                   mat_trs, qlook, qeuler, QID)


class Part:
    def __init__(self, positions, tris, smooth=True, normals=None, closed=True):
        self.positions = positions
        self.tris = tris
        self.smooth = smooth
        self.normals = normals
        self.closed = closed  # orient automatically by the centroid test


# --- building blocks ----------------------------------------------------------------------
def _grid_tris(rows, cols, close_u):
    """Quads between consecutive rings of `cols` vertices, ring r starting at r * cols."""
    tris = []
    cu = cols if close_u else cols - 1
    for r in range(rows - 1):
        for c in range(cu):
            a = r * cols + c
            b = r * cols + (c + 1) % cols
            d = (r + 1) * cols + c
            e = (r + 1) * cols + (c + 1) % cols
            tris.append((a, d, b))
            tris.append((b, d, e))
    return tris


def loft(rings, pole_start=None, pole_end=None, close_u=True, smooth=True, closed=True):
    """A tube through rings of equal size, optionally closed by a pole point at either end."""
    cols = len(rings[0])
    pos = [p for ring in rings for p in ring]
    tris = _grid_tris(len(rings), cols, close_u)
    if pole_start is not None:
        i = len(pos)
        pos.append(pole_start)
        for c in range(cols if close_u else cols - 1):
            tris.append((i, c, (c + 1) % cols))
    if pole_end is not None:
        i = len(pos)
        pos.append(pole_end)
        base = (len(rings) - 1) * cols
        for c in range(cols if close_u else cols - 1):
            tris.append((i, base + (c + 1) % cols, base + c))
    return Part(pos, tris, smooth=smooth, closed=closed)


def ellipse_ring(y, rx, rz, seg, cx=0.0, cz=0.0, phase=0.0):
    return [(cx + rx * math.sin(phase + 2 * math.pi * i / seg), y, cz + rz * math.cos(phase + 2 * math.pi * i / seg))
            for i in range(seg)]


def sphere(seg=12, rings=8):
    """Unit sphere (poles on y)."""
    rs = []
    for k in range(1, rings):
        th = math.pi * k / rings
        rs.append(ellipse_ring(math.cos(th), math.sin(th), math.sin(th), seg))
    return loft(rs, pole_start=(0, 1, 0), pole_end=(0, -1, 0))


def sphere_zone(seg, rings, top_deg, bottom_deg):
    """Part of the unit sphere between polar angles (0 = top pole); open at the bottom."""
    rs = []
    for k in range(0, rings + 1):
        th = math.radians(top_deg + (bottom_deg - top_deg) * k / rings)
        if th < 1e-6:
            continue
        rs.append(ellipse_ring(math.cos(th), math.sin(th), math.sin(th), seg))
    return loft(rs, pole_start=(0, 1, 0) if top_deg < 1e-6 else None)


def lathe(profile, seg=12, cap_top=True, cap_bottom=True, smooth=True):
    """Surface of revolution around y through profile points (radius, y), bottom to top.
    A zero radius at an end becomes a pole; otherwise that end gets a flat cap."""
    rings = []
    ps = pe = None
    pts = list(profile)
    if pts[0][0] < 1e-6:
        ps = (0, pts[0][1], 0)
        pts = pts[1:]
    if pts[-1][0] < 1e-6:
        pe = (0, pts[-1][1], 0)
        pts = pts[:-1]
    for r, y in pts:
        rings.append(ellipse_ring(y, r, r, seg))
    parts = [loft(rings, pole_start=ps, pole_end=pe, smooth=smooth)]
    if cap_bottom and ps is None:
        parts.append(disc_part(rings[0], facing=-1))
    if cap_top and pe is None:
        parts.append(disc_part(rings[-1], facing=1))
    return parts


def disc_part(ring, facing=1):
    """Flat fan over a ring; `facing` +1 means its normal has positive y (for rings in y planes)."""
    c = tuple(sum(p[i] for p in ring) / len(ring) for i in range(3))
    pos = list(ring) + [c]
    n = len(ring)
    tris = [(n, (i + 1) % n, i) for i in range(n)]  # ring goes from +z towards +x: this faces -y
    if facing > 0:
        tris = [(a, c2, b) for a, b, c2 in tris]
    return Part(pos, tris, smooth=False, closed=False)


def capsule(length_, radius, seg=10, cap_rings=3, radius_end=None):
    """Capsule along -y from the origin (its top sphere centre) to (0, -length, 0)."""
    r2 = radius if radius_end is None else radius_end
    rings = []
    for k in range(1, cap_rings + 1):
        th = (math.pi / 2) * k / cap_rings
        rings.append(ellipse_ring(radius * math.cos(th), radius * math.sin(th), radius * math.sin(th), seg))
    for k in range(0, cap_rings):
        th = (math.pi / 2) * k / cap_rings
        rings.append(ellipse_ring(-length_ - r2 * math.sin(th), r2 * math.cos(th), r2 * math.cos(th), seg))
    return loft(rings, pole_start=(0, radius, 0), pole_end=(0, -length_ - r2, 0))


def cylinder(r_bottom, r_top, height, seg=10, cap_top=True, cap_bottom=True, smooth=True):
    """From y=0 up to y=height."""
    return lathe([(r_bottom, 0), (r_top, height)], seg, cap_top, cap_bottom, smooth)


def cone(radius, height, seg=10, cap=True):
    return lathe([(radius, 0), (0, height)], seg, cap_top=False, cap_bottom=cap)


def torus(R, r, seg=16, sides=6, arc=360.0, start=0.0, caps=True):
    """In the xz plane around y. A partial arc gets rounded ends."""
    full = abs(arc - 360.0) < 1e-6
    n = seg if full else seg + 1
    rings = []
    for i in range(n):
        a = math.radians(start + arc * i / seg)
        cx, cz = math.sin(a), math.cos(a)
        ring = []
        for j in range(sides):
            b = 2 * math.pi * j / sides
            rr = R + r * math.cos(b)
            ring.append((cx * rr, r * math.sin(b), cz * rr))
        rings.append(ring)
    pos = [p for ring in rings for p in ring]
    tris = []
    for i in range(seg):
        for j in range(sides):
            a = i * sides + j
            b = i * sides + (j + 1) % sides
            c = ((i + 1) % n) * sides + j
            d = ((i + 1) % n) * sides + (j + 1) % sides
            tris.append((a, b, c))
            tris.append((b, d, c))
    parts = [Part(pos, tris, smooth=True, closed=False)]
    if not full and caps:
        for i, sgn in ((0, -1), (n - 1, 1)):
            a = math.radians(start + arc * i / seg)
            tip = (math.sin(a) * R + math.cos(a) * r * 0.8 * sgn, 0, math.cos(a) * R - math.sin(a) * r * 0.8 * sgn)
            base = i * sides
            k = len(pos)
            pos.append(tip)
            for j in range(sides):
                if sgn > 0:
                    tris.append((base + j, base + (j + 1) % sides, k))
                else:
                    tris.append((base + (j + 1) % sides, base + j, k))
    # orientation of a torus: outward from its tube centre line; fix by a local test
    _orient_torus(parts[0], R, start, arc, seg, n)
    return parts


def _orient_torus(part, R, start, arc, seg, n):
    p = part.positions
    s = 0.0
    for a, b, c in part.tris[:len(part.tris)]:
        fn = cross(sub(p[b], p[a]), sub(p[c], p[a]))
        cen = mul(add(add(p[a], p[b]), p[c]), 1 / 3)
        ang = math.atan2(cen[0], cen[2])
        line = (math.sin(ang) * R, 0, math.cos(ang) * R)
        s += dot(fn, sub(cen, line))
    if s < 0:
        part.tris = [(a, c, b) for a, b, c in part.tris]
    part.closed = False


def rounded_box(sx, sy, sz, r, bands=1):
    """Centred box of full size (sx, sy, sz) with edges rounded by r; normals analytic."""
    h = (sx / 2, sy / 2, sz / 2)
    r = min(r, min(h) * 0.999)
    inner = (h[0] - r, h[1] - r, h[2] - r)

    def samples(i):
        vals = [-h[i]]
        for k in range(1, bands):
            a = (math.pi / 2) * k / bands
            vals.append(-inner[i] - r * math.cos(a))
        vals += [-inner[i], inner[i]]
        for k in range(bands - 1, 0, -1):
            a = (math.pi / 2) * k / bands
            vals.append(inner[i] + r * math.cos(a))
        vals.append(h[i])
        out = []
        for v in vals:
            if not out or abs(v - out[-1]) > 1e-9:
                out.append(v)
        return out

    pos, nrm, tris = [], [], []
    for axis in range(3):
        for sign in (-1, 1):
            u_axis, v_axis = [(1, 2), (2, 0), (0, 1)][axis]
            us, vs = samples(u_axis), samples(v_axis)
            base = len(pos)
            for v in vs:
                for u in us:
                    q = [0.0, 0.0, 0.0]
                    q[axis] = sign * h[axis]
                    q[u_axis] = u
                    q[v_axis] = v
                    inn = tuple(max(-inner[i], min(inner[i], q[i])) for i in range(3))
                    d = normalize(sub(tuple(q), inn))
                    pos.append(add(inn, mul(d, r)))
                    nrm.append(d)
            nu = len(us)
            for j in range(len(vs) - 1):
                for i in range(nu - 1):
                    a = base + j * nu + i
                    b, c, d2 = a + 1, a + nu, a + nu + 1
                    if sign > 0:
                        tris += [(a, b, d2), (a, d2, c)]
                    else:
                        tris += [(a, d2, b), (a, c, d2)]
    return Part(pos, tris, smooth=True, normals=nrm)


def box(sx, sy, sz):
    return rounded_box(sx, sy, sz, 1e-4)


def flat_box(sx, sy, sz):
    """A sharp box with flat normals (12 triangles)."""
    hx, hy, hz = sx / 2, sy / 2, sz / 2
    pos = [(x, y, z) for x in (-hx, hx) for y in (-hy, hy) for z in (-hz, hz)]
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    tris = []
    for a, b, c, d in quads:
        tris += [(a, b, c), (a, c, d)]
    return Part(pos, tris, smooth=False)


def quad(p0, p1, p2, p3):
    """Flat quad; its face is the side normal = (p1 - p0) x (p2 - p0) points to (the generator's
    rule; the writer turns it into glTF's)."""
    return Part([p0, p1, p2, p3], [(0, 1, 2), (0, 2, 3)], smooth=False, closed=False)


def bipyramid(radius, top, bottom, sides=4):
    ring = ellipse_ring(0.0, radius, radius, sides)
    return loft([ring], pole_start=(0, bottom * -1, 0), pole_end=(0, top, 0), smooth=False)


# --- placement ----------------------------------------------------------------------------
def xf(t=(0, 0, 0), r=None, s=(1, 1, 1)):
    """Matrix from translation, rotation (quaternion or Euler degrees tuple of 3), scale."""
    if r is None:
        q = QID
    elif len(r) == 3:
        q = qeuler(*r)
    else:
        q = r
    if isinstance(s, (int, float)):
        s = (s, s, s)
    return mat_trs(t, q, s)


def between(a, b):
    """Matrix placing a capsule/cylinder built along -y (from 0 to -L) from point a to point b:
    returns (matrix, length)."""
    d = sub(b, a)
    L = length(d)
    q = qlook(mul(d, -1 / L), (0, 0, 1) if abs(d[2]) < 0.9 * L else (1, 0, 0))
    return mat_trs(a, q, (1, 1, 1)), L


# --- the builder --------------------------------------------------------------------------
class MeshBuilder:
    """Collects placed parts by material key and produces glTF primitives."""

    def __init__(self):
        self.groups = {}  # key -> [positions, normals, uvs, indices]
        self.order = []

    def add(self, parts, material, uv=(0.5, 0.5), m=None, uv_fn=None):
        if isinstance(parts, Part):
            parts = [parts]
        for part in parts:
            self._add_part(part, material, uv, m, uv_fn)
        return self

    def _add_part(self, part, key, uv, m, uv_fn):
        if key not in self.groups:
            self.groups[key] = [[], [], [], []]
            self.order.append(key)
        g = self.groups[key]
        pos = [mat_point(m, p) for p in part.positions] if m else list(part.positions)
        tris = list(part.tris)
        if m and mat_det3(m) < 0:
            tris = [(a, c, b) for a, b, c in tris]
        if part.closed:
            cen = tuple(sum(p[i] for p in pos) / len(pos) for i in range(3))
            s = 0.0
            for a, b, c in tris:
                fn = cross(sub(pos[b], pos[a]), sub(pos[c], pos[a]))
                tc = mul(add(add(pos[a], pos[b]), pos[c]), 1 / 3)
                s += dot(fn, sub(tc, cen))
            if s < 0:
                tris = [(a, c, b) for a, b, c in tris]
        if part.normals is not None:
            nf = mat_normal(m) if m else normalize
            nrm = [nf(n) for n in part.normals]
            if m and part.closed:
                # analytic normals must agree with the winding chosen above
                pass
        elif part.smooth:
            acc = [(0.0, 0.0, 0.0)] * len(pos)
            for a, b, c in tris:
                fn = cross(sub(pos[b], pos[a]), sub(pos[c], pos[a]))
                for i in (a, b, c):
                    acc[i] = add(acc[i], fn)
            nrm = [normalize(n) for n in acc]
        else:
            # flat: one vertex per triangle corner
            npos, nrm, ntris = [], [], []
            for a, b, c in tris:
                fn = normalize(cross(sub(pos[b], pos[a]), sub(pos[c], pos[a])))
                k = len(npos)
                npos += [pos[a], pos[b], pos[c]]
                nrm += [fn, fn, fn]
                ntris.append((k, k + 1, k + 2))
            pos, tris = npos, ntris
        base = len(g[0])
        g[0] += pos
        g[1] += nrm
        if uv_fn:
            g[2] += [uv_fn(p) for p in pos]
        else:
            g[2] += [uv] * len(pos)
        g[3] += [i + base for t in tris for i in t]

    def triangle_count(self):
        return sum(len(g[3]) // 3 for g in self.groups.values())

    def primitives(self, material_index):
        """material_index: function key -> glTF material index."""
        out = []
        for key in self.order:
            p, n, u, idx = self.groups[key]
            if not idx:
                continue
            out.append({"positions": p, "normals": n, "uvs": u, "indices": idx, "material": material_index(key)})
        return out

    def empty(self):
        return not any(g[3] for g in self.groups.values())
