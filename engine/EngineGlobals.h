#pragma once
// Globals that the start-up fills and the layers read: the archives, the rendering device and the
// screenshot directory. They stay null (and the directory a lone backslash) until then.

class CArchiveFile;
class IDirect3DDevice8;

extern CArchiveFile* g_pGameArchive;
// "cfx.dat" (empty when the file is missing) and "sounds.dat" (null with "/nosound").
extern CArchiveFile* g_pCfxArchive;
extern CArchiveFile* g_pSoundArchive;
extern IDirect3DDevice8* g_pD3DDevice;
// The "screenshots" sub-directory of the game directory, ending in a backslash.
extern char g_szScreenshotDir[256];
