#include "engine/EngineGlobals.h"

CArchiveFile* g_pGameArchive = nullptr;
IDirect3DDevice8* g_pD3DDevice = nullptr;
char g_szScreenshotDir[256] = "\\";
