#!/usr/bin/env python3
"""Writes the seed models of fuzz/corpus/glb/ (small glTF binaries: a mesh with an animation and
its events, a textured quad) and the reproduction of a JSON chunk nested 15,000 levels deep in
fuzz/crashes/glb/. Run from the repository root: python3 fuzz/make_glb_seeds.py"""
import json
import struct
import zlib


def glb(doc, binary=b""):
    binary += b"\0" * (-len(binary) % 4)
    if binary:
        doc["buffers"] = [{"byteLength": len(binary)}]
    text = json.dumps(doc, separators=(",", ":")) if isinstance(doc, dict) else doc
    return frame(text.encode(), binary)


def frame(text, binary):
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text
    if binary:
        body += struct.pack("<II", len(binary), 0x004E4942) + binary
    return b"glTF" + struct.pack("<II", 2, 12 + len(body)) + body


def png(w, h):
    raw = b"".join(b"\0" + bytes([255, 0, 0, 255]) * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def quad_doc():
    positions = struct.pack("<12f", 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1)
    normals = struct.pack("<12f", *([0, 1, 0] * 4))
    uvs = struct.pack("<8f", 0, 0, 1, 0, 1, 1, 0, 1)
    indices = struct.pack("<6H", 0, 2, 1, 0, 3, 2) + b"\0\0"
    times = struct.pack("<2f", 0, 1)
    moves = struct.pack("<6f", 0, 0, 0, 0, 0.5, 0)
    binary, views, accessors = b"", [], []
    for data, comp, kind, count in [(positions, 5126, "VEC3", 4), (normals, 5126, "VEC3", 4), (uvs, 5126, "VEC2", 4),
                                    (indices, 5123, "SCALAR", 6), (times, 5126, "SCALAR", 2),
                                    (moves, 5126, "VEC3", 2)]:
        views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data)})
        accessors.append({"bufferView": len(views) - 1, "componentType": comp, "type": kind, "count": count})
        binary += data
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [1]}],
        "nodes": [{"name": "Body", "mesh": 0}, {"name": "ROOT", "children": [0], "translation": [0, 1, 0]}],
        "meshes": [{"name": "Quad", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                                                     "indices": 3, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.2, 1]}, "doubleSided": True}],
        "animations": [{"name": "Idle", "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
                        "samplers": [{"input": 4, "output": 5, "interpolation": "LINEAR"}],
                        "extras": {"loop": True, "events": [{"time": 0.5, "function": "AnimatorIdleEndEvent"}]}}],
        "bufferViews": views,
        "accessors": accessors,
    }
    return doc, binary


if __name__ == "__main__":
    doc, binary = quad_doc()
    with open("fuzz/corpus/glb/animated.glb", "wb") as out:
        out.write(glb(dict(doc), binary))
    image = png(2, 2)
    doc["bufferViews"].append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(image)})
    doc["images"] = [{"bufferView": len(doc["bufferViews"]) - 1, "mimeType": "image/png"}]
    doc["textures"] = [{"source": 0}]
    doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
    with open("fuzz/corpus/glb/textured.glb", "wb") as out:
        out.write(glb(doc, binary + image))
    deep = json.dumps({"asset": {"version": "2.0"}, "nodes": [{"name": "N", "extras": "DEEP"}]})
    deep = deep.replace('"DEEP"', "[" * 15000 + "]" * 15000)
    with open("fuzz/crashes/glb/json-nested-15000.glb", "wb") as out:
        out.write(frame(deep.encode(), b""))
