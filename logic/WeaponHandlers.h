#pragma once
// Drawing, sheathing and changing weapons: the steps that play the hands' animations one after another
// (each queues itself until its sequence ends) and show or put away the things in hand slots 10 and 11.

// Sets the handler entries of the weapon family.
void RegisterWeaponHandlers();
