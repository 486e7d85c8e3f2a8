"""A tiny software rasterizer for looking at the model set (PNG out, standard library only).

It reads the committed .glb files back into the game's axes (as the game's loader does), poses
them (optionally at a time of a clip), and draws them from the game's camera poses with a soft
directional light, so the look can be judged without the game's renderer.

  python3 tools/models/preview.py --out /tmp/previews            # the standard set of views
  python3 tools/models/preview.py --out /tmp/p --only idle_back   # one of them
  python3 tools/models/preview.py --out /tmp/p --sheet            # and one contact sheet of all
"""
import argparse
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the checkout free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import layout  # noqa: E402
from gltf import Glb  # noqa: E402
from mathx import (add, sub, mul, dot, cross, normalize, qeuler, qrot, qslerp, mat_trs, mat_mul,  # noqa: E402
                   mat_point, mat_normal, QID, lerp)
from pngio import read_png, write_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MODELS = os.path.join(ROOT, "assets", "models")

_cache = {}


class Loaded:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.g = Glb(f.read())
        d = self.g.doc
        self.textures = {}
        self.meshes = []
        for mesh in d.get("meshes", []):
            prims = []
            for p in mesh["primitives"]:
                pos = self.g.points(p["attributes"]["POSITION"])
                nrm = self.g.points(p["attributes"]["NORMAL"])
                uv = self.g.accessor(p["attributes"]["TEXCOORD_0"]) if "TEXCOORD_0" in p["attributes"] else None
                idx = self.g.accessor(p["indices"])
                mat = d["materials"][p["material"]]
                prims.append((pos, nrm, uv, idx, self._material(mat)))
            self.meshes.append(prims)
        self.paths = self.g.paths()
        self.anims = {a["name"]: a for a in d.get("animations", [])}

    def _material(self, mat):
        pbr = mat.get("pbrMetallicRoughness", {})
        base = pbr.get("baseColorFactor", [1, 1, 1, 1])
        tex = None
        if "baseColorTexture" in pbr:
            ti = pbr["baseColorTexture"]["index"]
            if ti not in self.textures:
                w, h, ch, rows = read_png(self.g.image_bytes(ti))
                self.textures[ti] = (w, h, ch, rows)
            tex = self.textures[ti]
        return (base, tex, mat.get("emissiveFactor", [0, 0, 0]), mat.get("doubleSided", False))

    def pose(self, clip=None, time=0.0):
        """Local TRS per node index, the clip applied at `time`."""
        d = self.g.doc
        trs = []
        for i in range(len(d["nodes"])):
            trs.append(list(self.g.node_trs(i)))
        if clip:
            a = self.anims[clip]
            for ch in a["channels"]:
                s = a["samplers"][ch["sampler"]]
                times = self.g.accessor(s["input"])
                vals = self.g.key_values(ch["target"]["path"], s["output"])
                t = min(max(time, times[0]), times[-1])
                k = 0
                while k + 1 < len(times) - 1 and times[k + 1] < t:
                    k += 1
                k2 = min(k + 1, len(times) - 1)
                f = 0 if times[k2] == times[k] else (t - times[k]) / (times[k2] - times[k])
                f = max(0.0, min(1.0, f))
                path = ch["target"]["path"]
                if path == "rotation":
                    v = qslerp(vals[k], vals[k2], f)
                else:
                    v = lerp(vals[k], vals[k2], f)
                trs[ch["target"]["node"]][{"translation": 0, "rotation": 1, "scale": 2}[path]] = tuple(v)
        return trs

    def world_matrices(self, base, clip=None, time=0.0, hidden=()):
        d = self.g.doc
        trs = self.pose(clip, time)
        out = {}

        def walk(i, parent_m):
            n = d["nodes"][i]
            if n.get("name") in hidden:
                return
            m = mat_mul(parent_m, mat_trs(*trs[i]))
            out[i] = m
            for c in n.get("children", []):
                walk(c, m)
        for r in d["scenes"][0]["nodes"]:
            walk(r, base)
        return out


def load(name):
    if name not in _cache:
        _cache[name] = Loaded(os.path.join(MODELS, name + ".glb"))
    return _cache[name]


class Camera:
    def __init__(self, pos, rot, fov, w, h):
        q = qeuler(*rot)
        self.eye = pos
        self.right = qrot(q, (1, 0, 0))
        self.up = qrot(q, (0, 1, 0))
        self.fwd = qrot(q, (0, 0, 1))
        self.t = math.tan(math.radians(fov) / 2)
        self.w, self.h = w, h
        self.aspect = w / h

    def view(self, p):
        d = sub(p, self.eye)
        return (dot(d, self.right), dot(d, self.up), dot(d, self.fwd))


class Canvas:
    def __init__(self, cam, sky=(0.93, 0.95, 0.97)):
        self.cam = cam
        self.w, self.h = cam.w, cam.h
        self.z = [1e30] * (self.w * self.h)
        self.px = [sky] * (self.w * self.h)
        L = (-0.45, 0.8, -0.35)  # daylight from the upper left of the waiting-room view
        self.ldir = normalize(L)

    def draw_model(self, ld, base, clip=None, time=0.0, hidden=(), only=None):
        mats = ld.world_matrices(base, clip, time, hidden)
        d = ld.g.doc
        for i, m in mats.items():
            n = d["nodes"][i]
            if "mesh" not in n:
                continue
            if only and not only(ld.paths[i]):
                continue
            nf = mat_normal(m)
            for pos, nrm, uv, idx, mat in ld.meshes[n["mesh"]]:
                wp = [mat_point(m, p) for p in pos]
                wn = [nf(v) for v in nrm]
                for k in range(0, len(idx), 3):
                    a, b, c = idx[k], idx[k + 1], idx[k + 2]
                    self.tri((wp[a], wp[b], wp[c]), (wn[a], wn[b], wn[c]),
                             (uv[a], uv[b], uv[c]) if uv else None, mat)

    def light(self, n, p):
        v = normalize(sub(self.cam.eye, p))
        ndl = max(0.0, dot(n, self.ldir))
        hemi = 0.5 + 0.5 * n[1]
        rim = (1 - max(0.0, dot(n, v))) ** 3 * 0.16
        return 0.50 + 0.12 * hemi + 0.45 * ndl, rim

    @staticmethod
    def texel(mat, uvp):
        base, tex, emi, _ = mat
        if tex is None:
            return tuple(base[:3])
        w, h, ch, rows = tex
        x = int((uvp[0] % 1.0) * w) % w
        y = int((uvp[1] % 1.0) * h) % h
        row = rows[y]
        return (row[x * ch] / 255 * base[0], row[x * ch + 1] / 255 * base[1], row[x * ch + 2] / 255 * base[2])

    def tri(self, P, N, UV, mat):
        cam = self.cam
        V = [cam.view(p) for p in P]
        # In the game's left-handed numbers the cross product of a front face points into the model.
        fn = cross(sub(P[1], P[0]), sub(P[2], P[0]))
        if not mat[3] and dot(fn, sub(cam.eye, P[0])) >= 0:
            return
        verts = [(V[i], P[i], N[i], UV[i] if UV else (0, 0)) for i in range(3)]
        near = 0.05
        poly = _clip(verts, near)
        if len(poly) < 3:
            return
        for i in range(1, len(poly) - 1):
            self._raster(poly[0], poly[i], poly[i + 1], mat)

    def _raster(self, A, B, C, mat):
        cam = self.cam
        W, H = self.w, self.h
        pts = []
        for v, p, n, uv in (A, B, C):
            x, y, z = v
            sx = (x / (z * cam.t * cam.aspect) * 0.5 + 0.5) * W
            sy = (0.5 - y / (z * cam.t) * 0.5) * H
            pts.append((sx, sy, 1.0 / z))
        (x0, y0, w0), (x1, y1, w1), (x2, y2, w2) = pts
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-9:
            return
        minx, maxx = max(0, int(min(x0, x1, x2))), min(W - 1, int(max(x0, x1, x2)) + 1)
        miny, maxy = max(0, int(min(y0, y1, y2))), min(H - 1, int(max(y0, y1, y2)) + 1)
        if minx > maxx or miny > maxy:
            return
        lights = [self.light(normalize(n), p) for v, p, n, uv in (A, B, C)]
        emi = mat[2]
        tex = mat[1] is not None and (A[3] != B[3] or B[3] != C[3])
        if not tex:
            col = self.texel(mat, A[3])
            cols = [tuple(min(1.0, c * k + r + e) for c, e in zip(col, emi)) for k, r in lights]
        uvw = [(uv[0] * w, uv[1] * w) for (v, p, n, uv), (_, _, w) in zip((A, B, C), pts)]
        inv = 1.0 / area
        zb, px = self.z, self.px
        for y in range(miny, maxy + 1):
            py = y + 0.5
            for x in range(minx, maxx + 1):
                qx = x + 0.5
                l1 = ((qx - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) * inv
                l2 = ((x1 - x0) * (py - y0) - (qx - x0) * (y1 - y0)) * inv
                l0 = 1 - l1 - l2
                if l0 < 0 or l1 < 0 or l2 < 0:
                    continue
                w = l0 * w0 + l1 * w1 + l2 * w2
                z = 1.0 / w
                i = y * W + x
                if z >= zb[i]:
                    continue
                zb[i] = z
                if tex:
                    u = (l0 * uvw[0][0] + l1 * uvw[1][0] + l2 * uvw[2][0]) * z
                    v = (l0 * uvw[0][1] + l1 * uvw[1][1] + l2 * uvw[2][1]) * z
                    c = self.texel(mat, (u, v))
                    k = l0 * lights[0][0] + l1 * lights[1][0] + l2 * lights[2][0]
                    r = l0 * lights[0][1] + l1 * lights[1][1] + l2 * lights[2][1]
                    px[i] = (min(1, c[0] * k + r), min(1, c[1] * k + r), min(1, c[2] * k + r))
                else:
                    c = cols
                    px[i] = (l0 * c[0][0] + l1 * c[1][0] + l2 * c[2][0], l0 * c[0][1] + l1 * c[1][1] + l2 * c[2][1],
                             l0 * c[0][2] + l1 * c[1][2] + l2 * c[2][2])

    def save(self, path, scale=1):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                c = self.px[y * self.w + x]
                row += bytes(max(0, min(255, int(v ** (1 / 1.0) * 255))) for v in c)
            rows.append(row)
        with open(path, "wb") as f:
            f.write(write_png(self.w, self.h, rows))


def _clip(verts, near):
    out = []
    n = len(verts)
    for i in range(n):
        a, b = verts[i], verts[(i + 1) % n]
        ina, inb = a[0][2] >= near, b[0][2] >= near
        if ina:
            out.append(a)
        if ina != inb:
            t = (near - a[0][2]) / (b[0][2] - a[0][2])
            out.append(tuple(lerp(x, y, t) for x, y in zip(a, b)))
    return out


def pose_matrix(pos, rot):
    return mat_trs(pos, qeuler(*rot), (1, 1, 1))


# --- the standard views -------------------------------------------------------------------------
def pins_of(ld):
    return [(i, p) for i, p in ld.paths.items() if p.split("/")[-1].startswith("Pin point ")]


def scene_view(out, scene, look, cam_pose, w, h, clip=None, t=0.0, needles=0, hand=False):
    cv = Canvas(Camera(cam_pose[0], cam_pose[1], cam_pose[2], w, h))
    room = load("Room_" + scene)
    cv.draw_model(room, pose_matrix((0, 0, 0), (0, 0, 0)))
    if look and look.startswith("Idle"):
        sp = layout.STANDING_POINT
        cv.draw_model(load("Customer_" + look), pose_matrix(sp[0], sp[1]), clip, t)
    elif look:
        ld = load("Customer_" + look)
        hidden = ()
        if "Back" in look:
            hidden = tuple("Hair" + h for h in "ABCDEFG" if h != "D")
        cv.draw_model(ld, mat_trs((0, 0, 0), QID, (1, 1, 1)), clip, t, hidden)
        mats = ld.world_matrices(mat_trs((0, 0, 0), QID, (1, 1, 1)))
        pins = pins_of(ld)
        for k in range(needles):
            i, _ = pins[(k * 7) % len(pins)]
            cv.draw_model(load("Needle_L%d" % (k % 9 + 1)), mats[i])
        if hand:
            i, _ = pins[3]
            m = mats[i]
            cv.draw_model(load("Hand"), mat_mul(m, mat_trs((0, 0.05, 0), QID, (1, 1, 1))))
            cv.draw_model(load("Needle_L9"), mat_mul(m, mat_trs((0, 0.05, 0), QID, (1, 1, 1))))
    cv.save(out)


def object_view(out, names, w, h, dist=None, rot=(10, 180, 0), clip=None, t=0.0, spacing=0.6, target=None, fov=30):
    """Several models side by side along x, seen from the front (camera looks along -z)."""
    cams = []
    n = len(names)
    width = spacing * (n - 1)
    centre = target or (0, 0.7, 0)
    dist = dist or max(2.2, width * 1.4)
    q = qeuler(*rot)
    fwd = qrot(q, (0, 0, 1))
    eye = sub(centre, mul(fwd, dist))
    cv = Canvas(Camera(eye, rot, fov, w, h))
    for k, name in enumerate(names):
        x = -width / 2 + spacing * k
        cv.draw_model(load(name), mat_trs((x, 0, 0), QID, (1, 1, 1)), clip, t)
    cv.save(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", default=None)
    ap.add_argument("--size", default="270x480")
    ap.add_argument("--sheet", action="store_true", help="also pack every view into sheet.png")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    w, h = (int(v) for v in a.size.split("x"))
    idle = (layout.RIG_IDLE_POSITION, layout.RIG_IDLE_ROTATION, layout.RIG_IDLE_FOV)
    jobs = {
        "idle_back": lambda p: scene_view(p, "Back", "Idle_Man_A_A", idle, w, h, "Idle", 0.0),
        "idle_face": lambda p: scene_view(p, "Face", "Idle_Women_B_C", idle, w, h, "Idle", 0.0),
        "men": lambda p: object_view(p, ["Customer_Idle_Man_A_%s" % x for x in "ABCDEFG"], w * 3, h, rot=(8, 180, 0)),
        "women": lambda p: object_view(p, ["Customer_Idle_Women_B_%s" % x for x in "ABCDEFG"], w * 3, h, rot=(8, 180, 0)),
        "clothes": lambda p: object_view(p, ["Customer_Idle_Man_A_A", "Customer_Idle_Man_B_D", "Customer_Idle_Women_A_C",
                                             "Customer_Idle_Women_B_E"], w * 2, h, rot=(8, 180, 0)),
        "backs": lambda p: object_view(p, ["Customer_Idle_Man_A_%s" % x for x in "ABCDEFG"], w * 3, h, rot=(8, 0, 0)),
        "needles": lambda p: object_view(p, ["Needle_L%d" % k for k in range(1, 10)], w * 2, h // 2, dist=0.32,
                                         spacing=0.03, target=(0, 0.06, 0), rot=(15, 180, 0)),
        "hand": lambda p: object_view(p, ["Hand", "Needle_L4"], w, h, dist=0.6, spacing=0.0, target=(0, 0.12, 0.08), rot=(20, 230, 0)),
        "props": lambda p: object_view(p, ["Coin", "Emoji_Angry", "Emoji_Happy"], w * 2, h // 2, dist=1.2, spacing=0.3,
                                       target=(0, 0, 0), rot=(0, 180, 0)),
    }
    for scene in ("Face", "Back"):
        for k, (pos, pitch, yaw) in enumerate(layout.TREAT_POSES[scene]):
            look = "Sleep_Man_A_B" if scene == "Face" else "Sleep_Back_Women"
            jobs["treat_%s_%d" % (scene.lower(), k + 1)] = (
                lambda p, pos=pos, pitch=pitch, yaw=yaw, scene=scene, look=look:
                scene_view(p, scene, look, (pos, (pitch, yaw, 0), 30.0), w, h, "Lie", 0.0, needles=12, hand=(k == 0)))
    done = []
    for name, job in jobs.items():
        if a.only and a.only not in name:
            continue
        path = os.path.join(a.out, name + ".png")
        job(path)
        done.append(path)
        print(path)
    if a.sheet and done:
        sheet = os.path.join(a.out, "sheet.png")
        contact_sheet(done, sheet)
        print(sheet)


def contact_sheet(paths, out, width=1600):
    """All images scaled to one row height and packed into rows."""
    imgs = []
    for p in paths:
        with open(p, "rb") as f:
            imgs.append(read_png(f.read()))
    rowh = 300
    rows, cur, curw = [], [], 0
    for w, h, ch, px in imgs:
        sw = max(1, w * rowh // h)
        if cur and curw + sw > width:
            rows.append(cur)
            cur, curw = [], 0
        cur.append((w, h, ch, px, sw))
        curw += sw
    if cur:
        rows.append(cur)
    lines = []
    for row in rows:
        for y in range(rowh):
            line = bytearray()
            for w, h, ch, px, sw in row:
                src = px[y * h // rowh]
                for x in range(sw):
                    i = (x * w // sw) * ch
                    line += src[i:i + 3]
            line += bytes(max(0, width * 3 - len(line)))
            lines.append(line[:width * 3])
    with open(out, "wb") as f:
        f.write(write_png(width, len(lines), lines))


if __name__ == "__main__":
    main()
