#!/usr/bin/env python3
"""Writes the seed fonts of fuzz/corpus/font/: tiny TrueType files of two glyphs and a compound of them, one with a
format 4 character map and short loca, one with a format 12 map and long loca, the first inside a
collection, and the first with kerning: a kern table, and a GPOS table of pair adjustments (by glyph
pairs and by classes). Run from the repository root: python3 fuzz/make_font_seeds.py"""
import struct


def glyph_square(x0, y0, x1, y1):
    flags = bytes([1, 1, 1, 1])  # on curve; coordinates as 16-bit deltas
    xs = struct.pack(">4h", x0, x1 - x0, 0, x0 - x1)
    ys = struct.pack(">4h", y0, 0, y1 - y0, 0)
    g = struct.pack(">5h", 1, x0, y0, x1, y1) + struct.pack(">HH", 3, 0) + flags + xs + ys
    return g + b"\0" * (-len(g) % 4)


def glyph_compound():
    # Glyph 1 moved by (10, 20), then glyph 2 at half size: a compound of two parts.
    first = struct.pack(">HHhh", 0x0001 | 0x0002 | 0x0020, 1, 10, 20)
    second = struct.pack(">HHbbh", 0x0002 | 0x0008, 2, 5, -5, 8192)
    g = struct.pack(">5h", -1, 0, 0, 500, 700) + first + second
    return g + b"\0" * (-len(g) % 4)


def cmap_format4():
    # 'A'..'C' -> glyphs 1..3, and the closing 0xFFFF segment.
    ends, starts, deltas = [ord("C"), 0xFFFF], [ord("A"), 0xFFFF], [(1 - ord("A")) & 0xFFFF, 1]
    seg = len(ends)
    body = struct.pack(">4H", seg * 2, 4, 1, 0)
    body += struct.pack(f">{seg}H", *ends) + b"\0\0" + struct.pack(f">{seg}H", *starts)
    body += struct.pack(f">{seg}H", *deltas) + struct.pack(f">{seg}H", 0, 0)
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def cmap_format12():
    sub = struct.pack(">HHIIII", 12, 0, 16 + 12, 0, 1, ord("A")) + struct.pack(">II", ord("C"), 1)
    return struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub


def kern():
    # Horizontal format 0: A-B and B-C (glyphs 1-2 and 2-3), sorted.
    pairs = struct.pack(">HHh", 1, 2, -40) + struct.pack(">HHh", 2, 3, -25)
    sub = struct.pack(">HHHHHHH", 0, 14 + len(pairs), 1, 2, 12, 1, 0) + pairs
    return struct.pack(">HH", 0, 1) + sub


def gpos():
    # Lookup 0: pairs by glyph (format 1, coverage by list); lookup 1: pairs by class (format 2,
    # coverage by range, class definitions of both formats).
    cov1 = struct.pack(">HHHH", 1, 2, 1, 2)
    pair_sets = [struct.pack(">HHhHh", 2, 2, -30, 3, -10), struct.pack(">HHh", 1, 3, -20)]
    head1 = 10 + 2 * len(pair_sets)
    sets, offs = b"", []
    for p in pair_sets:
        offs.append(head1 + len(sets))
        sets += p
    pos1 = struct.pack(">HHHHH", 1, head1 + len(sets), 4, 0, len(pair_sets)) + struct.pack(">2H", *offs) + sets + cov1
    cov2 = struct.pack(">HHHHH", 2, 1, 1, 3, 0)
    class1 = struct.pack(">HHH3H", 1, 1, 3, 1, 1, 0)
    class2 = struct.pack(">HHHHH", 2, 1, 2, 3, 1)
    matrix = struct.pack(">4h", 0, -15, 0, 5)
    at = 16 + len(matrix)
    pos2 = struct.pack(">8H", 2, at, 4, 0, at + len(cov2), at + len(cov2) + len(class1), 2, 2) + matrix
    pos2 += cov2 + class1 + class2
    lookups = [struct.pack(">HHHH", 2, 0, 1, 8) + pos1, struct.pack(">HHHH", 2, 0, 1, 8) + pos2]
    lookup_list = struct.pack(">H", len(lookups))
    at = 2 + 2 * len(lookups)
    for lk in lookups:
        lookup_list += struct.pack(">H", at)
        at += len(lk)
    lookup_list += b"".join(lookups)
    # No scripts or features: the rasteriser reads the lookup list alone.
    return struct.pack(">HHHHH", 1, 0, 0, 0, 10) + lookup_list


def font(cmap, long_loca, extra=None):
    glyphs = [b"", glyph_square(50, 0, 450, 700), glyph_square(100, 100, 500, 600), glyph_compound()]
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    loca = struct.pack(f">{len(offsets)}I", *offsets) if long_loca else struct.pack(
        f">{len(offsets)}H", *[o // 2 for o in offsets])
    head = struct.pack(">IIIIHH16s4hHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000, b"", 0, 0, 500, 700, 0, 8, 2,
                       1 if long_loca else 0, 0)
    hhea = struct.pack(">I3hH3h3h4hhH", 0x10000, 800, -200, 0, 600, 0, 0, 500, 1, 0, 0, 0, 0, 0, 0, 0, 2)
    hmtx = struct.pack(">HhHh", 600, 0, 550, 50) + struct.pack(">hh", 100, 0)
    maxp = struct.pack(">IH", 0x5000, len(glyphs))
    tables = {b"cmap": cmap, b"glyf": b"".join(glyphs), b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": loca, b"maxp": maxp, **(extra or {})}
    count = len(tables)
    out = struct.pack(">IHHHH", 0x10000, count, 0, 0, 0)
    at = 12 + 16 * count
    directory, data = b"", b""
    for tag in sorted(tables):
        t = tables[tag]
        directory += tag + struct.pack(">III", 0, at + len(data), len(t))
        data += t + b"\0" * (-len(t) % 4)
    return out + directory + data


def collection(f):
    # One font after a 16-byte collection header: its offsets move by 16.
    count = struct.unpack(">H", f[4:6])[0]
    moved = bytearray(f)
    for i in range(count):
        at = 12 + 16 * i + 8
        moved[at:at + 4] = struct.pack(">I", struct.unpack(">I", f[at:at + 4])[0] + 16)
    return b"ttcf" + struct.pack(">III", 0x10000, 1, 16) + bytes(moved)


if __name__ == "__main__":
    small = font(cmap_format4(), False)
    for name, data in [("format4.ttf", small), ("format12_longloca.ttf", font(cmap_format12(), True)),
                       ("collection.ttc", collection(small)),
                       ("kern.ttf", font(cmap_format4(), False, {b"kern": kern()})),
                       ("gpos.ttf", font(cmap_format4(), False, {b"GPOS": gpos(), b"kern": kern()}))]:
        with open("fuzz/corpus/font/" + name, "wb") as out:
            out.write(data)
