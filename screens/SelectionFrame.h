#pragma once
// The frame drawn around a marked icon: the picture "selicon.tga" over the whole window, as large as
// the picture plus a margin. The item screens give one to each of their lists.

class CinWnd;
class CUIModule;
class IDirect3DDevice8;

// The frame (the caller owns it), or null with one debug line naming it when the picture cannot be had.
CinWnd* makeSelectionFrame(const char* name, CUIModule* owner, IDirect3DDevice8* device, float margin);
