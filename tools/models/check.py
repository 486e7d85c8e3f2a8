#!/usr/bin/env python3
"""Reads back the model set and checks it against what the game looks up.

  python3 tools/models/check.py [ASSETS_DIR]

Every .glb: a valid glTF 2.0 binary (header, chunks, accessors inside their views, indices
inside their vertex arrays, triangles only, faces counter-clockwise seen from outside as glTF's
right-handed rule has it, a tree of nodes, animation channels on existing nodes with rising key
times and events inside the clip). Positions are then read in the game's axes, as its loader does. Then by kind: the bone paths, "Pin
point" containers and counts, the hair children, the clips and their events, triangle budgets,
the needle ladder; the prefabs (templates expanded), the files and clips they refer to, the
anchors and the camera rig; and the world layout (pin points where the treatment cameras look,
the walks clear of the bed, the hand's home points off screen). Prints a summary table and exits
non-zero on the first kind of failure it finds (after listing them all).
"""
import json
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the checkout free of caches
sys.path.insert(0, HERE)

import layout  # noqa: E402
from gltf import Glb, GlbError  # noqa: E402
from mathx import mat_trs, mat_mul, mat_point, qeuler, qrot, sub, dot, cross, add  # noqa: E402
from pngio import read_png  # noqa: E402

SEXES = ("Man", "Women")
CLOTHINGS = ("A", "B")
HAIRS = ("A", "B", "C", "D", "E", "F", "G")
SLOTS = 12
MIN_PINS = SLOTS + 20
HEAD = "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head"
BACK_CONTAINERS = ["ROOT/TP/TP Pelvis/TP Spine/Pin point", "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/Pin point",
                   "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/Pin point"]
FACE_CONTAINER = HEAD + "/Pin point"
BUDGET = {"customer": 3000, "room": 6000, "needle": 300}
STANDING_CLIPS = {"Idle": (True, "AnimatorIdleEndEvent"), "Walk": (True, None), "Sad": (False, "AnimatorSadEndEvent"),
                  "Happy": (False, "AnimatorHappyEndEvent"), "HappyB": (False, "AnimatorHappyEndEvent")}
LYING_CLIPS = {"Lie": (True, None), "Hit": (False, None), "HitB": (False, None)}
NODE_KEYS = {"name", "active", "position", "rotation", "scale", "components", "children"}
COMPONENTS = {}  # component type -> the parameters the prefabs give it


class Report:
    def __init__(self):
        self.errors = []
        self.rows = []

    def fail(self, where, what):
        self.errors.append("%s: %s" % (where, what))


# --- glb ----------------------------------------------------------------------------------------
def check_glb(path, rep):
    name = os.path.basename(path)[:-4]
    with open(path, "rb") as f:
        data = f.read()
    try:
        g = Glb(data)
    except (GlbError, ValueError, struct.error) as e:
        rep.fail(name, "not a valid glb: %s" % e)
        return None
    d = g.doc
    nodes = d.get("nodes", [])
    parents = {}
    for i, n in enumerate(nodes):
        for c in n.get("children", []):
            if c >= len(nodes):
                rep.fail(name, "node %d has a missing child %d" % (i, c))
            elif c in parents:
                rep.fail(name, "node %d has two parents" % c)
            parents[c] = i
        if "matrix" in n:
            rep.fail(name, "node %s uses a matrix" % n.get("name"))
        if not n.get("name"):
            rep.fail(name, "node %d has no name" % i)
    roots = d["scenes"][d.get("scene", 0)]["nodes"]
    for r in roots:
        if r in parents:
            rep.fail(name, "scene root %d is somebody's child" % r)
    tris = 0
    try:
        for mesh in d.get("meshes", []):
            for p in mesh["primitives"]:
                if p.get("mode", 4) != 4:
                    rep.fail(name, "mesh %s is not triangles" % mesh.get("name"))
                attrs = p["attributes"]
                pa = d["accessors"][attrs["POSITION"]]
                if "min" not in pa or "max" not in pa:
                    rep.fail(name, "POSITION without min/max")
                pos = g.accessor(attrs["POSITION"])
                for key in ("NORMAL", "TEXCOORD_0"):
                    if key in attrs and len(g.accessor(attrs[key])) != len(pos):
                        rep.fail(name, "%s count differs from POSITION" % key)
                for v, lo, hi in ((pos, pa["min"], pa["max"]),):
                    for k in range(3):
                        if min(q[k] for q in v) < lo[k] - 1e-6 or max(q[k] for q in v) > hi[k] + 1e-6:
                            rep.fail(name, "POSITION outside its min/max")
                idx = g.accessor(p["indices"])
                if len(idx) % 3:
                    rep.fail(name, "index count not a multiple of 3")
                if idx and max(idx) >= len(pos):
                    rep.fail(name, "index out of range")
                elif "NORMAL" in attrs:
                    inward = wound_inward(pos, g.accessor(attrs["NORMAL"]), idx)
                    if inward:
                        rep.fail(name, "mesh %s: %d of %d faces wound against their normals (inside out)"
                                 % (mesh.get("name"), inward, len(idx) // 3))
                if p.get("material", 0) >= len(d.get("materials", [])):
                    rep.fail(name, "missing material")
                tris += len(idx) // 3
        for t in d.get("textures", []):
            img = d["images"][t["source"]]
            read_png(g.image_bytes(d["textures"].index(t)))
            if img.get("mimeType") != "image/png":
                rep.fail(name, "texture is not PNG")
        clips = {}
        for a in d.get("animations", []):
            length = 0.0
            for ch in a["channels"]:
                s = a["samplers"][ch["sampler"]]
                if ch["target"]["node"] >= len(nodes):
                    rep.fail(name, "clip %s targets a missing node" % a["name"])
                if s.get("interpolation", "LINEAR") not in ("LINEAR", "STEP"):
                    rep.fail(name, "clip %s uses %s" % (a["name"], s.get("interpolation")))
                times = g.accessor(s["input"])
                vals = g.accessor(s["output"])
                if len(times) != len(vals):
                    rep.fail(name, "clip %s: %d keys, %d values" % (a["name"], len(times), len(vals)))
                if any(b <= c for b, c in zip(times[1:], times[:-1])):
                    rep.fail(name, "clip %s: key times do not rise" % a["name"])
                want = 4 if ch["target"]["path"] == "rotation" else 3
                if vals and len(vals[0]) != want:
                    rep.fail(name, "clip %s: wrong value type" % a["name"])
                length = max(length, times[-1])
            ex = a.get("extras", {})
            if not isinstance(ex.get("loop", False), bool):
                rep.fail(name, "clip %s: loop is not a bool" % a["name"])
            for e in ex.get("events", []):
                if not (0 <= e["time"] <= length + 1e-6) or not isinstance(e.get("function"), str):
                    rep.fail(name, "clip %s: bad event %s" % (a["name"], e))
            clips[a["name"]] = (length, ex.get("loop", False), ex.get("events", []))
    except (KeyError, IndexError, GlbError, ValueError, struct.error) as e:
        rep.fail(name, "broken: %r" % e)
        return None
    return {"name": name, "glb": g, "paths": g.paths(), "tris": tris, "clips": clips, "size": len(data),
            "nodes": len(nodes), "meshes": len(d.get("meshes", []))}


def wound_inward(pos, nrm, idx):
    """Faces whose right-hand cross product (the file's rule) points away from their corners'
    normals. Smooth normals on the rims of flattened parts lean up to a right angle and a little
    more from the face; an inside-out face is nearly opposite."""
    bad = 0
    for k in range(0, len(idx), 3):
        a, b, c = idx[k], idx[k + 1], idx[k + 2]
        fn = cross(sub(pos[b], pos[a]), sub(pos[c], pos[a]))
        n = add(add(nrm[a], nrm[b]), nrm[c])
        if dot(fn, fn) < 1e-18 or dot(n, n) < 1e-12:
            continue  # degenerate: no side to face
        if dot(fn, n) < -0.7 * math.sqrt(dot(fn, fn) * dot(n, n)):
            bad += 1
    return bad


def world_of(info):
    """Rest world matrix of every node path, in the game's axes."""
    g = info["glb"]
    d = g.doc
    out = {}

    def walk(i, m, prefix):
        n = d["nodes"][i]
        p = n["name"] if not prefix else prefix + "/" + n["name"]
        mm = mat_mul(m, mat_trs(*g.node_trs(i)))
        out[p] = mm
        for c in n.get("children", []):
            walk(c, mm, p)
    for r in d["scenes"][0]["nodes"]:
        walk(r, mat_trs(), "")
    return out


def children_of(info, path):
    plen = path.count("/") + 1
    return [p.split("/")[-1] for p in info["paths"].values() if p.startswith(path + "/") and p.count("/") == plen]


def check_clips(info, wanted, rep):
    for clip, (loop, event) in wanted.items():
        if clip not in info["clips"]:
            rep.fail(info["name"], "no clip %s" % clip)
            continue
        length, is_loop, events = info["clips"][clip]
        if is_loop != loop:
            rep.fail(info["name"], "clip %s loop should be %s" % (clip, loop))
        if event and not any(e["function"] == event and abs(e["time"] - length) < 1e-4 for e in events):
            rep.fail(info["name"], "clip %s lacks %s at its end" % (clip, event))


def check_standing(info, rep):
    for bone in ("ROOT/TP/TP Pelvis", HEAD, "ROOT/TP/TP Pelvis/TP L Thigh", "ROOT/TP/TP Pelvis/TP R Thigh",
                 "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP L UpperArm",
                 "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP R UpperArm"):
        if bone not in info["paths"].values():
            rep.fail(info["name"], "missing %s" % bone)
    check_clips(info, STANDING_CLIPS, rep)


def check_lying(info, back, rep):
    paths = set(info["paths"].values())
    if HEAD not in paths:
        rep.fail(info["name"], "missing %s" % HEAD)
    containers = BACK_CONTAINERS if back else [FACE_CONTAINER]
    pins = []
    for c in containers:
        if c not in paths:
            rep.fail(info["name"], "missing %s" % c)
            continue
        kids = [k for k in children_of(info, c) if "Pin point " in k]
        pins += [c + "/" + k for k in kids]
        for k in kids:
            if children_of(info, c + "/" + k):
                rep.fail(info["name"], "%s has children of its own" % k)
    names = [p.split("/")[-1] for p in pins]
    if len(set(names)) != len(names):
        rep.fail(info["name"], "pin point names repeat")
    if len(pins) < MIN_PINS:
        rep.fail(info["name"], "%d pin points, fewer than %d" % (len(pins), MIN_PINS))
    head_kids = children_of(info, HEAD)
    if back:
        for h in HAIRS:
            if not any(("Hair" + h) in k for k in head_kids):
                rep.fail(info["name"], "no head child Hair%s" % h)
        stray = [k for k in head_kids if not any(("Hair" + h) in k for h in HAIRS)]
        if stray:
            rep.fail(info["name"], "head children that are no hair would be switched off: %s" % stray)
    check_clips(info, LYING_CLIPS, rep)
    # where the pins are: around the focus of the treatment cameras, pointing up-ish
    W = world_of(info)
    focus = layout.BACK_FOCUS if back else layout.FACE_FOCUS
    cen = [0, 0, 0]
    ups = 0
    for p in pins:
        m = W[p]
        for i in range(3):
            cen[i] += m[3 + 4 * i] / len(pins)
        up = (m[1], m[5], m[9])
        if up[1] > 0.2:
            ups += 1
    if math.dist(cen, focus) > 0.02:
        rep.fail(info["name"], "pin points centred at %s, not at the cameras' focus %s" % (cen, focus))
    if ups < len(pins) * 0.8:
        rep.fail(info["name"], "only %d of %d pin points face upwards" % (ups, len(pins)))
    return len(pins)


# --- prefabs ------------------------------------------------------------------------------------
def substitute(j, with_):
    if isinstance(j, dict):
        return {k: substitute(v, with_) for k, v in j.items()}
    if isinstance(j, list):
        return [substitute(v, with_) for v in j]
    if isinstance(j, str) and "${" in j:
        if j.startswith("${") and j.endswith("}") and j.count("${") == 1:
            return with_[j[2:-1]]
        out = j
        for k, v in with_.items():
            out = out.replace("${%s}" % k, v if isinstance(v, str) else json.dumps(v))
        if "${" in out:
            raise KeyError(out)
        return out
    return j


def load_prefab(assets, rel):
    with open(os.path.join(assets, rel + ".json"), encoding="utf-8") as f:
        tree = json.load(f)
    if "template" in tree:
        base = load_prefab(assets, tree["template"])
        tree = substitute(base, tree.get("with", {}))
    return tree


def walk_prefab(node, path=""):
    p = node["name"] if not path else path + "/" + node["name"]
    yield p, node
    for c in node.get("children", []):
        yield from walk_prefab(c, p)


def check_prefabs(assets, infos, rep):
    P = os.path.join(assets, "prefabs")
    count = 0
    controllers = {}
    for dirpath, _, files in sorted(os.walk(P)):
        for f in sorted(files):
            if not f.endswith(".json") or f.startswith("_"):
                continue  # template bases are checked through the files that use them
            rel = os.path.relpath(os.path.join(dirpath, f), assets)[:-5].replace(os.sep, "/")
            try:
                tree = load_prefab(assets, rel)
            except (OSError, ValueError, KeyError) as e:
                rep.fail(rel, "cannot load: %r" % e)
                continue
            count += 1
            model = None
            for path, node in walk_prefab(tree):
                bad = set(node) - NODE_KEYS
                if bad:
                    rep.fail(rel, "%s: unknown keys %s" % (path, sorted(bad)))
                for comp in node.get("components", []):
                    t = comp.get("type")
                    COMPONENTS.setdefault(t, set()).update(k for k in comp if k != "type")
                    if t == "Model":
                        mf = comp["file"]
                        if not os.path.exists(os.path.join(assets, mf + ".glb")):
                            rep.fail(rel, "%s: no model %s" % (path, mf))
                        if node is tree:
                            model = os.path.basename(mf)
                        for at in comp.get("attach", []):
                            if not os.path.exists(os.path.join(assets, at["prefab"] + ".json")):
                                rep.fail(rel, "attach prefab %s missing" % at["prefab"])
                    if t == "Animator":
                        controllers.setdefault(comp["controller"], []).append(model)
            if "/_" in rel:
                continue
    for ctrl, users in controllers.items():
        try:
            with open(os.path.join(assets, ctrl + ".json"), encoding="utf-8") as f:
                c = json.load(f)
        except (OSError, ValueError) as e:
            rep.fail(ctrl, "cannot load: %r" % e)
            continue
        states = {s["name"]: s["clip"] for s in c["states"]}
        params = {p["name"] for p in c["parameters"]}
        if c["entry"] not in states:
            rep.fail(ctrl, "entry state missing")
        for t in c["transitions"]:
            if t["from"] != "*" and t["from"] not in states or t["to"] not in states:
                rep.fail(ctrl, "transition between unknown states %s" % t)
            for cond in t.get("conditions", []):
                if cond["param"] not in params:
                    rep.fail(ctrl, "unknown parameter %s" % cond["param"])
        for m in users:
            if m is None or m not in infos:
                continue
            for s, clip in states.items():
                if clip not in infos[m]["clips"]:
                    rep.fail(ctrl, "state %s: clip %s missing in %s" % (s, clip, m))
    # the names the game asks for
    need = ["Scene/Scene_Back", "Scene/Scene_Face", "SceneFx/hand", "SceneFx/FlyMoney", "SceneFx/Needle", "SceneFx/MergeFx",
            "Main/CameraRig"]
    for s in SEXES:
        need.append("CustomerSleep/Sleep_Back_%s" % s)
        for c in CLOTHINGS:
            for h in HAIRS:
                need += ["CustomerIdle/Idle_%s_%s_%s" % (s, c, h), "CustomerSleep/Sleep_%s_%s_%s" % (s, c, h)]
    for n in need:
        if not os.path.exists(os.path.join(P, n + ".json")):
            rep.fail("prefabs", "missing %s" % n)
    # specific shapes
    try:
        for scene in ("Scene_Back", "Scene_Face"):
            t = load_prefab(assets, "prefabs/Scene/" + scene)
            kids = {c["name"]: c for c in t.get("children", [])}
            for a in ("StandingPoint", "CreactPoint", "EndPoint"):
                if a not in kids:
                    rep.fail(scene, "no anchor %s" % a)
        t = load_prefab(assets, "prefabs/SceneFx/FlyMoney")
        text = [c for c in t.get("children", []) if c["name"] == "Text"]
        if not text or text[0].get("rotation") != [0, 180, 0]:
            rep.fail("FlyMoney", "child Text must be turned 180 degrees about y")
        t = load_prefab(assets, "prefabs/SceneFx/Needle")
        names = [c["name"] for c in t["children"] if "Needle_" in c["name"]]
        if names != ["Needle_%d" % k for k in range(1, 10)]:
            rep.fail("SceneFx/Needle", "level children %s" % names)
        for rel, holder in (("prefabs/SceneFx/hand", "Needle"), ("prefabs/Parts/PinNeedle", None)):
            t = load_prefab(assets, rel)
            node = t if holder is None else [c for c in t["children"] if c["name"] == holder][0]
            names = [c["name"] for c in node["children"] if "Needle_L" in c["name"]]
            if names != ["Needle_L%d" % k for k in range(1, 10)] or node["name"] != "Needle":
                rep.fail(rel, "needle levels %s" % names)
        t = load_prefab(assets, "prefabs/Main/CameraRig")
        kids = {c["name"]: c for c in t["children"]}
        mx, mn = kids["MaxPoint"]["position"], kids["MinPoint"]["position"]
        if not (mx[0] <= mn[0] and mn[1] <= mx[1]):
            rep.fail("CameraRig", "MaxPoint/MinPoint do not bound a range")
        if not any(c.get("type") == "Camera" for k in kids.values() for c in k.get("components", [])):
            rep.fail("CameraRig", "no camera child")
        for s in SEXES:
            for c in CLOTHINGS:
                for h in HAIRS:
                    t = load_prefab(assets, "prefabs/CustomerIdle/Idle_%s_%s_%s" % (s, c, h))
                    types = [x["type"] for x in t["components"]]
                    for want in ("Model", "Animator", "CustomerIdleAnimatorEventProxy"):
                        if want not in types:
                            rep.fail("Idle_%s_%s_%s" % (s, c, h), "no %s on the root" % want)
                    paths = [p for p, _ in walk_prefab(t)]
                    for want in ("Emoji/EmojiAngry", "Emoji/EmojiSilly", "dizziness"):
                        if t["name"] + "/" + want not in paths:
                            rep.fail("Idle_%s_%s_%s" % (s, c, h), "no child %s" % want)
    except (OSError, ValueError, KeyError, IndexError) as e:
        rep.fail("prefabs", "broken: %r" % e)
    return count


# --- layout ------------------------------------------------------------------------------------
def viewport(cam_pos, rot, fov, aspect, p):
    q = qeuler(*rot)
    d = sub(p, cam_pos)
    x, y, z = dot(d, qrot(q, (1, 0, 0))), dot(d, qrot(q, (0, 1, 0))), dot(d, qrot(q, (0, 0, 1)))
    if z <= 1e-6:
        return None
    t = math.tan(math.radians(fov) / 2)
    return (x / (z * t * aspect) * 0.5 + 0.5, y / (z * t) * 0.5 + 0.5)


def check_layout(rep):
    notes = []
    aspect = 450 / 800
    # hand homes off screen in every treatment pose, over the drag range and the zoom range
    worst = 0.0
    for scene, poses in layout.TREAT_POSES.items():
        for pos, pitch, yaw in poses:
            q = qeuler(pitch, yaw, 0)
            for dx in (layout.MAX_POINT[0], 0, layout.MIN_POINT[0]):
                for dy in (layout.MIN_POINT[1], 0, layout.MAX_POINT[1]):
                    cam = tuple(a + b for a, b in zip(pos, tuple(x * dx for x in qrot(q, (1, 0, 0)))))
                    cam = tuple(a + b for a, b in zip(cam, tuple(y * dy for y in qrot(q, (0, 1, 0)))))
                    for fov in (20, 30, 40):
                        for home in layout.HAND_HOMES:
                            v = viewport(cam, (pitch, yaw, 0), fov, aspect, home)
                            if v is None:
                                continue
                            inside = min(v[0], 1 - v[0], v[1], 1 - v[1])
                            worst = max(worst, inside)
                            if inside > 0:
                                rep.fail("layout", "hand home %s on screen in %s pose %s fov %d" % (home, scene, pos, fov))
    notes.append("hand homes off screen in all 10 treatment poses (drag corners, fov 20-40)")
    # walks clear of the bed
    x0, x1 = layout.BED_X
    for a, b in ((layout.CREACT_POINT[0], layout.STANDING_POINT[0]), (layout.STANDING_POINT[0], layout.END_POINT[0])):
        for k in range(21):
            p = tuple(u + (v - u) * k / 20 for u, v in zip(a, b))
            if x0 - 0.25 < p[0] < x1 + 0.25 and layout.BED_Z[0] - 0.25 < p[2] < layout.BED_Z[1] + 0.25:
                rep.fail("layout", "walk passes through the bed at %s" % (p,))
                break
        if abs(a[0] - b[0]) > 1e-6 or b[2] <= a[2]:
            rep.fail("layout", "walks must run straight along +z (the customer's reset facing)")
    # the waiting customer is in the waiting-room view
    sp = layout.STANDING_POINT[0]
    for y in (0.0, 1.35):
        v = viewport(layout.RIG_IDLE_POSITION, layout.RIG_IDLE_ROTATION, layout.RIG_IDLE_FOV, aspect, (sp[0], y, sp[2]))
        if v is None or not (0 < v[0] < 1 and 0 < v[1] < 1):
            rep.fail("layout", "waiting customer out of the waiting-room view at height %.2f: %s" % (y, v))
    return notes


def run(assets):
    rep = Report()
    M = os.path.join(assets, "models")
    infos = {}
    for f in sorted(os.listdir(M)):
        if f.endswith(".glb"):
            info = check_glb(os.path.join(M, f), rep)
            if info:
                infos[info["name"]] = info
    expected = {"Room_Back", "Room_Face", "Hand", "Coin", "Emoji_Angry", "Emoji_Happy"}
    expected |= {"Needle_L%d" % k for k in range(1, 10)}
    for s in SEXES:
        expected.add("Customer_Sleep_Back_" + s)
        for c in CLOTHINGS:
            for h in HAIRS:
                expected |= {"Customer_Idle_%s_%s_%s" % (s, c, h), "Customer_Sleep_%s_%s_%s" % (s, c, h)}
    for e in sorted(expected - set(infos)):
        rep.fail(e, "model missing")
    rows = []
    prev_len = 0
    for name, info in infos.items():
        kind, pins, budget = "other", "", None
        if name.startswith("Customer_Idle_"):
            kind, budget = "standing", BUDGET["customer"]
            check_standing(info, rep)
        elif name.startswith("Customer_Sleep_Back_"):
            kind = "lying back"
            pins = check_lying(info, True, rep)
            # one hair shows at a time
            g = info["glb"]
            hair_tris = {}
            for i, p in info["paths"].items():
                leaf = p.split("/")[-1]
                if leaf.startswith("Hair") and "mesh" in g.doc["nodes"][i]:
                    hair_tris[leaf] = sum(len(g.accessor(pr["indices"])) // 3 for pr in g.doc["meshes"][g.doc["nodes"][i]["mesh"]]["primitives"])
            shown = info["tris"] - sum(hair_tris.values()) + max(hair_tris.values() or [0])
            if shown > BUDGET["customer"]:
                rep.fail(name, "%d triangles with one hair shown, budget %d" % (shown, BUDGET["customer"]))
        elif name.startswith("Customer_Sleep_"):
            kind, budget = "lying face", BUDGET["customer"]
            pins = check_lying(info, False, rep)
        elif name.startswith("Room_"):
            kind, budget = "room", BUDGET["room"]
        elif name.startswith("Needle_L"):
            kind, budget = "needle", BUDGET["needle"]
        if budget and info["tris"] > budget:
            rep.fail(name, "%d triangles, budget %d" % (info["tris"], budget))
        rows.append((name, kind, info["nodes"], info["meshes"], info["tris"], len(info["clips"]), pins, info["size"]))
    # the needle ladder: every level longer, and its head at least as wide, as the one below
    prev_width = 0.0
    for k in range(1, 10):
        info = infos.get("Needle_L%d" % k)
        if not info:
            continue
        g = info["glb"]
        pts = [p for m in g.doc["meshes"] for pr in m["primitives"] for p in g.points(pr["attributes"]["POSITION"])]
        top = max(p[1] for p in pts)
        width = max(math.hypot(p[0], p[2]) for p in pts)
        if top <= prev_len:
            rep.fail("Needle_L%d" % k, "not longer than the level below")
        if width < prev_width - 1e-4:
            rep.fail("Needle_L%d" % k, "head %.4f narrower than the level below (%.4f)" % (width, prev_width))
        prev_len, prev_width = top, max(prev_width, width)
        info["ladder"] = (top, width)
    prefab_count = check_prefabs(assets, infos, rep)
    notes = check_layout(rep)

    print("%-32s %-11s %5s %6s %6s %5s %5s %8s" % ("model", "kind", "nodes", "meshes", "tris", "clips", "pins", "bytes"))
    for r in rows:
        print("%-32s %-11s %5d %6d %6d %5d %5s %8d" % r)
    by = {}
    for r in rows:
        by.setdefault(r[1], []).append(r[4])
    print()
    for k, v in sorted(by.items()):
        print("%-11s %3d files, triangles %d..%d" % (k, len(v), min(v), max(v)))
    print("%d models, %d prefab files, %d bytes of models" % (len(rows), prefab_count, sum(r[7] for r in rows)))
    for n in notes:
        print("layout: " + n)
    for t, keys in sorted(COMPONENTS.items()):
        print("component %s: %s" % (t, ", ".join(sorted(keys)) or "(no params)"))
    if rep.errors:
        print("\n%d problems:" % len(rep.errors))
        for e in rep.errors:
            print("  " + e)
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(run(sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(HERE, "..", "..", "assets"))))
