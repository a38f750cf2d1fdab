#pragma once
// The showcase's effects: from the 8th second the FX files under "FXPresets\showcase\" of the game
// archive play one after the other (5 s each) before the camera; debris is thrown, lightning struck and
// a bolt fired once a second, a rope sways and a trail swings round.

// Once a frame, before the particle manager's update.
void stepShowcaseEffects();
// Hands the showcase's emitters back to the particle manager (shut-down).
void releaseShowcaseEffects();
