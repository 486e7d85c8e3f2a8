#!/usr/bin/env python3
"""Makes the whole model set of Needle Clinic: every .glb in assets/models, the prefabs in
assets/prefabs and the animator controllers in assets/anim, then checks them.

  python3 tools/models/make_assets.py            # write into the checkout's assets/
  python3 tools/models/make_assets.py --out DIR  # write into DIR/{models,prefabs,anim}

Standard library only; the output is the same, byte for byte, on every run.
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the checkout free of caches
sys.path.insert(0, HERE)

import check  # noqa: E402
import customers  # noqa: E402
import prefabs  # noqa: E402
import props  # noqa: E402
import rooms  # noqa: E402


def models():
    """Every model of the set, as (factory, description) in a stable order."""
    yield lambda: rooms.room_back()[0]
    yield lambda: rooms.room_face()[0]
    for sex in customers.SEXES:
        for cl in customers.CLOTHINGS:
            for hair in customers.HAIRS:
                yield lambda s=sex, c=cl, h=hair: customers.standing_model(s, c, h)
                yield lambda s=sex, c=cl, h=hair: customers.lying_model(s, c, h, "Face")
        yield lambda s=sex: customers.lying_model(s, "A", "A", "Back")
    for level in range(1, 10):
        yield lambda l=level: props.needle_model(l)
    yield props.hand_model
    yield props.coin_model
    yield lambda: props.emoji_model("Angry")
    yield lambda: props.emoji_model("Happy")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.normpath(os.path.join(HERE, "..", "..", "assets")))
    ap.add_argument("--no-check", action="store_true")
    a = ap.parse_args()
    t0 = time.time()
    folder = os.path.join(a.out, "models")
    os.makedirs(folder, exist_ok=True)
    written = set()
    for make in models():
        m = make()
        path, size = m.write(folder)
        written.add(os.path.basename(path))
    for stale in sorted(set(f for f in os.listdir(folder) if f.endswith(".glb")) - written):
        os.remove(os.path.join(folder, stale))
    files = prefabs.write_all(a.out)
    print("wrote %d models and %d prefab/controller files in %.1f s" % (len(written), len(files), time.time() - t0))
    if not a.no_check:
        return check.run(a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
