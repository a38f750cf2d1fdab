#pragma once
// The readers of profiles, presets, slots, skills and races hand their error texts to this stub,
// which writes nothing.

inline void LogNothing(const char* /*format*/, ...) {}
