#pragma once
// The picture of an item's icon record: "<IconsDirectory><record's file name>.tga" through the texture
// manager, or the stand-in "dummy.tga" when the record, the directory key or that picture fails. The
// list views and the item screens load their icons here.

#include "platform/d3d8/d3d8.h"

// A texture reference the caller gives back to the texture manager; null without a texture manager.
IDirect3DTexture8* loadIconTexture(int iconIndex, IDirect3DDevice8* device);
