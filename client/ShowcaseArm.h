#pragma once
// The showcase's arm: the demo's arm skeleton swings once a second beside the camera's look target,
// its bones drawn as lines; a fire burns on its hand and its blade leaves a fading trail, both bone
// effects placed on the posed hand every frame. Loaded at its first step from the game archive.

// Once a frame, before the particle manager's update: pose the arm and place its effects.
void stepShowcaseArm();
// In the creature pass: the arm's bones.
void renderShowcaseArm();
// Shut-down, before the particle manager lets go of its emitters: the effects and the skeleton.
void releaseShowcaseArm();
