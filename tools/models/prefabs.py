"""Prefab JSON (scene-object assets) and animator controllers of the model set."""
import json
import os

import customers
import layout


def _num(v):
    v = round(float(v), 4)
    return 0 if v == 0 else (int(v) if v == int(v) else v)


def vec(v):
    return [_num(c) for c in v]


def write_json(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, indent=2) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def effect(**params):
    return dict({"type": "ParticleEffect"}, **params)


# --- effects -----------------------------------------------------------------------------------
FLY_MONEY_TEXT_HEIGHT = 52.0  # object units; see FlyMoney below
DIZZINESS = effect(playOnActive=False, loop=True, duration=1.0, burst=0, rate=7.0, lifetime=[0.9, 1.4],
                   speed=[0.04, 0.1], size=[0.025, 0.045], sizeOverLife=[1.0, 0.2], colorStart="#FFE14DFF",
                   colorEnd="#FF9EC400", gravity=0.05, shape="sphere", radius=0.16, blend="alpha", maxParticles=24)
# The unwell face sheds a few drops of sweat.
EMOJI_ANGRY = effect(playOnActive=False, loop=False, duration=1.2, burst=5, rate=0.0, lifetime=[0.5, 0.9],
                     speed=[0.05, 0.12], size=[0.018, 0.03], sizeOverLife=[1.0, 0.6], colorStart="#9AD4F5E0",
                     colorEnd="#9AD4F500", gravity=-0.35, shape="sphere", radius=0.08, blend="alpha", maxParticles=12)
EMOJI_SILLY = effect(playOnActive=False, loop=False, duration=1.0, burst=12, rate=0.0, lifetime=[0.5, 1.0],
                     speed=[0.3, 0.6], size=[0.02, 0.04], sizeOverLife=[1.0, 0.0], colorStart="#FF7AB8FF",
                     colorEnd="#FFE14D00", gravity=-0.4, shape="sphere", radius=0.08, blend="alpha", maxParticles=16)
UP_ICOM = effect(playOnActive=False, loop=False, duration=0.6, burst=14, rate=0.0, lifetime=[0.5, 0.9],
                 speed=[0.04, 0.12], size=[0.006, 0.012], sizeOverLife=[1.0, 0.0], colorStart="#7DFFB0FF",
                 colorEnd="#FFE14D00", gravity=0.25, shape="sphere", radius=0.015, blend="additive", maxParticles=20)
MERGE_SPARKS = effect(playOnActive=True, loop=False, duration=0.5, burst=36, rate=0.0, lifetime=[0.25, 0.5],
                      speed=[0.25, 0.6], size=[0.006, 0.014], sizeOverLife=[1.0, 0.0], colorStart="#FFF3B0FF",
                      colorEnd="#FF8A3D00", gravity=-0.5, shape="sphere", radius=0.01, blend="additive", maxParticles=48)
MERGE_FLASH = effect(playOnActive=True, loop=False, duration=0.3, burst=5, rate=0.0, lifetime=[0.15, 0.3],
                     speed=[0.0, 0.05], size=[0.05, 0.08], sizeOverLife=[0.5, 1.6], colorStart="#FFFFFFFF",
                     colorEnd="#FFE08A00", gravity=0.0, shape="point", blend="additive", maxParticles=8)
# One shell of even speed round the merge point: an expanding ring, facing the camera, that fades.
MERGE_RING = effect(playOnActive=True, loop=False, duration=0.4, burst=48, rate=0.0, lifetime=[0.4, 0.4],
                    speed=[0.35, 0.35], size=[0.008, 0.008], sizeOverLife=[1.0, 0.6], colorStart="#FFF6D0FF",
                    colorEnd="#FFC25A00", gravity=0.0, shape="ring", radius=0.02, blend="additive", maxParticles=48)


def needle_levels(prefix, active=False):
    return [{"name": "%s%d" % (prefix, k), "active": active,
             "components": [{"type": "Model", "file": "models/Needle_L%d" % k}]} for k in range(1, 10)]


def write_all(assets):
    out = []
    P = os.path.join(assets, "prefabs")
    A = os.path.join(assets, "anim")

    # rooms
    for scene in ("Back", "Face"):
        name = "Scene_" + scene
        anchors = []
        for anchor, (pos, rot) in (("StandingPoint", layout.STANDING_POINT), ("CreactPoint", layout.CREACT_POINT),
                                   ("EndPoint", layout.END_POINT)):
            anchors.append({"name": anchor, "position": vec(pos), "rotation": vec(rot)})
        out.append(write_json(os.path.join(P, "Scene", name + ".json"), {
            "name": name, "components": [{"type": "Model", "file": "models/Room_" + scene}], "children": anchors}))

    # standing customers: one template, 28 instances. The emoji floats just beside the crown
    # (head centre y 1.07, radius 0.2; the faces have radius 0.1), so it reads as this customer's.
    out.append(write_json(os.path.join(P, "CustomerIdle", "_Base.json"), {
        "name": "Idle_${look}",
        "components": [{"type": "Model", "file": "models/Customer_Idle_${look}"},
                       {"type": "Animator", "controller": "anim/StandingCustomer"},
                       {"type": "CustomerIdleAnimatorEventProxy"}],
        "children": [
            {"name": "Emoji", "position": [0.22, 1.36, 0.05], "children": [
                {"name": "EmojiAngry", "active": False,
                 "components": [{"type": "Model", "file": "models/Emoji_Angry"}, EMOJI_ANGRY]},
                {"name": "EmojiSilly", "active": False,
                 "components": [{"type": "Model", "file": "models/Emoji_Happy"}, EMOJI_SILLY]}]},
            {"name": "dizziness", "position": [0, 1.34, 0], "rotation": [-90, 0, 0],
             "components": [DIZZINESS, {"type": "HoleDizzineProxy"}]}]}))
    for sex in customers.SEXES:
        for cl in customers.CLOTHINGS:
            for hair in customers.HAIRS:
                look = "%s_%s_%s" % (sex, cl, hair)
                out.append(write_json(os.path.join(P, "CustomerIdle", "Idle_%s.json" % look),
                                      {"template": "prefabs/CustomerIdle/_Base", "with": {"look": look}}))

    # lying customers: one template, 28 face + 2 back instances
    out.append(write_json(os.path.join(P, "CustomerSleep", "_Base.json"), {
        "name": "${name}",
        "components": [{"type": "Model", "file": "models/${model}",
                        "attach": [{"nameContains": "Pin point ", "prefab": "prefabs/Parts/PinNeedle"},
                                   {"nameContains": "Pin point ", "prefab": "prefabs/Parts/UpIcomFx"}]},
                       {"type": "Animator", "controller": "anim/LyingCustomer"},
                       {"type": "CustomerDataProxy", "sceneType": "${sceneType}"}]}))
    for sex in customers.SEXES:
        for cl in customers.CLOTHINGS:
            for hair in customers.HAIRS:
                look = "%s_%s_%s" % (sex, cl, hair)
                out.append(write_json(os.path.join(P, "CustomerSleep", "Sleep_%s.json" % look), {
                    "template": "prefabs/CustomerSleep/_Base",
                    "with": {"name": "Sleep_" + look, "model": "Customer_Sleep_" + look, "sceneType": 1}}))
        out.append(write_json(os.path.join(P, "CustomerSleep", "Sleep_Back_%s.json" % sex), {
            "template": "prefabs/CustomerSleep/_Base",
            "with": {"name": "Sleep_Back_" + sex, "model": "Customer_Sleep_Back_" + sex, "sceneType": 0}}))

    # what every pin point carries
    out.append(write_json(os.path.join(P, "Parts", "PinNeedle.json"), {"name": "Needle", "children": needle_levels("Needle_L")}))
    out.append(write_json(os.path.join(P, "Parts", "UpIcomFx.json"), {"name": "UpIcomFx", "components": [UP_ICOM]}))

    # scene effects
    out.append(write_json(os.path.join(P, "SceneFx", "hand.json"), {
        "name": "hand", "components": [{"type": "Model", "file": "models/Hand"}],
        "children": [{"name": "Needle", "children": needle_levels("Needle_L")}]}))
    out.append(write_json(os.path.join(P, "SceneFx", "Needle.json"), {"name": "Needle", "children": needle_levels("Needle_")}))
    # The income text is shown at a scale of 0.00025 to 0.0005 (by the needle's level): at the
    # treatment camera's distance a middle-sized "+500" stands about 20 px tall on a 450 x 800 screen.
    out.append(write_json(os.path.join(P, "SceneFx", "FlyMoney.json"), {
        "name": "FlyMoney", "children": [{"name": "Text", "rotation": [0, 180, 0], "components": [
            {"type": "WorldText", "text": "+0", "height": FLY_MONEY_TEXT_HEIGHT, "color": "#FFFFFFFF",
             "outline": "#4A2B00FF"}]}]}))
    out.append(write_json(os.path.join(P, "SceneFx", "MergeFx.json"), {
        "name": "MergeFx", "components": [MERGE_SPARKS],
        "children": [{"name": "Flash", "components": [MERGE_FLASH]}, {"name": "Ring", "components": [MERGE_RING]}]}))
    # The flying coins (SceneFx/FxFly) are UI images under the HUD's top canvas layer: they are
    # written with the window layouts, not here.

    # the camera rig of the main scene, at the waiting-room pose
    out.append(write_json(os.path.join(P, "Main", "CameraRig.json"), {
        "name": "CameraRig", "position": vec(layout.RIG_IDLE_POSITION), "rotation": vec(layout.RIG_IDLE_ROTATION),
        "children": [
            {"name": "Main Camera", "components": [{"type": "Camera", "fieldOfView": layout.RIG_IDLE_FOV,
                                                    "nearClip": 0.05, "farClip": 60}]},
            {"name": "MaxPoint", "position": vec(layout.MAX_POINT)},
            {"name": "MinPoint", "position": vec(layout.MIN_POINT)}]}))

    # animator controllers
    out.append(write_json(os.path.join(A, "StandingCustomer.json"), {
        "parameters": [{"name": "IsMove", "type": "bool", "default": False},
                       {"name": "IsHappy", "type": "bool", "default": False},
                       {"name": "Random", "type": "int", "default": 0}],
        "entry": "Idle",
        "states": [{"name": "Idle", "clip": "Idle", "speed": 1.0}, {"name": "Walk", "clip": "Walk", "speed": 1.0},
                   {"name": "Sad", "clip": "Sad", "speed": 1.0}, {"name": "Happy", "clip": "Happy", "speed": 1.0},
                   {"name": "HappyB", "clip": "HappyB", "speed": 1.0}],
        "transitions": [
            {"from": "*", "to": "Walk", "conditions": [{"param": "IsMove", "mode": "true"}]},
            {"from": "*", "to": "Happy", "conditions": [{"param": "IsMove", "mode": "false"}, {"param": "IsHappy", "mode": "true"},
                                                       {"param": "Random", "mode": "equals", "value": 0}]},
            {"from": "*", "to": "HappyB", "conditions": [{"param": "IsMove", "mode": "false"}, {"param": "IsHappy", "mode": "true"},
                                                        {"param": "Random", "mode": "notEquals", "value": 0}]},
            {"from": "Walk", "to": "Sad", "conditions": [{"param": "IsMove", "mode": "false"}]},
            {"from": "Sad", "to": "Idle", "exitTime": 1.0}]}))
    out.append(write_json(os.path.join(A, "LyingCustomer.json"), {
        "parameters": [{"name": "Tite", "type": "trigger"}, {"name": "Random", "type": "int", "default": 0},
                       {"name": "SceneType", "type": "int", "default": 0}],
        "entry": "Lie",
        "states": [{"name": "Lie", "clip": "Lie", "speed": 1.0}, {"name": "Hit", "clip": "Hit", "speed": 1.0},
                   {"name": "HitB", "clip": "HitB", "speed": 1.0}],
        "transitions": [
            {"from": "Lie", "to": "Hit", "conditions": [{"param": "Tite", "mode": "trigger"}, {"param": "Random", "mode": "less", "value": 5}]},
            {"from": "Lie", "to": "HitB", "conditions": [{"param": "Tite", "mode": "trigger"}]},
            {"from": "Hit", "to": "HitB", "conditions": [{"param": "Tite", "mode": "trigger"}]},
            {"from": "HitB", "to": "Hit", "conditions": [{"param": "Tite", "mode": "trigger"}]},
            {"from": "Hit", "to": "Lie", "exitTime": 1.0},
            {"from": "HitB", "to": "Lie", "exitTime": 1.0}]}))
    return out
