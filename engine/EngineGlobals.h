#pragma once
// Globals of the start-up that the texture, image and screenshot code reads: the game archive, the
// rendering device and the screenshot directory. Start-up fills them; they stay null (and the
// directory a lone backslash) until then.

class CArchiveFile;
class IDirect3DDevice8;

extern CArchiveFile* g_pGameArchive;
extern IDirect3DDevice8* g_pD3DDevice;
// The "screenshots" sub-directory of the game directory, ending in a backslash.
extern char g_szScreenshotDir[256];
