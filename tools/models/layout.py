"""World layout shared by the rooms, the lying models, the prefabs and the checks."""
# Where the five treatment poses of each scene type converge (least-squares closest point of the
# camera rays): the lying models put the centroid of their pin points here. The game keeps each
# pose's turn and moves the camera to frame the lying model's pin points between the HUD's bars;
# the positions below are its fallback and what the previews and checks use.
FACE_FOCUS = (0.0, 0.835, 0.628)
BACK_FOCUS = (0.0, 0.716, 0.424)

# Waiting-room pose of the camera rig, and its drag bounds (local to the rig).
RIG_IDLE_POSITION = (-3.0, 1.8, -0.48)
RIG_IDLE_ROTATION = (20.0, 75.0, 0.0)
RIG_IDLE_FOV = 40.0
MAX_POINT = (-0.15, 0.15, 0.0)
MIN_POINT = (0.15, -0.15, 0.0)

TREAT_POSES = {
    "Face": [((0, 1.8, 0.2), 65, 0), ((0, 1.8, 0.442), 79.43, 0), ((-0.29, 1.8, 0.24), 65, 37.888),
             ((0.176, 1.843, 0.391), 74.103, -32.587), ((-0.558, 1.676, 0.246), 50.365, 55.264)],
    "Back": [((0, 2.1, -0.22), 63.5, 0), ((-0.065, 2.213, 0.188), 82.041, 18.014), ((0.295, 2.1, -0.199), 63.5, -25.82),
             ((-0.18, 2.177, 0.211), 79.389, 36.589), ((0.485, 2.1, -0.112), 63.5, -40.652)],
}
HAND_HOMES = [(-0.8, 1.0, 0.25), (0.8, 1.0, 0.25)]

# Anchors of both rooms: a customer walks in along +z (its reset facing) from the entry to the
# waiting spot, turns to face the camera, and later walks on along +z to the exit.
STANDING_POINT = ((-0.62, 0.0, 0.14), (0.0, -112.0, 0.0))
CREACT_POINT = ((-0.62, 0.0, -2.25), (0.0, 0.0, 0.0))
END_POINT = ((-0.62, 0.0, 2.65), (0.0, 0.0, 0.0))

# The treatment bed: centred on x = 0, head end towards +z.
BED_X = (-0.31, 0.31)
BED_Z = (-0.62, 1.22)
