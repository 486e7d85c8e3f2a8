"""The customer family: one body builder for both sexes, two clothings and seven hairstyles,
posed standing, lying on the back (face scenes) or lying face down (back scenes).

Bodies are rigid parts under bones (no skinning). Everything is authored in the standing rest
pose ("model space": feet on y = 0, facing +z, the character's left at -x); the rest rotations
of the bones are identity there, so a bone's local space is model space moved to its pivot.
"""
import math

import geom
import layout
from geom import xf, between
from model import Model, rot_track, pos_track, scale_track
from mathx import (add, sub, mul, dot, normalize, qeuler, qmul, mat_mul, mat_point, mat_trs,
                   mat_inverse_rigid, QID)
from shapes import (banded_loft, BlobSurface, pin_rotation, direction, profile_at, placed_triangles,
                    ray_mesh_outermost)

SEXES = ("Man", "Women")
CLOTHINGS = ("A", "B")
HAIRS = ("A", "B", "C", "D", "E", "F", "G")
HEAD_PATH = "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head"

BUILD = {
    "Man": dict(
        skin="skin_man",
        torso=[(0.37, 0.130, 0.100, 0), (0.44, 0.150, 0.112, 0), (0.53, 0.152, 0.114, 0), (0.62, 0.160, 0.118, 0),
               (0.71, 0.175, 0.120, 0), (0.785, 0.180, 0.114, 0), (0.83, 0.158, 0.100, 0), (0.862, 0.090, 0.072, 0)],
        torso_bottom=0.35, torso_top=0.872, shoulder_x=0.196, shoulder_y=0.775, arm_r=0.052, arm_len=0.265,
        hand_r=0.056, leg_r=0.068, hip_x=0.082, head=(0.208, 0.198, 0.190), jaw=False, neck_r=0.062,
        shoe=(0.115, 0.070, 0.175), brow="brow_man", mouth="mouth"),
    "Women": dict(
        skin="skin_woman",
        torso=[(0.37, 0.135, 0.098, 0), (0.45, 0.166, 0.114, 0), (0.52, 0.152, 0.108, 0), (0.595, 0.124, 0.097, 0),
               (0.665, 0.137, 0.108, 0.004), (0.745, 0.146, 0.104, 0), (0.81, 0.131, 0.092, 0), (0.848, 0.076, 0.060, 0)],
        torso_bottom=0.35, torso_top=0.858, shoulder_x=0.164, shoulder_y=0.768, arm_r=0.043, arm_len=0.27,
        hand_r=0.048, leg_r=0.056, hip_x=0.072, head=(0.198, 0.200, 0.188), jaw=False, neck_r=0.050,
        shoe=(0.095, 0.060, 0.150), brow="brow_woman", mouth="lips"),
}
HEAD_C = (0.0, 1.07, 0.0)
PIVOT_Y = {"TP Pelvis": 0.40, "TP Spine": 0.46, "TP Spine1": 0.57, "TP Spine2": 0.68, "TP Neck": 0.82, "TP Head": 0.87}


def pivots(sex):
    b = BUILD[sex]
    p = {"ROOT": (0, 0, 0), "TP": (0, 0, 0)}
    for k, y in PIVOT_Y.items():
        p[k] = (0.0, y, 0.0)
    p["TP L UpperArm"] = (-b["shoulder_x"], b["shoulder_y"], 0.0)
    p["TP R UpperArm"] = (b["shoulder_x"], b["shoulder_y"], 0.0)
    p["TP L Thigh"] = (-b["hip_x"], 0.40, 0.0)
    p["TP R Thigh"] = (b["hip_x"], 0.40, 0.0)
    return p


PARENT = {"TP": "ROOT", "TP Pelvis": "TP", "TP Spine": "TP Pelvis", "TP Spine1": "TP Spine",
          "TP Spine2": "TP Spine1", "TP Neck": "TP Spine2", "TP Head": "TP Neck",
          "TP L UpperArm": "TP Spine2", "TP R UpperArm": "TP Spine2",
          "TP L Thigh": "TP Pelvis", "TP R Thigh": "TP Pelvis"}
BONE_ORDER = ["ROOT", "TP", "TP Pelvis", "TP L Thigh", "TP R Thigh", "TP Spine", "TP Spine1", "TP Spine2",
              "TP L UpperArm", "TP R UpperArm", "TP Neck", "TP Head"]


class Piece:
    """Parts of one colour belonging to a bone, placed in model space by `m`."""

    def __init__(self, bone, color, parts, m=None):
        self.bone, self.color, self.parts, self.m = bone, color, parts, m


# --- shape helpers ----------------------------------------------------------------------------
def capsule_sections(r_top, r_bot, length, steps=2):
    """Sections (y, rx, rz, cz) of a capsule from y=0 (top sphere centre) to y=-length; plus tips."""
    secs = []
    for k in range(steps - 1, -1, -1):
        th = (math.pi / 2) * k / steps
        secs.append((-length - r_bot * math.sin(th), r_bot * math.cos(th), r_bot * math.cos(th), 0))
    for k in range(0, steps):
        th = (math.pi / 2) * k / steps
        secs.append((r_top * math.sin(th), r_top * math.cos(th), r_top * math.cos(th), 0))
    return secs, -length - r_bot, r_top


def banded_capsule(r_top, r_bot, length, bands, seg=9, steps=2):
    """Capsule along -y with colour bands [(y0, y1, colour)] given from the bottom up (y <= 0)."""
    secs, tip_b, tip_t = capsule_sections(r_top, r_bot, length, steps)
    lo, hi = secs[0][0], secs[-1][0]
    clipped = []
    for y0, y1, c in bands:
        y0, y1 = max(y0, lo), min(y1, hi)
        if y1 > y0 + 1e-6:
            clipped.append((y0, y1, c))
    return banded_loft(secs, clipped, seg=seg, pole_bottom=tip_b, pole_top=tip_t, steps_per_unit=6)


def ellipsoid_piece(bone, color, centre, radii, seg=12, rings=8, rot=None):
    return Piece(bone, color, geom.sphere(seg, rings), mat_mul(xf(centre, rot), xf(s=radii)))


# --- body ---------------------------------------------------------------------------------------
def torso_bands(sex, outfit):
    b = BUILD[sex]
    bot, top = b["torso_bottom"] + 0.02, b["torso"][-1][0]
    skin = b["skin"]
    if outfit == "Man_A":
        return [(bot, 0.525, "trousers_navy"), (0.525, 0.548, "belt_brown"), (0.548, top, "shirt_blue")]
    if outfit == "Man_B":
        return [(bot, 0.70, "sweater_sage"), (0.70, 0.735, "sweater_stripe"), (0.735, top, "sweater_sage")]
    if outfit == "Women_A":
        return [(bot, 0.56, "skirt_plum"), (0.56, top, "blouse_lilac")]
    if outfit == "Women_B":
        return [(bot, 0.585, "dress_coral"), (0.585, 0.607, "belt_yellow"), (0.607, top, "dress_coral")]
    if outfit == "Man_Back":
        return [(bot, 0.49, "shorts_grey"), (0.49, top, skin)]
    if outfit == "Women_Back":
        return [(bot, 0.49, "shorts_grey"), (0.49, 0.695, skin), (0.695, 0.728, "bra_coral"), (0.728, top, skin)]
    raise ValueError(outfit)


def body_pieces(sex, outfit, lying=False):
    b = BUILD[sex]
    skin = b["skin"]
    P = pivots(sex)
    out = []
    # torso (on TP Spine): one banded loft
    for part, col in banded_loft(b["torso"], torso_bands(sex, outfit), seg=13, pole_bottom=b["torso_bottom"],
                                 pole_top=b["torso_top"], steps_per_unit=6):
        out.append(Piece("TP Spine", col, [part]))
    # neck (in the head mesh so it follows the nod)
    out.append(Piece("TP Head", skin, geom.cylinder(b["neck_r"], b["neck_r"] * 0.95, 0.16, seg=10, cap_bottom=False,
                                                    cap_top=False), xf((0, 0.79, 0))))
    # hips (on TP Pelvis)
    hip_col = {"Man_A": "trousers_navy", "Man_B": "trousers_sand", "Women_A": "skirt_plum", "Women_B": "dress_coral",
               "Man_Back": "shorts_grey", "Women_Back": "shorts_grey"}[outfit]
    hr = (b["torso"][1][1] * 1.0, 0.085, b["torso"][1][2] * 1.0)
    out.append(ellipsoid_piece("TP Pelvis", hip_col, (0, 0.405, -0.004), hr, seg=12, rings=5))

    # legs
    for side, bone in ((-1, "TP L Thigh"), (1, "TP R Thigh")):
        px = P[bone]
        L = 0.33
        if outfit in ("Man_A", "Man_B"):
            leg = {"Man_A": "trousers_navy", "Man_B": "trousers_sand"}[outfit]
            bands = [(-1, 0.2, leg)]
        elif outfit in ("Women_A", "Women_B"):
            bands = [(-1, 0.2, skin)]
        else:  # treatment shorts
            bands = [(-1, -0.13, skin), (-0.13, 0.2, "shorts_grey")]
        for part, col in banded_capsule(b["leg_r"], b["leg_r"] * 0.82, L, bands, seg=10):
            out.append(Piece(bone, col, [part], xf(px)))
        sx, sy, sz = b["shoe"]
        shoe_c = add(px, (side * 0.004, -0.40 + sy / 2, 0.028))
        if outfit in ("Man_Back", "Women_Back"):
            out.append(Piece(bone, skin, geom.rounded_box(sx * 0.85, sy * 0.9, sz * 0.9, sy * 0.42), xf(shoe_c)))
        else:
            shoe = {"Man_A": "sneaker_red", "Man_B": "shoe_dark", "Women_A": "shoe_teal", "Women_B": "sandal_tan"}[outfit]
            out.append(Piece(bone, shoe, geom.rounded_box(sx, sy, sz, sy * 0.45), xf(shoe_c)))
            if outfit == "Man_A":
                out.append(Piece(bone, "sole_white", geom.flat_box(sx * 1.02, sy * 0.3, sz * 1.02),
                                 xf(add(shoe_c, (0, -sy * 0.36, 0)))))

    # arms (rigid, hanging a little outwards)
    for side, bone in ((-1, "TP L UpperArm"), (1, "TP R UpperArm")):
        px = P[bone]
        L = b["arm_len"]
        arm_m = mat_mul(xf(px), xf(r=(0, 0, side * 7)))
        sleeve = {"Man_A": ("shirt_blue", -0.10), "Man_B": ("sweater_sage", -0.245), "Women_A": (skin, 0.2),
                  "Women_B": (skin, 0.2), "Man_Back": (skin, 0.2), "Women_Back": (skin, 0.2)}[outfit]
        bands = [(-1, sleeve[1], skin), (sleeve[1], 0.2, sleeve[0])] if sleeve[1] < 0.2 else [(-1, 0.2, skin)]
        for part, col in banded_capsule(b["arm_r"], b["arm_r"] * 0.85, L, bands, seg=8):
            out.append(Piece(bone, col, [part], arm_m))
        hand_c = (0, -L - b["hand_r"] * 0.55, 0.004)
        out.append(Piece(bone, skin, geom.sphere(8, 5), mat_mul(arm_m, xf(hand_c, s=(b["hand_r"] * 0.9, b["hand_r"] * 1.1, b["hand_r"] * 0.8)))))
        out.append(Piece(bone, skin, geom.sphere(5, 3), mat_mul(arm_m, xf(add(hand_c, (-side * b["hand_r"] * 0.55, 0.01, b["hand_r"] * 0.45)),
                                                                       s=b["hand_r"] * 0.38))))
        if outfit == "Man_B":  # cuff
            out.append(Piece(bone, "sweater_stripe", geom.torus(b["arm_r"] * 0.86, 0.011, seg=8, sides=4),
                             mat_mul(arm_m, xf((0, -0.245, 0)))))
        if outfit == "Women_A":  # puff sleeve
            out.append(Piece(bone, "blouse_lilac", geom.sphere(9, 5), mat_mul(arm_m, xf((side * 0.004, -0.02, 0), s=(0.066, 0.07, 0.066)))))
        if outfit == "Man_A":  # sleeve hem
            out.append(Piece(bone, "shirt_blue", geom.torus(b["arm_r"] * 1.02, 0.01, seg=8, sides=3), mat_mul(arm_m, xf((0, -0.10, 0)))))

    # outfit extras
    top = b["torso"]
    if outfit == "Man_A":
        out.append(Piece("TP Spine", "collar_white", geom.torus(0.074, 0.02, seg=12, sides=4), xf((0, 0.842, 0.004), (-8, 0, 0))))
        for y in (0.605, 0.675, 0.745):
            rx, rz, cz = profile_at(top, y)
            out.append(Piece("TP Spine", "collar_white", geom.sphere(5, 3), xf((0, y, cz + rz - 0.003), s=0.011)))
    if outfit == "Man_B":
        out.append(Piece("TP Spine", "scarf_orange", geom.torus(0.082, 0.034, seg=12, sides=5), xf((0, 0.845, 0.004), (-6, 0, 0))))
        rx, rz, cz = profile_at(top, 0.74)
        out.append(Piece("TP Spine", "scarf_orange", geom.rounded_box(0.06, 0.16, 0.025, 0.012),
                         xf((0.055, 0.74, rz + 0.012), (-8, 0, 6))))
        rx, rz, cz = profile_at(top, 0.40)
        out.append(Piece("TP Spine", "sweater_sage", geom.torus(rx * 0.98, 0.018, seg=13, sides=4), xf((0, 0.40, 0), s=(1, 1, rz / rx))))
    if outfit == "Women_A":
        out.append(Piece("TP Pelvis", "skirt_plum", _skirt([(0.27, 0.235, 0.205), (0.40, 0.19, 0.16), (0.52, 0.145, 0.113), (0.575, 0.128, 0.10)], 14, lying)))
        rx, rz, cz = profile_at(top, 0.80)
        bow_c = (0, 0.815, rz + 0.006)
        out.append(ellipsoid_piece("TP Spine", "bow_magenta", add(bow_c, (-0.03, 0, 0)), (0.032, 0.022, 0.012), 7, 4, (0, 0, 12)))
        out.append(ellipsoid_piece("TP Spine", "bow_magenta", add(bow_c, (0.03, 0, 0)), (0.032, 0.022, 0.012), 7, 4, (0, 0, -12)))
        out.append(ellipsoid_piece("TP Spine", "bow_magenta", bow_c, (0.014, 0.014, 0.012), 6, 4))
    if outfit in ("Man_Back", "Women_Back"):
        # a towel laid over the hips
        out.append(Piece("TP Pelvis", "towel_white", geom.rounded_box(0.43, 0.34, 0.2, 0.07), xf((0, 0.31, -0.055))))
        out.append(Piece("TP Pelvis", "towel_mint", geom.rounded_box(0.44, 0.035, 0.205, 0.015), xf((0, 0.43, -0.056))))
    if outfit == "Women_B":
        out.append(Piece("TP Pelvis", "dress_coral", _skirt([(0.30, 0.215, 0.19), (0.42, 0.185, 0.155), (0.54, 0.15, 0.115), (0.60, 0.128, 0.10)], 14, lying)))
        out.append(Piece("TP Pelvis", "dress_coral", geom.torus(0.205, 0.016, seg=14, sides=4),
                         xf((0, 0.30, 0), s=(1.04, 1, 0.92)) if not lying else xf((0, 0.30, -0.015), s=(1.04, 1, 0.5))))
        # straps
        out.append(Piece("TP Spine", "collar_white", geom.torus(0.066, 0.017, seg=12, sides=4), xf((0, 0.834, 0.004), (-8, 0, 0))))
    return out


def _skirt(rings, seg, lying=False):
    """Open-bottom flared tube (y ascending); [(y, rx, rz)]. Lying, it falls flat over the legs."""
    if lying:
        rings = [(y, rx, min(rz, 0.1 + (rz - 0.1) * 0.25)) for y, rx, rz in rings]
    rs = [geom.ellipse_ring(y, rx, rz, seg, cz=-0.015 if lying else 0.0) for y, rx, rz in rings]
    return [geom.loft(rs, closed=True)]


# --- head, face and hair ------------------------------------------------------------------------
def head_surface(sex):
    b = BUILD[sex]
    ell = [(HEAD_C, b["head"])]
    if b["jaw"]:
        ell.append((add(HEAD_C, (0, -0.088, 0.006)), (0.188, 0.122, 0.172)))
    return BlobSurface(HEAD_C, ell)


def head_pieces(sex, eyes_closed=False):
    b = BUILD[sex]
    skin = b["skin"]
    S = head_surface(sex)
    out = [ellipsoid_piece("TP Head", skin, HEAD_C, b["head"], 16, 9)]
    if b["jaw"]:
        c, r = S.ellipsoids[1]
        out.append(ellipsoid_piece("TP Head", skin, c, r, 12, 6))
    woman = sex == "Women"
    for side in (-1, 1):
        # eyes
        if eyes_closed:
            m = S.frame(side * 24, -3, lift=-0.002)
            out.append(Piece("TP Head", "eye", geom.torus(0.022, 0.0058, seg=7, sides=4, arc=150, start=105),
                             mat_mul(m, xf((0, 0.012, 0), (-90, 0, 0)))))
        else:
            m = S.frame(side * 24, -2, lift=-0.005)
            out.append(Piece("TP Head", "eye", geom.sphere(8, 5), mat_mul(m, xf(s=(0.026, 0.034, 0.014)))))
            out.append(Piece("TP Head", "eye_hi", geom.sphere(5, 3), mat_mul(m, xf((0.008, 0.012, 0.010), s=0.0085))))
        # brows
        m = S.frame(side * 25, 15, lift=-0.001)
        if woman:
            out.append(Piece("TP Head", b["brow"], geom.torus(0.034, 0.0052, seg=6, sides=4, arc=80, start=-40),
                             mat_mul(m, xf((0, -0.03, 0), (-90, 0, 0)))))
        else:
            out.append(Piece("TP Head", b["brow"], geom.capsule(0.046, 0.0115, seg=5, cap_rings=2),
                             mat_mul(m, xf((side * 0.023, 0.0, 0), (0, 0, side * 90 + side * -6)))))
        # ears
        m = S.frame(side * 90, -3, lift=-0.012)
        out.append(Piece("TP Head", skin, geom.sphere(6, 4), mat_mul(m, xf(s=(0.03, 0.048, 0.022)))))
        if woman:
            out.append(Piece("TP Head", "gold_accent", geom.sphere(5, 3), mat_mul(m, xf((0, -0.05, 0.006), s=0.013))))
            # blush and lashes
            m = S.frame(side * 42, -15, lift=-0.0015)
            out.append(Piece("TP Head", "blush", geom.sphere(7, 3), mat_mul(m, xf(s=(0.032, 0.021, 0.005)))))
            if not eyes_closed:
                m = S.frame(side * 24, -2, lift=-0.004)
                for k, (dx, dy, ang) in enumerate(((0.021, 0.024, 45), (0.026, 0.012, 70))):
                    out.append(Piece("TP Head", "lash", geom.capsule(0.012, 0.0035, seg=5, cap_rings=1),
                                     mat_mul(m, xf((side * dx, dy, 0.006), (0, 0, side * ang + 180)))))
            else:
                m = S.frame(side * 24, -3, lift=-0.002)
                for dx in (0.016, 0.024):
                    out.append(Piece("TP Head", "lash", geom.capsule(0.008, 0.003, seg=5, cap_rings=1),
                                     mat_mul(m, xf((side * dx, -0.006 + (0.004 if dx > 0.02 else 0), 0.004), (0, 0, side * 35)))))
    # nose and mouth
    m = S.frame(0, -9, lift=-0.008)
    out.append(Piece("TP Head", "skin_shade", geom.sphere(7, 4), mat_mul(m, xf(s=(0.025, 0.022, 0.022)))))
    m = S.frame(0, -27, lift=-0.002)
    out.append(Piece("TP Head", b["mouth"], geom.torus(0.03 if not woman else 0.026, 0.0075, seg=6, sides=4, arc=110, start=125),
                     mat_mul(m, xf((0, 0.016, 0), (-90, 0, 0)))))
    return out


def hair_shell(scale, front, back, seg=16, rings=5, exponent=1.3, radii=(0.205, 0.2, 0.19)):
    a, bb, c = radii
    cols = []
    rows = []
    for k in range(1, rings + 1):
        ring = []
        for j in range(seg):
            phi = 2 * math.pi * j / seg
            w = ((1 + math.cos(phi)) / 2) ** exponent
            lim = math.radians(back + (front - back) * w)
            th = lim * k / rings
            d = (math.sin(th) * math.sin(phi), math.cos(th), math.sin(th) * math.cos(phi))
            ring.append(add(HEAD_C, (d[0] * a * scale, d[1] * bb * scale, d[2] * c * scale)))
        rows.append(ring)
    return geom.loft(rows, pole_start=add(HEAD_C, (0, bb * scale, 0)))


def _on_head(yaw, pitch, r, lift=0.0):
    d = direction(yaw, pitch)
    return add(HEAD_C, mul(d, r + lift))


def hair_pieces(sex, hair, bone="TP Head", variant="standing"):
    """variant: "standing", "face" (lying on the back) or "back" (lying face down)."""
    radii = BUILD[sex]["head"]
    col = "hair_" + hair
    P = []

    def add_piece(color, parts, m=None):
        P.append(Piece(bone, color, parts if isinstance(parts, list) else [parts], m))

    if hair == "A":  # short, neat quiff
        add_piece(col, hair_shell(1.075, 50, 112, radii=radii))
        add_piece(col, geom.sphere(10, 6), xf(add(HEAD_C, (0.035, 0.165, 0.105)), (20, 0, -14), (0.11, 0.05, 0.085)))
    elif hair == "B":  # spiky
        add_piece(col, hair_shell(1.055, 48, 108, radii=radii))
        for yaw, pitch, h in ((0, 62, 0.10), (38, 52, 0.095), (-38, 52, 0.095), (78, 38, 0.085), (-78, 38, 0.085),
                              (140, 45, 0.09), (-140, 45, 0.09), (180, 62, 0.09), (110, 20, 0.07), (-110, 20, 0.07),
                              (0, 88, 0.11)):
            base = _on_head(yaw, pitch, 0.19)
            d = direction(yaw, pitch + 12)
            from mathx import qdelta_to
            add_piece(col, geom.cone(0.045, h + 0.03, seg=7), mat_trs(base, qdelta_to((0, 1, 0), d), (1, 1, 1)))
    elif hair == "C":  # long
        add_piece(col, hair_shell(1.075, 46, 118, radii=radii))
        if variant == "back":
            add_piece(col, geom.sphere(12, 7), xf(add(HEAD_C, (0, -0.06, -0.08)), None, (0.2, 0.19, 0.14)))
        else:
            add_piece(col, geom.sphere(12, 8), xf(add(HEAD_C, (0, -0.14, -0.085)), (-8, 0, 0), (0.215, 0.27, 0.12)))
            for side in (-1, 1):
                add_piece(col, geom.sphere(8, 6), xf(add(HEAD_C, (side * 0.185, -0.1, 0.03)), (0, 0, side * -6), (0.05, 0.19, 0.075)))
    elif hair == "D":  # bun
        add_piece(col, hair_shell(1.055, 48, 110, radii=radii))
        bc = add(HEAD_C, (0, 0.165, -0.115))
        add_piece(col, geom.sphere(10, 7), xf(bc, None, 0.088))
        add_piece("hair_band", geom.torus(0.062, 0.014, seg=12, sides=5), xf(add(HEAD_C, (0, 0.13, -0.095)), (-40, 0, 0)))
    elif hair == "E":  # ponytail
        add_piece(col, hair_shell(1.055, 48, 112, radii=radii))
        tie = add(HEAD_C, (0.15, 0.05, -0.14))  # a side ponytail, seen from the front too
        add_piece("hair_band", geom.sphere(8, 5), xf(tie, None, 0.034))
        if variant == "back":
            pts = [add(tie, (0.02, 0, -0.01)), add(tie, (0.1, -0.03, 0.03)), add(tie, (0.16, -0.07, 0.12))]
        else:
            pts = [add(tie, (0.02, 0, -0.01)), add(tie, (0.075, -0.11, -0.02)), add(tie, (0.075, -0.25, 0.0))]
        for (a, bpt), r0, r1 in ((pts[0:2], 0.052, 0.045), (pts[1:3], 0.045, 0.028)):
            m, L = between(a, bpt)
            add_piece(col, geom.capsule(L, r0, seg=8, cap_rings=2, radius_end=r1), m)
    elif hair == "F":  # curly
        add_piece(col, hair_shell(1.035, 50, 110, radii=radii))
        for yaw, pitch in ((0, 56), (-26, 48), (26, 48), (-56, 40), (56, 40), (-90, 28), (90, 28), (-128, 34), (128, 34),
                           (180, 36), (0, 84), (-90, 64), (90, 64), (180, 68)):
            add_piece(col, geom.sphere(6, 3), xf(_on_head(yaw, pitch, 0.198), None, (0.06, 0.055, 0.06)))
    elif hair == "G" and variant == "face":  # the cap comes off to lie down: short hair under it
        add_piece("hair_capless", hair_shell(1.045, 50, 106, radii=radii))
        add_piece("hair_capless", geom.sphere(8, 5), xf(add(HEAD_C, (-0.03, 0.17, 0.11)), (25, 0, 10), (0.09, 0.04, 0.07)))
    elif hair == "G":  # cap
        add_piece(col, hair_shell(1.075, 52, 100, radii=radii))
        add_piece(col, geom.sphere(14, 4), xf(add(HEAD_C, (0, 0.125, 0.205)), (-12, 0, 0), (0.15, 0.014, 0.12)))
        add_piece("cap_white", geom.sphere(6, 4), xf(add(HEAD_C, (0, 0.212, 0)), None, 0.022))
        d = direction(0, 38)
        from mathx import qdelta_to
        add_piece("cap_white", geom.sphere(10, 5), mat_trs(_on_head(0, 38, 0.212), qdelta_to((0, 0, 1), d), (0.05, 0.045, 0.01)))
    else:
        raise ValueError(hair)
    return P


# --- pin points ----------------------------------------------------------------------------------
# Where the needles go on the face: forehead, between and beside the brows, around the eyes and
# the nose, cheeks, mouth corners, chin and jaw; all inside the close-up of the face cameras.
FACE_PINS = [(0, 31), (-22, 25), (-8, 24), (8, 24), (22, 25), (-34, 18), (34, 18),
             (-40, 12), (0, 13), (40, 12), (-11, 4), (11, 4), (-41, 3), (41, 3), (0, 1),
             (-36, -9), (36, -9), (-12, -15), (12, -15), (-26, -17), (26, -17),
             (-41, -23), (41, -23), (-20, -27), (20, -27), (-33, -34), (-13, -35), (13, -35), (33, -34),
             (-40, -41), (0, -45), (-18, -44), (18, -44), (40, -41)]


_FACE_PINS = {}


def face_pins(sex):
    """[(position, rotation)] in model space, on the face, +y out of the skin, +z towards the crown.

    Each point is where its ray from the head's centre leaves the head's own triangles, with the
    normal of the triangle it meets: the smooth ellipsoids the head is made from bulge past their
    flat facets, and a needle placed on them would stand in the air."""
    if sex not in _FACE_PINS:
        tris = placed_triangles(head_pieces(sex, eyes_closed=True))
        S = head_surface(sex)
        out = []
        for yaw, pitch in FACE_PINS:
            d = direction(yaw, pitch)
            hit = ray_mesh_outermost(HEAD_C, d, tris)
            p, n = hit if hit else S.at(yaw, pitch)
            out.append((add(p, mul(n, 0.0005)), pin_rotation(n, (0, 1, 0))))
        _FACE_PINS[sex] = out
    return _FACE_PINS[sex]


def back_pins(sex):
    """{bone: [(position, rotation)]} over the back: two rows of six on each spine bone, along both
    sides of the spine (the bladder line) and over the shoulder blades."""
    b = BUILD[sex]
    rows = {"Man": {"TP Spine": (0.525, 0.575), "TP Spine1": (0.625, 0.675), "TP Spine2": (0.725, 0.78)},
            "Women": {"TP Spine": (0.53, 0.58), "TP Spine1": (0.625, 0.672), "TP Spine2": (0.752, 0.80)}}[sex]
    cols = {"Man": (0.032, 0.072, 0.112), "Women": (0.03, 0.064, 0.098)}[sex]
    torso = placed_triangles([pc for pc in body_pieces(sex, sex + "_Back", lying=True) if pc.bone == "TP Spine"])
    out = {}
    for bone, ys in rows.items():
        lst = []
        for y in ys:
            rx, rz, cz = profile_at(b["torso"], y)
            for cx in cols:
                for side in (-1, 1):
                    x = side * cx
                    a = math.asin(min(0.95, abs(x) / rx))
                    z = cz - rz * math.cos(a)
                    # slope of the profile for a better normal
                    y2 = y + 0.01
                    rx2, rz2, _ = profile_at(b["torso"], y2)
                    dz = (-(rz2 * math.cos(a)) + rz * math.cos(a)) / 0.01
                    n = normalize((x / (rx * rx), -dz * 0.02, (z - cz) / (rz * rz)))
                    n = normalize((n[0], n[1], n[2]))
                    p = (x, y, z)
                    # onto the torso's own facets, seen from its axis
                    axis = (0.0, y, cz)
                    hit = ray_mesh_outermost(axis, normalize(sub(p, axis)), torso)
                    if hit:
                        p, n = hit
                    lst.append((add(p, mul(n, 0.0005)), pin_rotation(n, (0, 1, 0))))
        out[bone] = lst
    return out


# --- assembly ------------------------------------------------------------------------------------
def make_skeleton(model, sex, pose):
    """pose: {bone: Euler degrees} rest rotations; ROOT placement comes later."""
    P = pivots(sex)
    nodes = {}
    for name in BONE_ORDER:
        parent = PARENT.get(name)
        t = sub(P[name], P[parent]) if parent else (0, 0, 0)
        r = qeuler(*pose.get(name, (0, 0, 0)))
        nodes[name] = model.node(name, nodes.get(parent), t=t, r=r)
    return nodes


def place_pieces(nodes, sex, pieces, mesh_of):
    """Adds every piece to the mesh of bone mesh_of(piece.bone), in that bone's local space."""
    P = pivots(sex)
    inv_cache = {}
    for pc in pieces:
        target = mesh_of(pc.bone)
        to_bone = xf(mul(P[pc.bone], -1))
        m = mat_mul(to_bone, pc.m) if pc.m else to_bone
        if target != pc.bone:
            if target not in inv_cache:
                inv_cache[target] = mat_inverse_rigid(nodes[target].world())
            m = mat_mul(mat_mul(inv_cache[target], nodes[pc.bone].world()), m)
        nodes[target].add(pc.parts, pc.color, m)


def standing_model(sex, clothing, hair):
    name = "Customer_Idle_%s_%s_%s" % (sex, clothing, hair)
    model = Model(name)
    nodes = make_skeleton(model, sex, {})
    outfit = "%s_%s" % (sex, clothing)
    pieces = body_pieces(sex, outfit) + head_pieces(sex) + hair_pieces(sex, hair)
    place_pieces(nodes, sex, pieces, lambda bone: bone)
    standing_clips(model, nodes)
    return model


def lying_model(sex, clothing, hair, scene):
    """scene "Face": lying on the back, face up (hair merged into the head); scene "Back": face
    down with the seven hair children."""
    if scene == "Face":
        name = "Customer_Sleep_%s_%s_%s" % (sex, clothing, hair)
        outfit = "%s_%s" % (sex, clothing)
        pose = {"TP Neck": (22, 0, 0), "TP L Thigh": (7, 0, 0), "TP R Thigh": (7, 0, 0)}
        root_rot = qeuler(-90, 180, 0)
    else:
        name = "Customer_Sleep_Back_%s" % sex
        outfit = "%s_Back" % sex
        pose = {"TP L UpperArm": (-9, 0, 0), "TP R UpperArm": (-9, 0, 0), "TP Neck": (-4, 0, 0)}
        root_rot = qeuler(90, 0, 0)
    model = Model(name)
    nodes = make_skeleton(model, sex, pose)
    nodes["ROOT"].r = root_rot
    mesh_bone = {"TP Pelvis": "TP Pelvis", "TP L Thigh": "TP Pelvis", "TP R Thigh": "TP Pelvis",
                 "TP Spine": "TP Spine", "TP L UpperArm": "TP Spine", "TP R UpperArm": "TP Spine",
                 "TP Head": "TP Head"}
    P = pivots(sex)
    # pin points first (their world centroid places the body)
    pin_nodes = []
    if scene == "Face":
        cont = model.node("Pin point", nodes["TP Head"])
        for i, (p, q) in enumerate(face_pins(sex)):
            pin_nodes.append(model.node("Pin point %d" % (i + 1), cont, t=sub(p, P["TP Head"]), r=q))
    else:
        k = 1
        for bone, lst in back_pins(sex).items():
            cont = model.node("Pin point", nodes[bone])
            for p, q in lst:
                pin_nodes.append(model.node("Pin point %d" % k, cont, t=sub(p, P[bone]), r=q))
                k += 1
    target = layout.FACE_FOCUS if scene == "Face" else layout.BACK_FOCUS
    cen = [0.0, 0.0, 0.0]
    for n in pin_nodes:
        w = n.world()
        for i in range(3):
            cen[i] += w[3 + 4 * i] / len(pin_nodes)
    nodes["ROOT"].t = sub(target, tuple(cen))
    pieces = body_pieces(sex, outfit, lying=True) + head_pieces(sex, eyes_closed=(scene == "Face"))
    if scene == "Face":
        pieces += hair_pieces(sex, hair, variant="face")
    place_pieces(nodes, sex, pieces, lambda bone: mesh_bone[bone])
    if scene == "Back":
        head = nodes["TP Head"]
        for h in HAIRS:
            hn = model.node("Hair" + h, head)
            for pc in hair_pieces(sex, h, variant="back"):
                m = xf(mul(P["TP Head"], -1))
                hn.add(pc.parts, pc.color, mat_mul(m, pc.m) if pc.m else m)
    lying_clips(model, nodes, scene)
    return model


# --- clips ---------------------------------------------------------------------------------------
IDLE_POSE = {"TP Spine": (4, 0, 0), "TP Neck": (9, 0, -4)}


def standing_clips(model, n):
    T, S, Nk = n["TP"], n["TP Spine"], n["TP Neck"]
    LA, RA, LT, RT = n["TP L UpperArm"], n["TP R UpperArm"], n["TP L Thigh"], n["TP R Thigh"]

    # idle: waiting, unwell: slumped a little, a slow sway of the head
    L = 2.4
    model.animation("Idle", [
        pos_track(T, [(0, (0, 0, 0)), (L / 2, (0, -0.006, 0)), (L, (0, 0, 0))]),
        rot_track(S, [(0, (4, 0, 0)), (L / 2, (5, 0, 2)), (L, (4, 0, 0))]),
        rot_track(Nk, [(0, (9, 0, -4)), (L / 2, (11, 0, 4)), (L, (9, 0, -4))]),
        rot_track(LA, [(0, (0, 0, 0)), (L / 2, (0, 0, -2)), (L, (0, 0, 0))]),
        rot_track(RA, [(0, (0, 0, 0)), (L / 2, (0, 0, 2)), (L, (0, 0, 0))]),
        rot_track(LT, [(0, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(RT, [(0, (0, 0, 0)), (L, (0, 0, 0))]),
    ], loop=True, events=[(L, "AnimatorIdleEndEvent")])

    # walk: a springy toy walk, two steps in 0.64 s
    L = 0.64
    q = L / 4
    swing = [(0, 26), (q, 0), (2 * q, -26), (3 * q, 0), (L, 26)]
    model.animation("Walk", [
        rot_track(LT, [(t, (a, 0, 0)) for t, a in swing]),
        rot_track(RT, [(t, (-a, 0, 0)) for t, a in swing]),
        rot_track(LA, [(t, (-a * 0.8, 0, 0)) for t, a in swing]),
        rot_track(RA, [(t, (a * 0.8, 0, 0)) for t, a in swing]),
        pos_track(T, [(0, (0, 0, 0)), (q, (0, 0.03, 0)), (2 * q, (0, 0, 0)), (3 * q, (0, 0.03, 0)), (L, (0, 0, 0))]),
        rot_track(S, [(0, (3, -5, 0)), (2 * q, (3, 5, 0)), (L, (3, -5, 0))]),
        rot_track(Nk, [(0, (0, 4, 0)), (2 * q, (0, -4, 0)), (L, (0, 4, 0))]),
    ], loop=True)

    # sad: a slump and a heavy sideways tilt of the head, then settle into the idle pose. The
    # waiting-room camera looks down on the customer, so a deep forward droop would turn the face
    # away from it and show the crown (or a cap) just when the unhappy emoji asks to be read.
    L = 1.4
    model.animation("Sad", [
        pos_track(T, [(0, (0, 0, 0)), (0.35, (0, -0.03, 0)), (1.0, (0, -0.026, 0)), (L, (0, 0, 0))]),
        rot_track(S, [(0, (4, 0, 0)), (0.35, (9, 0, 0)), (1.0, (8, 0, 0)), (L, (4, 0, 0))]),
        rot_track(Nk, [(0, (9, 0, -4)), (0.35, (13, 0, -13)), (1.0, (12, 0, -11)), (L, (9, 0, -4))]),
        rot_track(LA, [(0, (0, 0, 0)), (0.35, (-10, 0, 5)), (1.0, (-9, 0, 4)), (L, (0, 0, 0))]),
        rot_track(RA, [(0, (0, 0, 0)), (0.35, (-10, 0, -5)), (1.0, (-9, 0, -4)), (L, (0, 0, 0))]),
        rot_track(LT, [(0, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(RT, [(0, (0, 0, 0)), (L, (0, 0, 0))]),
    ], events=[(L, "AnimatorSadEndEvent")])

    # happy: two bounces with both arms up
    L = 1.5
    hop = [(0, 0), (0.15, -0.03), (0.35, 0.15), (0.55, 0), (0.65, -0.03), (0.85, 0.15), (1.05, 0), (1.2, -0.015), (L, 0)]
    sq = {0: (1, 1, 1), 0.15: (1.06, 0.93, 1.06), 0.35: (0.96, 1.05, 0.96), 0.55: (1.05, 0.95, 1.05),
          0.65: (1.06, 0.93, 1.06), 0.85: (0.96, 1.05, 0.96), 1.05: (1.05, 0.95, 1.05), 1.2: (1, 1, 1), L: (1, 1, 1)}
    arm = [(0, 0), (0.3, 150), (0.5, 135), (0.7, 155), (0.9, 138), (1.1, 150), (1.35, 0), (L, 0)]
    model.animation("Happy", [
        pos_track(T, [(t, (0, y, 0)) for t, y in hop]),
        scale_track(T, sorted(sq.items())),
        rot_track(LA, [(t, (0, 0, -a)) for t, a in arm]),
        rot_track(RA, [(t, (0, 0, a)) for t, a in arm]),
        rot_track(S, [(0, (4, 0, 0)), (0.3, (-4, 0, 0)), (1.2, (-3, 0, 0)), (L, (0, 0, 0))]),
        rot_track(Nk, [(0, (9, 0, -4)), (0.3, (-10, 0, 0)), (1.2, (-8, 0, 0)), (L, (0, 0, 0))]),
        rot_track(LT, [(0, (0, 0, 0)), (0.35, (-12, 0, 0)), (0.55, (0, 0, 0)), (0.85, (-12, 0, 0)), (1.05, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(RT, [(0, (0, 0, 0)), (0.35, (-12, 0, 0)), (0.55, (0, 0, 0)), (0.85, (-12, 0, 0)), (1.05, (0, 0, 0)), (L, (0, 0, 0))]),
    ], events=[(L, "AnimatorHappyEndEvent")])

    # happy, second take: a spin hop with one fist up
    L = 1.6
    model.animation("HappyB", [
        pos_track(T, [(0, (0, 0, 0)), (0.25, (0, -0.04, 0)), (0.45, (0, 0.19, 0)), (0.65, (0, 0.22, 0)), (0.85, (0, 0, 0)),
                      (0.95, (0, -0.03, 0)), (1.15, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(T, [(0, (0, 0, 0)), (0.25, (0, 0, 0)), (0.45, (0, 120, 0)), (0.65, (0, 240, 0)), (0.85, (0, 360, 0)), (L, (0, 360, 0))]),
        rot_track(RA, [(0, (0, 0, 0)), (0.3, (0, 0, 155)), (1.2, (0, 0, 150)), (1.5, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(LA, [(0, (0, 0, 0)), (0.3, (0, 0, -35)), (1.2, (0, 0, -30)), (1.5, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(S, [(0, (4, 0, 0)), (0.3, (-3, 0, 0)), (1.3, (-2, 0, 0)), (L, (0, 0, 0))]),
        rot_track(Nk, [(0, (9, 0, -4)), (0.3, (-8, 0, 0)), (1.3, (-6, 0, 0)), (L, (0, 0, 0))]),
        rot_track(LT, [(0, (0, 0, 0)), (0.45, (-15, 0, 0)), (0.85, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(RT, [(0, (0, 0, 0)), (0.45, (-15, 0, 0)), (0.85, (0, 0, 0)), (L, (0, 0, 0))]),
    ], events=[(L, "AnimatorHappyEndEvent")])


def lying_clips(model, n, scene):
    S, H = n["TP Spine"], n["TP Head"]
    up = 1 if scene == "Face" else -1  # rotation sign that lifts the chest / the shoulders
    L = 3.0
    model.animation("Lie", [
        rot_track(S, [(0, (0, 0, 0)), (L / 2, (1.4 * up, 0, 0)), (L, (0, 0, 0))]),
        rot_track(H, [(0, (0, 0, 0)), (L / 2, (0, 0, 1.5)), (L, (0, 0, 0))]),
    ], loop=True)
    L = 0.5
    model.animation("Hit", [
        rot_track(S, [(0, (0, 0, 0)), (0.07, (4.5 * up, 0, 0)), (0.22, (-1.0 * up, 0, 0)), (L, (0, 0, 0))]),
        rot_track(H, [(0, (0, 0, 0)), (0.07, (-7 * up, 0, 0)), (0.22, (2.5 * up, 0, 0)), (L, (0, 0, 0))]),
    ])
    L = 0.6
    model.animation("HitB", [
        rot_track(S, [(0, (0, 0, 0)), (0.08, (3 * up, 0, 0)), (0.3, (0, 0, 0)), (L, (0, 0, 0))]),
        rot_track(H, [(0, (0, 0, 0)), (0.1, (0, 0, 9)), (0.22, (0, 0, -7)), (0.34, (0, 0, 4)), (0.46, (0, 0, -1.5)), (L, (0, 0, 0))]),
    ])
