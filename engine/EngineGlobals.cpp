/*
 * Defines the shared pointers and the screenshot path with their starting values.
 */
#include "engine/EngineGlobals.h"

CArchiveFile* g_pGameArchive = nullptr;
CArchiveFile* g_pCfxArchive = nullptr;
CArchiveFile* g_pSoundArchive = nullptr;
IDirect3DDevice8* g_pD3DDevice = nullptr;
char g_szScreenshotDir[256] = "\\";
