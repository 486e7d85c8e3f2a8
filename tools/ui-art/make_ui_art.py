#!/usr/bin/env python3
"""Renders the "UI" sprite atlas from its vector sources.

    python3 tools/ui-art/make_ui_art.py              # writes assets/Atlas/UI/*.png and manifest.txt
    python3 tools/ui-art/make_ui_art.py --check      # renders to a temp folder, compares, exit 1 on a difference
    python3 tools/ui-art/make_ui_art.py --out DIR    # somewhere else, to look first

Every sprite is one SVG in svg/, except the nine needle-level icons, which are expanded from
needle.svg.in with the ladder below. rsvg-convert (Debian's librsvg2-bin) renders each at the
size its SVG declares. A contact sheet of every sprite on the game's backgrounds, with the tinted
buttons, goes to build/ui-art/sheet.png (or --sheet FILE); it is a preview, never committed.
"""
import argparse
import base64
import filecmp
import html
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
SVG_DIR = HERE / "svg"
NEEDLE_TEMPLATE = HERE / "needle.svg.in"
DEFAULT_OUT = REPO / "assets" / "Atlas" / "UI"
DEFAULT_SHEET = REPO / "build" / "ui-art" / "sheet.png"
MANIFEST = "manifest.txt"

# Sprites meant to be stretched: the corner size in pixels that a nine-slicing widget keeps
# (padding plus corner radius, so the round corners never stretch).
SLICE = {
    "Panel": 88,
    "PanelInset": 44,
    "ButtonFace": 48,
    "ButtonFaceFlat": 48,
    "ProgressFrame": 32,
    "ProgressFill": 32,
}
# Sprites drawn light and neutral so that the image colour set by the code is the colour seen.
TINT = {"ButtonFace", "ButtonFaceFlat", "ProgressFill", "Glow", "Sparkle"}

# The needle ladder: the shaft grows longer, the handle longer, the head larger and more ornate,
# the metal runs from steel to white-gold, and the top levels glow.
#   level, metal (light, mid, dark), shaft, handle, head reach (centre to outer edge), glow opacity
LADDER = [
    (1, ("#F2F5F8", "#B9C3CC", "#7D8894"), 34, 26, 8, 0.0),    # steel
    (2, ("#F6D2A8", "#CF8A4E", "#935330"), 37, 27, 10, 0.0),   # bronze
    (3, ("#FFFFFF", "#D3DAE2", "#8E9AA8"), 40, 28, 12, 0.0),   # silver
    (4, ("#FFF1A8", "#F5BE2E", "#B97D0E"), 43, 29, 15, 0.0),   # gold
    (5, ("#D8F5DF", "#5FC48A", "#2D8456"), 46, 30, 17, 0.0),   # jade
    (6, ("#FFC9CC", "#E5485A", "#9E1F33"), 49, 31, 18, 0.25),  # ruby
    (7, ("#CFE4FF", "#4A86E8", "#234FA8"), 52, 32, 19, 0.4),   # sapphire
    (8, ("#EBDDFF", "#9B6BE0", "#5F3A9E"), 55, 33, 20, 0.55),  # amethyst
    (9, ("#FFFDF2", "#F3DC9A", "#B9994A"), 58, 34, 22, 0.8),   # rainbow white-gold
]
NEEDLE_SIZE = 128
NEEDLE_ANGLE = 45  # head to the upper right

# Backgrounds of the contact sheet: the two clinics' walls, the HUD panel and the dimmed mask.
SHEET_BACKGROUNDS = [
    ("back clinic wall", "#CFEBDD"),
    ("face clinic wall", "#F8DCCB"),
    ("panel", "#FFF7E8"),
    ("window mask over the scene", "#4C4752"),
]
# The code's tints: purchase yes/no faces and shadows, the map's unlock yes colour.
TINTS = [
    ("yes", "#808AB9", "#6E78A6"),
    ("no", "#BCBCBC", "#9A9A9A"),
    ("map yes", "#4997E5", "#357DC5"),
]


def fail(message):
    print(f"make_ui_art: {message}", file=sys.stderr)
    sys.exit(1)


def rsvg():
    exe = shutil.which("rsvg-convert")
    if not exe:
        fail("rsvg-convert not found (Debian package librsvg2-bin)")
    return exe


def render(svg_path, png_path):
    result = subprocess.run([rsvg(), "--format=png", "-o", str(png_path), str(svg_path)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{svg_path.name}: {result.stderr.strip() or 'rsvg-convert failed'}")


def png_size(path):
    data = path.read_bytes()[:24]
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        fail(f"{path.name}: not a PNG")
    return struct.unpack(">II", data[16:24])


def fmt(x):
    return f"{x:.1f}".rstrip("0").rstrip(".")


def needle_svg(template, level, metal, shaft, handle, reach, glow):
    """One needle icon from the template: the parts laid out along the axis, centred."""
    light, mid, dark = metal
    # Along the needle's axis, head up (negative y) and tip down, before the rotation.
    head_y = 0.0
    handle_top = head_y + reach * 0.55
    handle_bottom = handle_top + handle
    tip = handle_bottom + shaft
    top = head_y - reach
    centre = (top + tip) / 2
    ridges = []
    count = 3 + level // 3
    for i in range(count):
        y = handle_top + handle * (i + 1) / (count + 1)
        ridges.append(f'<line x1="-5.5" y1="{fmt(y)}" x2="5.5" y2="{fmt(y - 2.5)}"/>')
    values = {
        "LEVEL": str(level),
        "LIGHT": light,
        "MID": mid,
        "DARK": dark,
        "SIZE": str(NEEDLE_SIZE),
        "PLACE": f"translate({NEEDLE_SIZE / 2} {NEEDLE_SIZE / 2}) rotate({NEEDLE_ANGLE}) translate(0 {fmt(-centre)})",
        "HEAD_Y": fmt(head_y),
        "HANDLE_TOP": fmt(handle_top),
        "HANDLE_H": fmt(handle),
        "SHAFT_TOP": fmt(handle_bottom - 1),
        "TIP_TOP": fmt(tip - 9),
        "TIP": fmt(tip),
        "RIDGES": "\n      ".join(ridges),
        "GLOW": fmt(glow),
        "GLOW_R": fmt(reach * 1.4),
    }
    text = template
    for key, value in values.items():
        text = text.replace("{{" + key + "}}", value)
    if "{{" in text:
        fail(f"needle.svg.in: unknown placeholder near {text[text.index('{{'):][:24]!r}")
    return text


def sources(work):
    """(name, svg path) for every sprite, needle icons expanded into `work`."""
    items = []
    for svg in sorted(SVG_DIR.glob("*.svg")):
        items.append((svg.stem, svg))
    template = NEEDLE_TEMPLATE.read_text()
    for level, metal, shaft, handle, reach, glow in LADDER:
        path = work / f"NeedleLv{level}.svg"
        path.write_text(needle_svg(template, level, metal, shaft, handle, reach, glow))
        items.append((f"NeedleLv{level}", path))
    names = [n for n, _ in items]
    if len(set(names)) != len(names):
        fail("two sources make the same sprite name")
    return sorted(items)


def build(out):
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        made = []
        for name, svg in sources(Path(tmp)):
            png = out / f"{name}.png"
            render(svg, png)
            w, h = png_size(png)
            made.append((name, w, h, SLICE.get(name, 0)))
    unknown = (set(SLICE) | TINT) - {m[0] for m in made}
    if unknown:
        fail(f"slice or tint given for missing sprites: {', '.join(sorted(unknown))}")
    lines = ["# UI atlas, made by tools/ui-art/make_ui_art.py: edit the SVG sources, not this file.",
             "# name width height slice tint",
             "#   slice: corner pixels a nine-slicing widget keeps (0: drawn at its own aspect)",
             "#   tint: 1 for a light neutral sprite meant to take the image colour set by the code"]
    lines += [f"{n} {w} {h} {s} {int(n in TINT)}" for n, w, h, s in made]
    (out / MANIFEST).write_text("\n".join(lines) + "\n")
    # A sprite whose source was removed goes too.
    keep = {f"{m[0]}.png" for m in made}
    for old in out.glob("*.png"):
        if old.name not in keep:
            old.unlink()
    return made


def data_uri(path):
    return "data:image/png;base64," + base64.b64encode(path.read_bytes()).decode("ascii")


def tint_filter(fid, colour, flat=False):
    r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
    if flat:  # every pixel the colour, alpha kept: a shadow
        m = f"0 0 0 0 {r:.3f} 0 0 0 0 {g:.3f} 0 0 0 0 {b:.3f} 0 0 0 1 0"
    else:  # multiply, as the UI's image colour does
        m = f"{r:.3f} 0 0 0 0 0 {g:.3f} 0 0 0 0 0 {b:.3f} 0 0 0 0 0 1 0"
    return (f'<filter id="{fid}" color-interpolation-filters="sRGB" x="-10%" y="-10%" width="120%" height="120%">'
            f'<feColorMatrix type="matrix" values="{m}"/></filter>')


def sheet(out, made, target):
    uris = {n: data_uri(out / f"{n}.png") for n, _, _, _ in made}
    size = {n: (w, h) for n, w, h, _ in made}
    width, gap = 2600, 22
    parts, defs = [], []
    for i, (_, face, shadow) in enumerate(TINTS):
        defs.append(tint_filter(f"face{i}", face))
        defs.append(tint_filter(f"sha{i}", shadow, flat=True))
    defs.append(tint_filter("green", "#6FD38F"))
    defs.append(tint_filter("warm", "#FFE08A"))
    defs.append(tint_filter("ink", "#45363B", flat=True))
    y = 0

    def image(name, x, yy, w=None, h=None, extra=""):
        sw, sh = size[name]
        return (f'<image x="{x}" y="{yy}" width="{w or sw}" height="{h or sh}" '
                f'href="{uris[name]}" preserveAspectRatio="none" {extra}/>')

    def label(text, x, yy, colour):
        return (f'<text x="{x}" y="{yy}" font-family="DejaVu Sans" font-size="13" fill="{colour}">'
                f'{html.escape(text)}</text>')

    def price_button(x, yy, w, h, tint, face="ButtonFace", text="1.23K"):
        # A purchase button as the HUD builds it: shadow, tinted face, coin and price.
        items = [image(face, x, yy + 8, w, h, f'filter="url(#sha{tint})"'),
                 image(face, x, yy, w, h, f'filter="url(#face{tint})"'),
                 image("Coin", x + 18, yy + h / 2 - 26, 52, 52)]
        items.append(f'<text x="{x + w / 2 + 24}" y="{yy + h / 2 + 13}" text-anchor="middle" '
                     f'font-family="DejaVu Sans" font-weight="bold" font-size="36" fill="#FFFFFF" '
                     f'stroke="#45363B" stroke-width="5" paint-order="stroke">{text}</text>')
        return items

    for title, bg in SHEET_BACKGROUNDS:
        ink = "#FFFFFF" if title.startswith("window") else "#45363B"
        rows, x, row_y, row_h = [], gap, 40, 0
        for name, w, h, _ in made:
            if x + w > width - gap:
                x, row_y, row_h = gap, row_y + row_h + 34, 0
            rows.append(image(name, x, y + row_y))
            rows.append(label(name, x, y + row_y + h + 16, ink))
            x += max(w, 90) + gap
            row_h = max(row_h, h)
        row_y += row_h + 40
        # Tinted faces: yes, no and the flat no, the map's yes, a progress bar, a glow.
        bx = gap
        for tint, face in ((0, "ButtonFace"), (1, "ButtonFace"), (1, "ButtonFaceFlat"), (2, "ButtonFace")):
            rows += price_button(bx, y + row_y, 260, 120, tint, face)
            bx += 260 + gap
        rows.append(image("ProgressFrame", bx, y + row_y + 28))
        clip = f"c{len(parts)}"
        fill = image("ProgressFill", bx, y + row_y + 28, extra=f'clip-path="url(#{clip})"')
        rows.append(f'<g filter="url(#green)"><clipPath id="{clip}"><rect x="{bx}" y="{y + row_y}" '
                    f'width="{size["ProgressFrame"][0] * 0.62}" height="200"/></clipPath>{fill}</g>')
        rows.append(image("Glow", bx + size["ProgressFrame"][0] + gap, y + row_y, 120, 120, 'filter="url(#warm)"'))
        row_y += 160
        # A card with a dimmed mask around it, the needle offer and the badges as they sit.
        band_h = row_y + 20
        parts.append(f'<rect x="0" y="{y}" width="{width}" height="{band_h}" fill="{bg}"/>')
        parts.append(f'<text x="{gap}" y="{y + 26}" font-family="DejaVu Sans" font-weight="bold" '
                     f'font-size="18" fill="{ink}">{html.escape(title)} {bg}</text>')
        parts += rows
        y += band_h
    # Small sizes, as on a 450 x 800 window (0.6 of the reference canvas).
    parts.append(f'<rect x="0" y="{y}" width="{width}" height="120" fill="#CFEBDD"/>')
    x = gap
    for name, w, h, _ in made:
        s = 0.6 * min(96, w) / w if w <= 128 else 0.6 * 0.5
        if x + w * s > width - gap:
            break
        parts.append(image(name, x, y + 20, w * s, h * s))
        x += w * s + 10
    y += 120
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{y}" viewBox="0 0 {width} {y}">'
           f'<defs>{"".join(defs)}</defs>{"".join(parts)}</svg>')
    target.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = Path(tmp) / "sheet.svg"
        src.write_text(svg)
        render(src, target)


def main():
    parser = argparse.ArgumentParser(description="Render the UI sprite atlas from tools/ui-art/svg.")
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT, help="output folder (default assets/Atlas/UI)")
    parser.add_argument("--sheet", type=Path, default=DEFAULT_SHEET, help="contact sheet PNG (preview only)")
    parser.add_argument("--no-sheet", action="store_true", help="skip the contact sheet")
    parser.add_argument("--check", action="store_true",
                        help="render to a temp folder and compare with --out; exit 1 on a difference")
    args = parser.parse_args()

    if args.check:
        with tempfile.TemporaryDirectory() as tmp:
            fresh = Path(tmp)
            made = build(fresh)
            names = [f"{m[0]}.png" for m in made] + [MANIFEST]
            have = sorted(p.name for p in args.out.glob("*.png")) + [MANIFEST]
            differ = [n for n in names if not (args.out / n).is_file()
                      or not filecmp.cmp(fresh / n, args.out / n, shallow=False)]
            extra = sorted(set(have) - set(names))
            if differ or extra:
                fail("out of date: " + ", ".join(differ + [f"{e} (no source)" for e in extra]))
        print(f"make_ui_art: {len(made)} sprites up to date in {args.out}")
        return
    made = build(args.out)
    print(f"make_ui_art: {len(made)} sprites in {args.out}")
    if not args.no_sheet:
        sheet(args.out, made, args.sheet)
        print(f"make_ui_art: contact sheet {args.sheet}")


if __name__ == "__main__":
    main()
