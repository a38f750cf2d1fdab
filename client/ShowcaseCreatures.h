#pragma once
// The showcase's creatures, drawn by the creature passes until the player logic draws its own: the
// first race walks a circle around the camera's subject with a sword in its hand, through idle, walk,
// run, attack and death with 0.3 s blends, its footsteps, swing and cry played through a sound owner;
// the walker carries copies of its project's bone effects (a flame on its head, a trail behind its sword);
// the second race stands beside the subject, blinking white and fading in and out. Both cast their
// shadows. Each has its compound effects from the list of its mesh in "cfx.dat": the walker rises a
// level as it comes to rest, the stander drinks as the walker attacks. Loaded on their first frame from
// the races' creature projects of the game archive. A move of the showcase's view starts the walker's
// script, its circle and the stander's fade over and stops their running effects.

class CfxManager;

// The first creature pass: advance, pose and draw them.
void renderShowcaseCreatures(float frameSeconds);
// The second pass: the sword's double-sided tassel.
void renderShowcaseAttachments();
// Device loss: their buffers and state blocks, and again after the reset.
void releaseShowcaseCreatureBuffers();
void recreateShowcaseCreatureBuffers();
// Shut-down: deletes them (safe when they never loaded).
void deleteShowcaseCreatures();
// Stops every compound effect the manager runs.
void stopRunningEffects(CfxManager& effects);
