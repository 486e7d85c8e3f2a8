"""Needle levels, the hand, the coin and the two emoji faces."""
import math

import geom
from geom import xf, between
from model import Model
from mathx import add, sub, mul, normalize, qdelta_to, mat_mul, mat_trs, qlook

# level: (name, main colour, dark colour, glow strength)
LEVELS = [("steel", "steel", "steel_dark", 0.0), ("bronze", "bronze", "bronze_dark", 0.0),
          ("silver", "silver", "steel_dark", 0.0), ("gold", "gold", "gold_dark", 0.0),
          ("jade", "jade", "jade_dark", 0.14), ("ruby", "ruby", "ruby_dark", 0.22),
          ("sapphire", "sapphire", "sapphire_dark", 0.32), ("amethyst", "amethyst", "amethyst_dark", 0.45),
          ("whitegold", "whitegold", "gold", 0.85)]
RAINBOW = ["rb_red", "rb_orange", "rb_yellow", "rb_green", "rb_blue", "rb_violet"]


# Needles are drawn larger than life, so that the lowest levels read at a glance on a back seen
# from the treatment cameras; the ladder grows more gently in length than in its heads.
NEEDLE_SCALE = 1.5


def needle_length(level):
    """Shaft and handle before NEEDLE_SCALE: 7 cm at level 1 to 11.8 cm at level 9 on screen."""
    return (0.07 + 0.006 * (level - 1)) / NEEDLE_SCALE


class _Scaled:
    """Forwards a node's add and add_glow with every part scaled about the needle tip."""

    def __init__(self, node, s):
        self.node, self.s = node, xf(s=s)

    def add(self, parts, color, m=None):
        return self.node.add(parts, color, mat_mul(self.s, m) if m else self.s)

    def add_glow(self, parts, color, strength, m=None):
        return self.node.add_glow(parts, color, strength, mat_mul(self.s, m) if m else self.s)


def build_needle(node, level):
    """Adds needle `level` (1..9) to `node`: tip at the origin, shaft along +y."""
    out = node
    node = _Scaled(node, NEEDLE_SCALE)
    _, main, dark, glow = LEVELS[level - 1]
    L = needle_length(level)
    r = 0.0021 + 0.0001 * level
    shaft = "steel" if level < 3 else ("silver" if level != 4 else "gold")
    hl = 0.015 + 0.0022 * level          # handle length
    hr = 0.0034 + 0.0002 * level         # handle radius
    h0 = L - hl
    node.add(geom.lathe([(0, 0), (r, 0.007)], seg=6, cap_top=False, cap_bottom=False), shaft)
    node.add(geom.cylinder(r, r, h0 - 0.007, seg=6, cap_top=False, cap_bottom=False), shaft, xf((0, 0.007, 0)))
    node.add(geom.cylinder(hr, hr, hl, seg=6), dark if level != 1 else "steel_dark", xf((0, h0, 0)))
    coils = (0, 1, 1, 2, 2, 2, 2, 2, 2)[level - 1]
    for i in range(coils):
        y = h0 + hl * (i + 0.5) / coils
        node.add(geom.torus(hr * 1.08, 0.0011 + 0.0001 * level, seg=6, sides=3), main, xf((0, y, 0)))

    def head(parts, color, m):
        if glow > 0:
            node.add_glow(parts, color, glow, m)
        else:
            node.add(parts, color, m)

    top = L
    # The first levels differ in the shape of the head, not in its tint alone, as seen down the
    # needle from a treatment camera: a ring, a double ring, a saucer with a bead.
    if level == 1:
        head(geom.cylinder(hr * 0.8, hr * 0.8, 0.0025, seg=6, cap_bottom=False), main, xf((0, top, 0)))
        head(geom.torus(0.0056, 0.0019, seg=12, sides=4), main, xf((0, top + 0.0035, 0)))
    elif level == 2:
        head(geom.cylinder(hr * 0.8, hr * 0.8, 0.0062, seg=6, cap_bottom=False), dark, xf((0, top, 0)))
        head(geom.torus(0.0062, 0.0016, seg=12, sides=4), main, xf((0, top + 0.0022, 0)))
        head(geom.torus(0.0042, 0.0016, seg=10, sides=4), main, xf((0, top + 0.0068, 0)))
    elif level == 3:
        head(geom.sphere(10, 5), main, xf((0, top + 0.003, 0), s=(0.0085, 0.0038, 0.0085)))
        head(geom.sphere(6, 4), main, xf((0, top + 0.0078, 0), s=0.0038))
    elif level == 4:
        head(geom.torus(0.0058, 0.0017, seg=8, sides=3), dark, xf((0, top, 0)))
        head(geom.sphere(9, 6), main, xf((0, top + 0.0075, 0), s=0.0086))
    elif level == 5:
        head(geom.cone(0.0058, 0.004, seg=8), "gold", xf((0, top + 0.0122, 0)))
        head(geom.sphere(9, 6), main, xf((0, top + 0.0072, 0), s=(0.0086, 0.0108, 0.0086)))
        head(geom.torus(0.0056, 0.0015, seg=8, sides=3), "gold", xf((0, top, 0)))
    elif level == 6:
        head(geom.torus(0.0062, 0.0018, seg=8, sides=3), "gold", xf((0, top + 0.0005, 0)))
        head(geom.bipyramid(0.0108, 0.0125, 0.008, sides=6), main, xf((0, top + 0.0085, 0)))
    elif level == 7:
        c = (0, top + 0.0095, 0)
        head(geom.bipyramid(0.0118, 0.0135, 0.0095, sides=8), main, xf(c))
        head(geom.torus(0.0145, 0.0014, seg=12, sides=3), "silver", xf(c, (0, 0, 0)))
        head(geom.torus(0.0145, 0.0014, seg=12, sides=3), "silver", xf(c, (70, 0, 0)))
    elif level == 8:
        c = (0, top + 0.006, 0)
        head(geom.bipyramid(0.0078, 0.02, 0.006, sides=6), main, xf(c))
        for k in range(4):
            d = (math.sin(math.radians(90 * k + 45)), 0.75, math.cos(math.radians(90 * k + 45)))
            head(geom.bipyramid(0.0058, 0.021, 0.004, sides=5), dark, mat_trs(add(c, (0, -0.001, 0)), qdelta_to((0, 1, 0), d), (1, 1, 1)))
        head(geom.torus(0.0062, 0.0016, seg=8, sides=3), "gold", xf((0, top, 0)))
    else:
        c = (0, top + 0.011, 0)
        head(geom.sphere(8, 5), main, xf(c, s=0.0088))
        for d in ((1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, 0, 1), (0, 0, -1), (0, -0.6, 0.8)):
            head(geom.cone(0.0036, 0.0085, seg=5, cap=False), main, mat_trs(add(c, mul(normalize(d), 0.0068)), qdelta_to((0, 1, 0), d), (1, 1, 1)))
        for i, col in enumerate(RAINBOW):
            node.add_glow(geom.torus(0.0175, 0.0017, seg=2, sides=3, arc=60, start=60 * i, caps=False), col, 0.55, xf(c))
    return out


def needle_model(level):
    m = Model("Needle_L%d" % level)
    build_needle(m.node("Mesh"), level)
    return m


# --- the hand ------------------------------------------------------------------------------------
def hand_model():
    """The player's hand pinching a needle: the needle tip is the origin and the needle runs along
    +y (the hand takes the pin point's rotation); the arm leaves upwards and towards +z."""
    m = Model("Hand")
    n = m.node("Hand")
    skin = "hand_skin"

    def seg(a, b, r0, r1=None, color=skin):
        mm, L = between(a, b)
        n.add(geom.capsule(L, r0, seg=8, cap_rings=2, radius_end=r1 if r1 else r0), color, mm)

    g = (0.0, 0.047, 0.0)
    # thumb from the inner side of the palm to the needle
    t0, t1, t2 = (0.034, 0.086, 0.046), (0.022, 0.062, 0.02), (0.0075, 0.049, 0.002)
    seg(t0, t1, 0.0125, 0.0105)
    seg(t1, t2, 0.0105, 0.0092)
    n.add(geom.sphere(6, 4), "nail", xf(add(t2, (0.003, 0.004, 0.004)), s=(0.005, 0.006, 0.003)))
    # index finger, meeting the thumb at the needle
    i0, i1, i2 = (-0.012, 0.108, 0.042), (-0.018, 0.08, 0.012), (-0.0075, 0.05, 0.0)
    seg(i0, i1, 0.0105, 0.0098)
    seg(i1, i2, 0.0098, 0.0088)
    n.add(geom.sphere(6, 4), "nail", xf(add(i2, (-0.003, 0.004, 0.005)), s=(0.005, 0.006, 0.003)))
    # the other three curled in
    for k, (x, r) in enumerate(((-0.032, 0.0098), (-0.048, 0.0092), (-0.061, 0.008))):
        base = (x + 0.004, 0.104 - k * 0.004, 0.05 + k * 0.007)
        mid = (x - 0.004, 0.078 - k * 0.002, 0.03 + k * 0.008)
        tip = (x + 0.002, 0.07, 0.05 + k * 0.006)
        seg(base, mid, r, r * 0.95)
        seg(mid, tip, r * 0.95, r * 0.88)
    # palm and back of the hand
    palm_c = (-0.022, 0.11, 0.064)
    palm_q = qlook((0.15, 0.78, 0.6), (-0.25, -0.55, 0.75))
    n.add(geom.sphere(12, 8), skin, mat_mul(mat_trs(palm_c, palm_q, (1, 1, 1)), xf(s=(0.043, 0.02, 0.04))))
    n.add(geom.sphere(8, 5), skin, mat_mul(mat_trs(palm_c, palm_q, (1, 1, 1)), xf((0.028, -0.004, 0.006), s=(0.02, 0.016, 0.026))))
    # wrist and sleeve
    w0 = (-0.016, 0.128, 0.098)
    d = normalize((0.04, 0.6, 0.8))
    w1 = add(w0, mul(d, 0.05))
    seg(w0, w1, 0.026, 0.027)
    cuff_m = mat_trs(w1, qdelta_to((0, 1, 0), d), (1, 1, 1))
    n.add(geom.cylinder(0.036, 0.038, 0.035, seg=12, cap_top=False), "cuff_mint", cuff_m)
    n.add(geom.cylinder(0.039, 0.043, 0.32, seg=12, cap_top=False), "coat_white", mat_mul(cuff_m, xf((0, 0.035, 0))))
    return m


# --- coin and emoji ----------------------------------------------------------------------------
def coin_model():
    """A gold coin facing -z / +z (flat in the xy plane), radius 0.1."""
    m = Model("Coin")
    n = m.node("Coin")
    face = xf(r=(90, 0, 0))
    n.add(geom.cylinder(0.1, 0.1, 0.022, seg=20), "coin_gold", mat_mul(face, xf((0, -0.011, 0))))
    n.add(geom.torus(0.093, 0.012, seg=20, sides=5), "coin_rim", face)
    n.add(geom.cylinder(0.055, 0.055, 0.03, seg=16), "coin_dark", mat_mul(face, xf((0, -0.015, 0))))
    for z in (-1, 1):  # a raised star on both faces
        n.add(geom.bipyramid(0.035, 0.006, 0.0005, sides=5), "coin_rim",
              mat_mul(xf((0, 0, z * 0.015), (-90 * z, 0, 0)), xf(s=(1, 1, 1))))
    return m


def emoji_model(kind):
    """kind "Angry" (the unhappy face) or "Happy" (the silly one); the face looks along +z."""
    m = Model("Emoji_" + kind)
    n = m.node("Face")
    R = 0.1
    if kind == "Angry":
        # Unwell rather than cross, as the HUD's sad face: a sickly pale tint, worried brows,
        # heavy-lidded eyes, a wobbly frown and a bead of sweat.
        n.add(geom.sphere(14, 9), "emoji_ill", xf(s=R))
        for side in (-1, 1):
            # half-closed eyes: the dark eye under a lid of face colour
            n.add(geom.sphere(6, 4), "emoji_dark", xf((side * 0.036, -0.002, 0.091), s=(0.014, 0.012, 0.008)))
            n.add(geom.capsule(0.03, 0.0065, seg=5, cap_rings=1), "emoji_dark",
                  xf((side * 0.036 - 0.015, 0.01, 0.094), (0, 0, 90 - side * 8)))
            # brows raised at the inner ends
            n.add(geom.capsule(0.03, 0.006, seg=5, cap_rings=1), "emoji_dark",
                  xf((side * 0.04 - 0.015, 0.05, 0.086), (0, 0, 90 - side * 22)))
        n.add(geom.torus(0.026, 0.007, seg=6, sides=4, arc=120, start=-60), "emoji_dark", xf((0, -0.066, 0.088), (-90, 0, 0)))
        # the sweat drop on the temple: a ball with a point above it
        n.add(geom.sphere(8, 5), "emoji_sweat", xf((0.074, 0.02, 0.07), s=(0.018, 0.022, 0.014)))
        n.add(geom.cone(0.0175, 0.035, seg=8), "emoji_sweat", xf((0.074, 0.02, 0.07), s=(1, 1, 0.8)))
    else:
        n.add(geom.sphere(14, 9), "emoji_yellow", xf(s=R))
        for side in (-1, 1):
            n.add(geom.torus(0.018, 0.0065, seg=5, sides=4, arc=150, start=-75), "emoji_dark", xf((side * 0.035, 0.015, 0.092), (-90, 0, 0)))
            n.add(geom.sphere(6, 3), "emoji_blush", xf((side * 0.062, -0.02, 0.075), s=(0.018, 0.011, 0.006)))
        n.add(geom.sphere(10, 5), "emoji_dark", xf((0, -0.03, 0.088), s=(0.042, 0.032, 0.014)))
        n.add(geom.sphere(8, 4), "tongue", xf((0.012, -0.05, 0.096), (0, 0, 10), s=(0.018, 0.016, 0.008)))
    return m
