#pragma once

// Once per frame, before the frame runs: applies the input fed since the last frame and hands
// the primary pointer to the UI's routing (what no widget takes goes to the world: the camera
// drag, the tap boost). Keeps the UI and the camera in step with the screen size.
void BeginInputFrame();
// After the frame: retires this frame's one-frame input states.
void EndInputFrame();
