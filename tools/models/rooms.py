"""The two clinic rooms, authored in world coordinates.

Both share the floor plan (camera in the near corner, bed in the middle with its head end to +z,
the customers' path along +z at x = -0.62) and differ in everything a player sees: the back
clinic has mint walls, warm wood and a massage table with a face cradle; the face clinic has
soft peach walls, pale blue tiles, a bed with a pillow and a ring light.
"""
import math

import geom
import layout
import palette
import customers
from geom import xf, between
from model import Model
from mathx import add, sub, mul, cross, dot, normalize, mat_mul, mat_point, mat_trs, qdelta_to

X0, X1 = -4.0, 2.2   # front wall (behind the camera) .. back wall
Z0, Z1 = -2.8, 3.2   # right wall .. left wall (as seen from the camera)
HEIGHT = 2.7
WAINSCOT = 0.55


def quad_facing(p0, p1, p2, p3, normal):
    n = cross(sub(p1, p0), sub(p2, p0))
    if dot(n, normal) < 0:
        return geom.quad(p0, p3, p2, p1)
    return geom.quad(p0, p1, p2, p3)


def body_extents(scene):
    """World extents of the lying models the room's bed must carry."""
    sexes = customers.SEXES
    torso_low, head_low, head_c = 1e9, 1e9, None
    feet_low = 1e9
    for sex in sexes:
        cl = customers.CLOTHINGS if scene == "Face" else ("A",)
        for c in cl:
            m = customers.lying_model(sex, c, "A", scene)
            for name in ("TP Spine", "TP Pelvis", "TP Head"):
                n = m.find(name)
                w = n.world()
                ys = [mat_point(w, p)[1] for g in n.mb.groups.values() for p in g[0]]
                if name == "TP Head":
                    head_low = min(head_low, min(ys))
                    hc = mat_point(w, sub(customers.HEAD_C, (0, customers.PIVOT_Y["TP Head"], 0)))
                    head_c = hc
                elif name == "TP Spine":
                    torso_low = min(torso_low, min(ys))
                else:
                    feet_low = min(feet_low, min(ys))
    return {"torso_low": torso_low, "head_low": head_low, "head_c": head_c, "pelvis_low": feet_low}


def shell(n, scene):
    """Floor, four walls with a wainscot and skirting, and two doors."""
    if scene == "Back":
        floor_tex, tile = "Floor_Wood", 1.0
        wall_top, wall_bottom = palette.color("mint_pale"), palette.color("mint_wall")
        wains, rail = "wood", "wood_dark"
    else:
        floor_tex, tile = "Floor_Tiles", 0.8
        wall_top, wall_bottom = (1.0, 0.93, 0.88), palette.color("peach_wall")
        wains, rail = "tile_white", "blue_soft"
    n.add_textured(quad_facing((X0, 0, Z0), (X1, 0, Z0), (X1, 0, Z1), (X0, 0, Z1), (0, 1, 0)), floor_tex,
                   lambda p: (p[0] / tile, p[2] / tile))
    walls = [((X1, Z1), (X1, Z0), (-1, 0, 0)), ((X0, Z0), (X0, Z1), (1, 0, 0)),
             ((X0, Z1), (X1, Z1), (0, 0, -1)), ((X1, Z0), (X0, Z0), (0, 0, 1))]
    for (ax, az), (bx, bz), nrm in walls:
        n.add_textured(quad_facing((ax, WAINSCOT, az), (ax, HEIGHT, az), (bx, HEIGHT, bz), (bx, WAINSCOT, bz), nrm), "Wall_" + scene,
                       lambda p: (0.5, (HEIGHT - p[1]) / (HEIGHT - WAINSCOT)))
        inset = mul(nrm, 0.02)
        n.add(quad_facing(add((ax, 0, az), inset), add((ax, WAINSCOT, az), inset), add((bx, WAINSCOT, bz), inset),
                          add((bx, 0, bz), inset), nrm), wains)
        # chair rail and skirting board along the wall
        L = math.hypot(bx - ax, bz - az)
        c = ((ax + bx) / 2, 0, (az + bz) / 2)
        along_x = abs(bx - ax) > abs(bz - az)
        for y, hgt, dep, col in ((WAINSCOT, 0.045, 0.05, rail), (0.04, 0.08, 0.035, rail)):
            size = (L, hgt, dep) if along_x else (dep, hgt, L)
            n.add(geom.flat_box(*size), col, xf(add(add(c, (0, y, 0)), mul(nrm, dep / 2)), None, (1, 1, 1)))
    # doors in the side walls where the customers come and go
    for z, nrm in ((Z0, 1), (Z1, -1)):
        x = layout.STANDING_POINT[0][0]
        door = "wood_dark" if scene == "Back" else "white_furn"
        n.add(geom.flat_box(0.78, 1.62, 0.06), "wood" if scene == "Back" else "blue_soft", xf((x, 0.81, z + nrm * 0.02)))
        n.add(geom.flat_box(0.66, 1.54, 0.05), door, xf((x, 0.79, z + nrm * 0.04)))
        n.add(geom.sphere(6, 4), "gold_accent", xf((x + 0.24, 0.8, z + nrm * 0.075), s=0.025))


def plant(n, base, pot, leaf, leaf2, height=0.9, leaves=7, kind="round"):
    x, y, z = base
    n.add(geom.lathe([(0.0, 0.0), (0.13, 0.0), (0.17, 0.26), (0.185, 0.28), (0.0, 0.28)], seg=12), pot, xf(base))
    n.add(geom.cylinder(0.16, 0.16, 0.01, seg=12, cap_bottom=False), "wood_dark", xf((x, y + 0.265, z)))
    if kind == "round":  # a leafy bush of big rounded leaves
        for k in range(leaves):
            a = 2 * math.pi * k / leaves + 0.4
            tilt = 35 + 12 * (k % 3)
            d = (math.sin(a) * math.sin(math.radians(tilt)), math.cos(math.radians(tilt)), math.cos(a) * math.sin(math.radians(tilt)))
            stem0 = (x, y + 0.27, z)
            tip = add(stem0, mul(d, height * (0.45 + 0.12 * (k % 2))))
            m, L = between(stem0, tip)
            n.add(geom.capsule(L, 0.008, seg=4, cap_rings=1), "leaf_dark", m)
            q = qdelta_to((0, 1, 0), d)
            n.add(geom.sphere(7, 4), leaf if k % 2 else leaf2, mat_mul(mat_trs(tip, q, (1, 1, 1)), xf((0, 0.02, 0), None, (0.12, 0.2, 0.035))))
        n.add(geom.sphere(7, 4), leaf, xf((x, y + 0.27 + height * 0.62, z), None, (0.13, 0.18, 0.13)))
    else:  # snake plant: tall upright blades
        for k in range(leaves):
            a = 2 * math.pi * k / leaves
            r = 0.05 + 0.03 * (k % 2)
            bx, bz = x + math.sin(a) * r, z + math.cos(a) * r
            h = height * (0.7 + 0.3 * ((k * 37) % 10) / 10)
            n.add(geom.sphere(6, 5), leaf if k % 2 else leaf2,
                  xf((bx, y + 0.27 + h / 2, bz), (math.sin(a) * 8, math.degrees(a), 0), (0.045, h / 2, 0.014)))


def cabinet(n, x, z0, z1, h, body, door, knob, glass=None):
    """A cabinet standing against the back wall (x = X1), between z0 and z1."""
    d = 0.36
    zc, w = (z0 + z1) / 2, z1 - z0
    n.add(geom.rounded_box(d, h, w, 0.025), body, xf((x - d / 2, h / 2, zc)))
    n.add(geom.flat_box(d * 0.9, 0.06, w * 0.96), body, xf((x - d / 2, 0.03, zc)))
    if glass:
        n.add(geom.flat_box(0.02, h * 0.45, w * 0.82), glass, xf((x - d - 0.002, h * 0.72, zc)))
        for y in (h * 0.62, h * 0.84):
            n.add(geom.flat_box(d * 0.6, 0.015, w * 0.8), body, xf((x - d * 0.5, y - 0.01, zc)))
    for k, (y0, y1) in enumerate(((0.08, h * 0.46),)):
        for s in (-1, 1):
            n.add(geom.rounded_box(0.02, y1 - y0 - 0.02, w * 0.45, 0.008), door, xf((x - d - 0.005, (y0 + y1) / 2, zc + s * w * 0.245)))
            n.add(geom.sphere(6, 4), knob, xf((x - d - 0.02, (y0 + y1) / 2 + 0.08, zc + s * 0.04), s=0.018))


def jar(n, pos, col, r=0.05, h=0.12, lid="wood_dark"):
    n.add(geom.lathe([(0, 0), (r, 0), (r * 1.05, h * 0.8), (r * 0.7, h), (0, h)], seg=8), col, xf(pos))
    n.add(geom.cylinder(r * 0.75, r * 0.75, 0.02, seg=8), lid, xf(add(pos, (0, h, 0))))


def wall_chart(n, z0, z1, y0, y1, kind):
    """A poster on the back wall: a body (back clinic) or a face (face clinic) with points."""
    x = X1 - 0.012
    zc, yc, w, h = (z0 + z1) / 2, (y0 + y1) / 2, z1 - z0, y1 - y0
    n.add(geom.flat_box(0.012, h + 0.04, w + 0.04), "wood_dark" if kind == "body" else "rose_gold", xf((x + 0.004, yc, zc)))
    n.add(geom.flat_box(0.012, h, w), "paper", xf((x - 0.002, yc, zc)))
    fx = x - 0.01

    def flat(col, c, s, rot=0):
        big = s[0] > 0.03
        n.add(geom.sphere(10 if big else 6, 5 if big else 3), col, xf((fx, c[0], c[1]), (0, 0, rot), (0.004, s[0], s[1])))

    if kind == "body":
        flat("chart_body", (yc + h * 0.3, zc), (h * 0.09, h * 0.08))               # head
        flat("chart_body", (yc + h * 0.02, zc), (h * 0.2, h * 0.12))               # torso
        for s in (-1, 1):
            n.add(geom.capsule(h * 0.22, h * 0.035, seg=5, cap_rings=1), "chart_body",
                  xf((fx, yc + h * 0.15, zc + s * h * 0.13), (s * -18, 0, 0), (0.15, 1, 1)))
            n.add(geom.capsule(h * 0.26, h * 0.045, seg=5, cap_rings=1), "chart_body",
                  xf((fx, yc - h * 0.14, zc + s * h * 0.055), (s * -5, 0, 0), (0.15, 1, 1)))
        for s in (-1, 1):  # meridian lines with points
            n.add(geom.flat_box(0.004, h * 0.34, 0.006), "chart_line", xf((fx - 0.004, yc + h * 0.02, zc + s * h * 0.045)))
            for k in range(5):
                flat("chart_dot", (yc + h * (0.16 - 0.07 * k), zc + s * h * 0.045), (0.012, 0.012))
    else:
        flat("chart_body", (yc + h * 0.04, zc), (h * 0.3, h * 0.24))
        for s in (-1, 1):
            flat("eye", (yc + h * 0.08, zc + s * h * 0.09), (0.014, 0.022))
            for k, (dy, dz) in enumerate(((0.2, 0.06), (-0.02, 0.15), (-0.1, 0.05), (0.14, 0.16))):
                flat("chart_dot", (yc + h * dy, zc + s * h * dz), (0.012, 0.012))
        flat("lips", (yc - h * 0.12, zc), (0.012, 0.04))
        n.add(geom.flat_box(0.004, 0.006, w * 0.7), "chart_line", xf((fx - 0.004, yc - h * 0.38, zc)))


def window(n, z0, z1, y0, y1, frame, curtain):
    x = X1 - 0.01
    zc, yc, w, h = (z0 + z1) / 2, (y0 + y1) / 2, z1 - z0, y1 - y0
    n.add(geom.flat_box(0.02, h, w), "sky", xf((x, yc, zc)))
    for dz in (-w / 2, 0, w / 2):
        n.add(geom.flat_box(0.05, h + 0.05, 0.04), frame, xf((x - 0.02, yc, zc + dz)))
    for dy in (-h / 2, 0, h / 2):
        n.add(geom.flat_box(0.05, 0.04, w + 0.05), frame, xf((x - 0.02, yc + dy, zc)))
    n.add(geom.flat_box(0.12, 0.03, w + 0.2), frame, xf((x - 0.06, y0 - 0.03, zc)))
    for s in (-1, 1):
        n.add(geom.rounded_box(0.05, h + 0.2, 0.16, 0.025), curtain, xf((x - 0.07, yc - 0.02, zc + s * (w / 2 + 0.08))))


def clock(n, y, z, rim):
    x = X1 - 0.02
    face = xf((x, y, z), (0, 0, 90))
    n.add(geom.cylinder(0.11, 0.11, 0.03, seg=16), rim, mat_mul(face, xf((0, -0.02, 0))))
    n.add(geom.cylinder(0.095, 0.095, 0.012, seg=16, cap_bottom=False), "clock_face", mat_mul(face, xf((0, 0.0, 0))))
    n.add(geom.flat_box(0.008, 0.06, 0.01), "eye", xf((x - 0.016, y + 0.025, z)))
    n.add(geom.flat_box(0.008, 0.01, 0.045), "eye", xf((x - 0.016, y, z - 0.02)))


# --- beds -------------------------------------------------------------------------------------
def massage_table(n, ext):
    top = ext["torso_low"] + 0.004
    z0, z1 = layout.BED_Z[0], 0.66
    zc, L = (z0 + z1) / 2, z1 - z0
    n.add(geom.rounded_box(0.64, 0.1, L, 0.045), "mattress_mint", xf((0, top - 0.05, zc)))
    n.add(geom.rounded_box(0.66, 0.07, L + 0.04, 0.02), "wood", xf((0, top - 0.125, zc)))
    for x in (-0.27, 0.27):
        for z in (z0 + 0.08, z1 - 0.08):
            n.add(geom.cylinder(0.028, 0.022, top - 0.16, seg=8, cap_bottom=False), "wood_dark", xf((x, 0, z)))
    n.add(geom.rounded_box(0.56, 0.03, L - 0.16, 0.01), "wood", xf((0, 0.16, zc)))
    n.add(geom.rounded_box(0.34, 0.09, 0.26, 0.03), "towel_mint", xf((0, 0.22, zc - 0.25)))
    n.add(geom.rounded_box(0.34, 0.06, 0.26, 0.025), "towel_white", xf((0, 0.295, zc - 0.25)))
    # the face cradle: a padded ring the face rests in
    hc = ext["head_c"]
    ring_top = hc[1] - 0.17
    n.add(geom.torus(0.085, 0.032, seg=14, sides=5), "mattress_mint", xf((0, ring_top - 0.032, hc[2]), None, (1.05, 1, 1.15)))
    n.add(geom.rounded_box(0.09, 0.04, hc[2] - z1 + 0.02, 0.015), "wood", xf((0, ring_top - 0.09, (z1 + hc[2]) / 2)))
    n.add(geom.cylinder(0.02, 0.02, ring_top - 0.09 - (top - 0.125), seg=6, cap_top=False, cap_bottom=False), "wood_dark",
          xf((0, top - 0.125, z1 - 0.01)))
    return top


def face_bed(n, ext):
    top = ext["torso_low"] + 0.004
    z0, z1 = layout.BED_Z
    zc, L = (z0 + z1) / 2, z1 - z0
    n.add(geom.rounded_box(0.64, 0.11, L, 0.05), "white_furn", xf((0, top - 0.055, zc)))
    n.add(geom.rounded_box(0.66, 0.03, L * 0.62, 0.012), "blue_pale", xf((0, top - 0.01, z0 + L * 0.31 - 0.01)))
    n.add(geom.rounded_box(0.67, 0.07, L + 0.04, 0.03), "rose_gold", xf((0, top - 0.14, zc)))
    for x in (-0.27, 0.27):
        for z in (z0 + 0.1, z1 - 0.1):
            n.add(geom.cylinder(0.024, 0.018, top - 0.17, seg=8, cap_bottom=False), "rose_gold", xf((x, 0, z)))
    # pillow under the head
    hc = ext["head_c"]
    pil_top = ext["head_low"] + 0.02
    n.add(geom.rounded_box(0.46, pil_top - top + 0.03, 0.3, 0.045), "tile_white", xf((0, (pil_top + top - 0.03) / 2, hc[2] + 0.02)))
    # folded blanket at the foot end
    n.add(geom.rounded_box(0.6, 0.05, 0.26, 0.02), "pink_deep", xf((0, top + 0.02, z0 + 0.18)))
    n.add(geom.rounded_box(0.6, 0.025, 0.05, 0.01), "pink_soft", xf((0, top + 0.04, z0 + 0.3)))
    return top


# --- lamps ------------------------------------------------------------------------------------------
def arm_lamp(n, base, head, pole_col, shade_col, glow_col):
    bx, _, bz = base
    n.add(geom.cylinder(0.14, 0.13, 0.035, seg=14), pole_col, xf(base))
    mid = (bx, head[1] + 0.12, bz)
    m, L = between((bx, 0.03, bz), mid)
    n.add(geom.capsule(L, 0.018, seg=6, cap_rings=1), pole_col, m)
    m, L = between(mid, add(head, (0, 0.06, 0)))
    n.add(geom.capsule(L, 0.016, seg=6, cap_rings=1), pole_col, m)
    n.add(geom.lathe([(0.0, 0.0), (0.11, 0.0), (0.04, 0.11), (0.0, 0.12)], seg=14, cap_bottom=False), shade_col, xf(head))
    n.add_glow(geom.sphere(8, 5), glow_col, 0.9, xf(add(head, (0, 0.015, 0)), None, (0.06, 0.03, 0.06)))


def ring_light(n, base, head, pole_col, ring_col):
    bx, _, bz = base
    n.add(geom.cylinder(0.13, 0.12, 0.03, seg=14), pole_col, xf(base))
    mid = (bx, head[1] + 0.08, bz)
    m, L = between((bx, 0.03, bz), mid)
    n.add(geom.capsule(L, 0.016, seg=6, cap_rings=1), pole_col, m)
    m, L = between(mid, head)
    n.add(geom.capsule(L, 0.014, seg=6, cap_rings=1), pole_col, m)
    n.add(geom.torus(0.15, 0.022, seg=20, sides=5), pole_col, xf(head, (14, 35, 0)))
    n.add_glow(geom.torus(0.15, 0.016, seg=20, sides=4), ring_col, 0.8, xf(add(head, (0, -0.012, 0)), (14, 35, 0)))


def panel_lamp(n, base, head, pole_col, shell_col, glow_col):
    """A round light panel on a stand, tilted towards the bed."""
    bx, _, bz = base
    n.add(geom.cylinder(0.13, 0.12, 0.03, seg=14), pole_col, xf(base))
    mid = (bx, head[1] + 0.1, bz)
    m, L = between((bx, 0.03, bz), mid)
    n.add(geom.capsule(L, 0.016, seg=6, cap_rings=1), pole_col, m)
    m, L = between(mid, add(head, (0, 0.03, 0)))
    n.add(geom.capsule(L, 0.014, seg=6, cap_rings=1), pole_col, m)
    tilt = xf(head, (-18, 40, 0))
    n.add(geom.cylinder(0.13, 0.12, 0.04, seg=18), shell_col, mat_mul(tilt, xf((0, 0.0, 0))))
    n.add(geom.torus(0.125, 0.012, seg=18, sides=4), pole_col, mat_mul(tilt, xf((0, 0.02, 0))))
    n.add_glow(geom.cylinder(0.105, 0.105, 0.004, seg=18, cap_top=False), glow_col, 0.85, mat_mul(tilt, xf((0, -0.003, 0))))


def trolley(n, pos, metal, tray_col):
    x, y, z = pos
    for dx in (-0.12, 0.12):
        for dz in (-0.15, 0.15):
            n.add(geom.cylinder(0.012, 0.012, 0.62, seg=6, cap_bottom=False, cap_top=False), metal, xf((x + dx, 0.04, z + dz)))
            n.add(geom.sphere(5, 3), "metal_dark", xf((x + dx, 0.03, z + dz), s=0.03))
    for h in (0.25, 0.64):
        n.add(geom.rounded_box(0.3, 0.025, 0.38, 0.01), tray_col, xf((x, h, z)))
    return (x, 0.66, z)


# --- the rooms ------------------------------------------------------------------------------------
def room_back():
    m = Model("Room_Back")
    m.texture("Floor_Wood", palette.wood_planks())
    m.texture("Wall_Back", palette.wall_gradient(palette.color("mint_pale"), palette.color("mint_wall")))
    n = m.node("Room")
    shell(n, "Back")
    ext = body_extents("Back")
    rug = n
    rug.add(geom.rounded_box(1.5, 0.012, 2.3, 0.005), "rug_border", xf((0.05, 0.006, 0.3)))
    rug.add(geom.rounded_box(1.38, 0.014, 2.18, 0.005), "rug_sage", xf((0.05, 0.008, 0.3)))
    top = massage_table(n, ext)
    hc = ext["head_c"]
    arm_lamp(n, (0.62, 0, 1.45), (0.2, 1.55, 0.95), "wood_dark", "mint_deep", "lamp_glow")
    # back wall: window (right), chart (centre), cabinet with jars (left), clock
    window(n, -0.7, -0.05, 0.85, 1.6, "cream", "curtain_cream")
    wall_chart(n, 0.25, 0.95, 0.82, 1.6, "body")
    cabinet(n, X1, 1.3, 2.05, 1.25, "wood", "wood_light", "gold_accent", glass="glass")
    for k, (dz, col) in enumerate(((-0.22, "jar_amber"), (0.0, "jar_green"), (0.2, "jar_amber"))):
        jar(n, (X1 - 0.2, 0.79, 1.675 + dz), col, r=0.045, h=0.1)
        jar(n, (X1 - 0.2, 1.0, 1.675 + dz * 0.9), "jar_green" if col == "jar_amber" else "jar_amber", r=0.04, h=0.09)
    plant(n, (X1 - 0.2, 1.25, 1.6), "pot_terracotta", "leaf_green", "leaf_dark", height=0.35, leaves=4)
    # left of the chart and low enough to stay clear of the screen's top edge and the HUD's top bar
    # in the waiting-room view
    clock(n, 1.25, 1.12, "clock_rim")
    plant(n, (1.55, 0, -0.25), "pot_terracotta", "leaf_green", "leaf_dark", height=0.95, leaves=7)
    plant(n, (1.0, 0, 2.5), "pot_terracotta", "leaf_dark", "leaf_green", height=0.8, leaves=6)
    # side trolley with towels and a tray of needles beside the bed
    t = trolley(n, (0.68, 0, 0.05), "metal_light", "metal_light")
    n.add(geom.rounded_box(0.18, 0.05, 0.12, 0.02), "towel_mint", xf(add(t, (0, 0.02, -0.09))))
    n.add(geom.rounded_box(0.16, 0.012, 0.12, 0.004), "cream", xf(add(t, (0, 0.008, 0.09))))
    # a low stool by the bed
    n.add(geom.cylinder(0.15, 0.15, 0.06, seg=14), "mint_deep", xf((-0.05, 0.36, -1.0)))
    for a in range(3):
        ang = 2 * math.pi * a / 3
        mm, L = between((-0.05 + math.sin(ang) * 0.09, 0.37, -1.0 + math.cos(ang) * 0.09),
                        (-0.05 + math.sin(ang) * 0.14, 0.0, -1.0 + math.cos(ang) * 0.14))
        n.add(geom.capsule(L, 0.016, seg=5, cap_rings=1), "wood_dark", mm)
    return m, {"bed_top": top, "head": hc}


def room_face():
    m = Model("Room_Face")
    m.texture("Floor_Tiles", palette.tiles())
    m.texture("Wall_Face", palette.wall_gradient((1.0, 0.93, 0.88), palette.color("peach_wall")))
    n = m.node("Room")
    shell(n, "Face")
    ext = body_extents("Face")
    n.add(geom.cylinder(0.72, 0.72, 0.012, seg=24), "pink_deep", xf((0.0, 0.0, 0.3), None, (1.0, 1, 1.45)))
    n.add(geom.cylinder(0.66, 0.66, 0.016, seg=24), "pink_soft", xf((0.0, 0.0, 0.3), None, (1.0, 1, 1.45)))
    top = face_bed(n, ext)
    hc = ext["head_c"]
    panel_lamp(n, (0.6, 0, 1.35), (0.2, 1.5, 0.88), "rose_gold", "white_furn", "ring_light")
    # back wall: shelf with rolled towels (right), face chart (centre), vanity with mirror (left)
    sh = (X1 - 0.12, 1.25, -0.4)
    n.add(geom.rounded_box(0.24, 0.03, 0.8, 0.01), "white_furn", xf(sh))
    for k, col in enumerate(("pink_soft", "blue_pale", "tile_white", "pink_deep")):
        n.add(geom.cylinder(0.055, 0.055, 0.2, seg=10), col, xf((sh[0], sh[1] + 0.07, sh[2] - 0.28 + 0.18 * k), (0, 0, 90)))
    for k, col in enumerate(("bottle_pink", "bottle_blue", "bottle_white")):
        jar(n, (sh[0], sh[1] + 0.32 - 0.3 + 0.3, sh[2] - 0.25 + 0.25 * k), col, r=0.035, h=0.11, lid="rose_gold")
    wall_chart(n, 0.28, 0.92, 0.85, 1.55, "face")
    cabinet(n, X1, 1.35, 2.05, 0.85, "white_furn", "pink_soft", "rose_gold")
    x = X1 - 0.01
    n.add(geom.torus(0.2, 0.028, seg=20, sides=5), "rose_gold", xf((x - 0.02, 1.36, 1.9), (0, 0, 90), (1, 1.3, 1)))
    n.add(geom.cylinder(0.196, 0.196, 0.012, seg=20), "mirror", xf((x - 0.01, 1.36, 1.9), (0, 0, 90), (1.3, 1, 1)))
    for k, (dz, col) in enumerate(((-0.18, "bottle_pink"), (-0.05, "bottle_white"), (0.1, "bottle_blue"))):
        jar(n, (X1 - 0.18, 0.85, 1.7 + dz), col, r=0.035 + 0.006 * k, h=0.13 - 0.02 * k, lid="rose_gold")
    # flowers in a vase on the vanity
    vz = 1.95
    n.add(geom.lathe([(0, 0), (0.05, 0), (0.07, 0.09), (0.04, 0.16), (0.045, 0.18), (0, 0.18)], seg=10), "blue_soft", xf((X1 - 0.18, 0.85, vz)))
    for k in range(5):
        a = 2 * math.pi * k / 5
        tip = (X1 - 0.18 + math.sin(a) * 0.06, 1.16 + 0.04 * (k % 2), vz + math.cos(a) * 0.06)
        mm, L = between((X1 - 0.18, 1.0, vz), tip)
        n.add(geom.capsule(L, 0.006, seg=4, cap_rings=1), "leaf_snake", mm)
        n.add(geom.sphere(7, 4), "flower_pink" if k % 2 else "flower_yellow", xf(tip, None, 0.035))
    plant(n, (1.6, 0, -0.2), "pot_white", "leaf_snake", "leaf_yellow", height=0.75, leaves=7, kind="snake")
    plant(n, (1.0, 0, 2.5), "pot_white", "leaf_snake", "leaf_green", height=0.7, leaves=6)
    # a round side table with a bowl and a folded towel
    n.add(geom.cylinder(0.2, 0.2, 0.03, seg=16), "white_furn", xf((0.62, 0.6, 0.0)))
    n.add(geom.cylinder(0.025, 0.025, 0.6, seg=6, cap_top=False, cap_bottom=False), "rose_gold", xf((0.62, 0.0, 0.0)))
    n.add(geom.cylinder(0.13, 0.12, 0.02, seg=12), "rose_gold", xf((0.62, 0.0, 0.0)))
    n.add(geom.rounded_box(0.18, 0.04, 0.14, 0.015), "pink_soft", xf((0.6, 0.65, -0.05)))
    n.add(geom.lathe([(0, 0), (0.05, 0.0), (0.08, 0.05), (0, 0.05)], seg=10, cap_top=True), "bottle_blue", xf((0.66, 0.63, 0.09)))
    return m, {"bed_top": top, "head": hc}
