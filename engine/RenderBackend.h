#pragma once
// The one place that chooses what draws behind the Direct3D 8 stand-in; the program calls it once,
// before the Direct3D object is created.

void selectRenderBackend();
