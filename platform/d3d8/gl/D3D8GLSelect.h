#pragma once
// Puts the OpenGL back end behind the Direct3D 8 stand-in, for programs that do not otherwise touch
// SDL or OpenGL: windows created from now on are OpenGL-capable, and a window's focus changes reach
// the device (device loss) and keep Mesa's driver loaded.

void d3d8SelectGLBackend();
