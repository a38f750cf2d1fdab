#pragma once
// D3DX's diagnostics: printf-style lines to the debugger output (standard error).

void d3dxLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
