#pragma once
// The spell handlers: the caster plays its casting animation, turns toward the target and starts one
// compound effect on itself and one on the target; the server applies what the spell does.

// Sets the handler entries of the spell family (each family at both of its registrations).
void RegisterSpellHandlers();
