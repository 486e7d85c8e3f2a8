"""Higher-level shapes built from geom: banded lofts, ellipsoids, surface frames."""
import math

import geom
from geom import Part, loft, ellipse_ring, xf
from mathx import (add, sub, mul, dot, cross, normalize, length, qfrom_basis, mat_trs, mat_point, QID)


def ellipsoid(rx, ry, rz, seg=12, rings=8):
    return geom.sphere(seg, rings), xf(s=(rx, ry, rz))


def profile_at(sections, y):
    """sections: [(y, rx, rz, cz)] ascending in y; smooth (cosine) interpolation."""
    if y <= sections[0][0]:
        return sections[0][1:]
    for a, b in zip(sections, sections[1:]):
        if a[0] <= y <= b[0]:
            t = (y - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 0
            t = 0.5 - 0.5 * math.cos(math.pi * t)
            return tuple(p + (q - p) * t for p, q in zip(a[1:], b[1:]))
    return sections[-1][1:]


def banded_loft(sections, bands, seg=12, pole_bottom=None, pole_top=None, steps_per_unit=40, cx=0.0):
    """A body of revolution-like loft through elliptic sections, cut into colour bands.
    bands: [(y0, y1, colour)] ascending and touching; returns [(Part, colour)].
    pole_bottom / pole_top: y of a closing pole below the first / above the last band."""
    out = []
    for bi, (y0, y1, col) in enumerate(bands):
        n = max(1, int(math.ceil((y1 - y0) * steps_per_unit)))
        # sample also at section ys inside the band, so shapes keep their corners
        ys = sorted(set([y0 + (y1 - y0) * k / n for k in range(n + 1)] +
                        [s[0] for s in sections if y0 < s[0] < y1]))
        rings = []
        for y in ys:
            rx, rz, cz = profile_at(sections, y)
            rings.append(ellipse_ring(y, rx, rz, seg, cx=cx, cz=cz))
        ps = (cx, pole_bottom, profile_at(sections, y0)[2]) if (bi == 0 and pole_bottom is not None) else None
        pe = (cx, pole_top, profile_at(sections, y1)[2]) if (bi == len(bands) - 1 and pole_top is not None) else None
        out.append((loft(rings, pole_start=ps, pole_end=pe), col))
    return out


def frame_matrix(origin, normal, up_hint=(0, 1, 0), scale=(1, 1, 1)):
    """Matrix with local +z along `normal`, +y towards `up_hint`, at `origin`."""
    f = normalize(normal)
    u = sub(up_hint, mul(f, dot(up_hint, f)))
    if length(u) < 1e-6:
        u = (0, 0, 1) if abs(f[2]) < 0.9 else (1, 0, 0)
        u = sub(u, mul(f, dot(u, f)))
    u = normalize(u)
    r = normalize(cross(u, f))
    return mat_trs(origin, qfrom_basis(r, u, f), scale)


def pin_rotation(normal, toward=(0, 1, 0)):
    """Pin point frame: local +y along the surface normal, +z towards `toward`."""
    u = normalize(normal)
    f = sub(toward, mul(u, dot(toward, u)))
    if length(f) < 1e-6:
        f = (0, 0, 1)
    f = normalize(f)
    r = normalize(cross(u, f))
    return qfrom_basis(r, u, f)


def ray_ellipsoid(origin, d, centre, radii):
    """Farthest t >= 0 where origin + t d meets the ellipsoid, or None."""
    o = tuple((origin[i] - centre[i]) / radii[i] for i in range(3))
    dd = tuple(d[i] / radii[i] for i in range(3))
    a = dot(dd, dd)
    b = 2 * dot(o, dd)
    c = dot(o, o) - 1
    disc = b * b - 4 * a * c
    if disc < 0:
        return None
    t = (-b + math.sqrt(disc)) / (2 * a)
    return t if t >= 0 else None


def direction(yaw, pitch):
    y, p = math.radians(yaw), math.radians(pitch)
    return (math.cos(p) * math.sin(y), math.sin(p), math.cos(p) * math.cos(y))


class BlobSurface:
    """The outer surface of a union of ellipsoids, seen from a centre point."""

    def __init__(self, centre, ellipsoids):
        self.centre = centre
        self.ellipsoids = ellipsoids  # [(centre, radii)]

    def at(self, yaw, pitch):
        d = direction(yaw, pitch)
        best = None
        for c, r in self.ellipsoids:
            t = ray_ellipsoid(self.centre, d, c, r)
            if t is not None and (best is None or t > best[0]):
                best = (t, c, r)
        t, c, r = best
        p = add(self.centre, mul(d, t))
        n = normalize(tuple((p[i] - c[i]) / (r[i] * r[i]) for i in range(3)))
        return p, n

    def frame(self, yaw, pitch, lift=0.0, scale=(1, 1, 1), up_hint=(0, 1, 0)):
        p, n = self.at(yaw, pitch)
        return frame_matrix(add(p, mul(n, lift)), n, up_hint, scale)


def placed_triangles(pieces):
    """[(a, b, c)] of every triangle of the pieces, where their matrices put them."""
    out = []
    for pc in pieces:
        for part in (pc.parts if isinstance(pc.parts, list) else [pc.parts]):
            pos = [mat_point(pc.m, p) for p in part.positions] if pc.m else list(part.positions)
            out.extend((pos[a], pos[b], pos[c]) for a, b, c in part.tris)
    return out


def ray_mesh_outermost(origin, d, tris):
    """(point, normal) where the ray origin + t d leaves the mesh last (largest t > 0), the normal
    that of the triangle hit, turned along d; None when it meets nothing."""
    best = None
    for a, b, c in tris:
        e1, e2 = sub(b, a), sub(c, a)
        pv = cross(d, e2)
        det = dot(e1, pv)
        if abs(det) < 1e-12:
            continue
        inv = 1.0 / det
        tv = sub(origin, a)
        u = dot(tv, pv) * inv
        if u < -1e-9 or u > 1 + 1e-9:
            continue
        qv = cross(tv, e1)
        v = dot(d, qv) * inv
        if v < -1e-9 or u + v > 1 + 1e-9:
            continue
        t = dot(e2, qv) * inv
        if t > 0 and (best is None or t > best[0]):
            best = (t, a, b, c)
    if best is None:
        return None
    t, a, b, c = best
    n = normalize(cross(sub(b, a), sub(c, a)))
    if dot(n, d) < 0:
        n = mul(n, -1)
    return add(origin, mul(d, t)), n
