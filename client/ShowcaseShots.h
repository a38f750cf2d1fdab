#pragma once
// The showcase's effect shots, while no player logic makes the presets: the showcase makes them (reading
// "logicinfo2.txt" itself while no game model has), and every 4 s fires the bolt shot along a stand-in
// projectile that crosses the view, as the game model's projectiles will; a move of the showcase's view
// starts the 4 s over.

// Once a frame, before the particle manager's update.
void stepShowcaseShots();
// Deletes the presets (their shots let their emitters go) and gives back what the showcase filled.
void releaseShowcaseShots();
