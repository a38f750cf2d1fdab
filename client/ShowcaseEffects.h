#pragma once
// The showcase's effects: from the 8th second the compound effects of "cfx.dat"'s "showcase.bfx" start
// one after the other (5 s each, in the demo's order, each id logged) at the camera's subject, on a
// compound-effect manager of no creature. A move of the showcase's view stops them and starts the
// 8 seconds over.

// Once a frame, before the particle manager's update.
void stepShowcaseEffects();
// Hands the showcase's emitters back to the particle manager (shut-down).
void releaseShowcaseEffects();
