"""The colours of the model set, and the textures.

Every model file carries the same small palette texture: each colour is a 4x4 swatch, and a
part takes its colour by pointing all its texture coordinates at the swatch centre. A whole
model therefore needs one material (one draw per mesh), apart from glowing parts. Walls and
floors have their own textures; their material colour is the texture's brightest colour, so a
renderer without textures still shows a plausible plain surface.
"""
import math

from pngio import write_png

# Flat, slightly desaturated pastels; the saturated accents are marked.
COLORS = [
    # skin, faces
    ("skin_man", "#F0C39E"), ("skin_woman", "#F8D5BC"), ("skin_shade", "#E7A988"),
    ("eye", "#3A2A2E"), ("eye_hi", "#FFFFFF"), ("brow_man", "#4A3328"), ("brow_woman", "#6E4A3A"),
    ("mouth", "#B4525A"), ("lips", "#E0607A"), ("blush", "#F5A3A8"), ("tongue", "#F07F8E"),
    ("lash", "#2E2226"), ("gold_accent", "#F3B93C"),
    # hair (one colour per style)
    ("hair_A", "#7B4B2E"), ("hair_B", "#34303A"), ("hair_C", "#EBC46A"), ("hair_D", "#A9452F"),
    ("hair_E", "#EE8FB0"), ("hair_F", "#BFC2D2"), ("hair_G", "#E2483D"), ("cap_white", "#FFF7EC"), ("hair_capless", "#5C3B2A"),
    ("hair_band", "#5FB7E8"),
    # clothes
    ("shirt_blue", "#9CC6E8"), ("collar_white", "#FBFBF7"), ("trousers_navy", "#3F4E74"),
    ("belt_brown", "#7A5236"), ("sneaker_red", "#E8473F"), ("sole_white", "#F4F1EA"),
    ("sweater_sage", "#9DC08B"), ("sweater_stripe", "#F6F1E3"), ("trousers_sand", "#B9A58A"),
    ("shoe_dark", "#4A3A36"), ("scarf_orange", "#F28C28"),
    ("blouse_lilac", "#C9B4E6"), ("skirt_plum", "#8E5A9A"), ("bow_magenta", "#E0459B"),
    ("shoe_teal", "#2FA8A0"), ("dress_coral", "#F49A8C"), ("belt_yellow", "#F6C945"),
    ("sandal_tan", "#C98F5E"), ("towel_white", "#F7F5EE"), ("towel_mint", "#7FCDB2"),
    ("bra_coral", "#EE7F74"), ("shorts_grey", "#8C93A8"),
    # needles
    ("steel", "#AEB8C4"), ("steel_dark", "#7E8896"), ("bronze", "#C8894A"), ("bronze_dark", "#9A6232"),
    ("silver", "#E4E9F0"), ("gold", "#F5C445"), ("gold_dark", "#D79A22"), ("jade", "#5FC99C"),
    ("jade_dark", "#2F9E72"), ("ruby", "#E23C58"), ("ruby_dark", "#A81F3B"), ("sapphire", "#3F76E4"),
    ("sapphire_dark", "#2249A8"), ("amethyst", "#A95CE4"), ("amethyst_dark", "#7430B0"),
    ("whitegold", "#FFF1C2"), ("rb_red", "#FF5A5A"), ("rb_orange", "#FFA24A"), ("rb_yellow", "#FFE45A"),
    ("rb_green", "#6EE08A"), ("rb_blue", "#5AB4FF"), ("rb_violet", "#B47CFF"),
    # hand
    ("hand_skin", "#F3C9A6"), ("coat_white", "#F6F8FA"), ("cuff_mint", "#5CC8A8"), ("nail", "#F9DCD0"),
    # coin, emoji
    ("coin_gold", "#F7C23A"), ("coin_rim", "#FFE48A"), ("coin_dark", "#D8962A"),
    ("emoji_yellow", "#FFD54A"), ("emoji_red", "#FF7152"), ("emoji_dark", "#4A2A20"),
    ("emoji_blush", "#FF8FA3"), ("emoji_vein", "#D8372C"),
    ("emoji_ill", "#D3E27E"), ("emoji_sweat", "#7CC3EE"),
    # room: back clinic (mint + warm wood)
    ("wood", "#C98E5C"), ("wood_dark", "#9C6640"), ("wood_light", "#E2B486"), ("mint_wall", "#BFE6D6"),
    ("mint_deep", "#6FC1A4"), ("mint_pale", "#E4F5EE"), ("cream", "#FFF6E6"), ("mattress_mint", "#A8DCC8"),
    ("pot_terracotta", "#D9825B"), ("leaf_green", "#6DBE76"), ("leaf_dark", "#3F9A5C"),
    ("paper", "#FFFDF5"), ("chart_line", "#E0574F"), ("chart_body", "#F2C7A6"), ("chart_dot", "#2F6FB8"),
    ("metal_light", "#DDE2E8"), ("metal_dark", "#8B95A3"), ("lamp_glow", "#FFF4C8"), ("glass", "#CDEBF5"),
    ("jar_amber", "#E8A85A"), ("jar_green", "#9ED4A8"), ("curtain_cream", "#FBEFD9"), ("rug_sage", "#B5D6B0"),
    ("rug_border", "#E8C78F"), ("clock_face", "#FFFFFF"), ("clock_rim", "#E26D5A"), ("sky", "#BFE4FA"),
    ("towel_stack", "#F4C9C0"),
    # room: face clinic (soft peach + pale blue tiles)
    ("peach_wall", "#F9D9C6"), ("peach_deep", "#EFAF94"), ("tile_white", "#FBFCFD"), ("white_furn", "#F7F7F4"),
    ("blue_pale", "#BFDDF2"), ("blue_soft", "#8FC0E6"), ("blue_deep", "#4C8ED6"), ("pink_soft", "#F7BFCB"),
    ("pink_deep", "#E87595"), ("mirror", "#DCEFFA"), ("pot_white", "#F2F0EC"), ("leaf_snake", "#5FA870"),
    ("leaf_yellow", "#C9D77A"), ("bottle_pink", "#F59AB8"), ("bottle_blue", "#8CC8F0"), ("bottle_white", "#FFFFFF"),
    ("ring_light", "#FFFBEE"), ("rose_gold", "#E3A98C"), ("flower_pink", "#FF8FB1"), ("flower_yellow", "#FFD45E"),
]

INDEX = {name: i for i, (name, _) in enumerate(COLORS)}
assert len(COLORS) <= 256, "palette holds 256 colours"
SW, GRID = 4, 16
SIZE = SW * GRID


def rgb(hexcode):
    h = hexcode.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def color(name):
    return rgb(dict(COLORS)[name])


def uv(name):
    i = INDEX[name]
    return ((i % GRID) * SW + SW / 2) / SIZE, ((i // GRID) * SW + SW / 2) / SIZE


def palette_png():
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            i = (y // SW) * GRID + (x // SW)
            c = rgb(COLORS[i][1]) if i < len(COLORS) else (1.0, 0.0, 1.0)
            row += bytes(int(round(v * 255)) for v in c)
        rows.append(row)
    return write_png(SIZE, SIZE, rows)


# --- procedural surface textures -------------------------------------------------------------
def _hash(*v):
    h = 2166136261
    for x in v:
        h = ((h ^ (x & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return h / 4294967295.0


def _encode(pixels, w, h):
    """Float RGB pixels -> (PNG bytes, factor) with texture = colour / factor."""
    factor = [max(p[i] for p in pixels) for i in range(3)]
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            p = pixels[y * w + x]
            row += bytes(min(255, int(round(p[i] / factor[i] * 255))) for i in range(3))
        rows.append(row)
    return write_png(w, h, rows), tuple(factor) + (1.0,)


def _mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def wood_planks(size=128, planks=5):
    """One unit square of floor: planks along u, staggered seams, soft grain."""
    base, dark, light = color("wood"), color("wood_dark"), color("wood_light")
    px = []
    ph = size // planks
    for y in range(size):
        k = y // ph
        tone = 0.35 + 0.5 * _hash(k, 7)
        seam_u = int(_hash(k, 3) * size)
        for x in range(size):
            c = _mix(base, light, tone * 0.55)
            grain = math.sin((x * 0.09 + _hash(k, 11) * 6.0) + math.sin(y * 0.7 + k) * 0.8)
            c = _mix(c, dark, 0.08 + 0.07 * grain)
            if y % ph == 0 or (x - seam_u) % size == 0:
                c = _mix(c, dark, 0.55)
            px.append(c)
    return _encode(px, size, size)


def tiles(size=128, count=4):
    """One 0.8 x 0.8 floor patch of pale blue tiles with white grout."""
    a, b, grout = color("blue_pale"), color("tile_white"), color("tile_white")
    px = []
    t = size // count
    for y in range(size):
        for x in range(size):
            i, j = x // t, y // t
            c = _mix(a, b, 0.12 + 0.22 * _hash(i, j, 5))
            if (i + j) % 2 == 0:
                c = _mix(c, color("blue_soft"), 0.12)
            # soft bevel towards the grout
            e = min(x % t, y % t, t - 1 - x % t, t - 1 - y % t)
            if e < 2:
                c = grout
            elif e < 4:
                c = _mix(c, b, 0.35)
            px.append(c)
    return _encode(px, size, size)


def wall_gradient(top, bottom, height=64, width=4):
    """Vertical gradient, lighter at the top (v = 0 is the top row)."""
    px = []
    for y in range(height):
        t = y / (height - 1)
        c = _mix(top, bottom, t * t * 0.8 + t * 0.2)
        px += [c] * width
    return _encode(px, width, height)
