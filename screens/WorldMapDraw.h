#pragma once
// The map display's arithmetic on plain memory, shared by the compass, the world map and the tactic map:
// the compass strip's turning, the world map window's texture coordinates, where a map texture's part
// of the world image lies and where the player's marker sits in it, and the filling of a locked map
// texture (16-bit: the value's top four bits as alpha over black; 32-bit: the value as alpha).
//
// The world image is 2048 x 2048 bytes, row 0 at the north edge: a world point (x, z) lies at column
// x k and row 2048 - z k, k = 0.19980487 map pixels per world unit. Texels outside the image show
// noise from the game's 15-bit generator.

#include "platform/d3d8/d3d8.h"
#include "ui/FRect.h"

#include <cstdint>

constexpr float kWorldMapScale = 0.19980487f;
constexpr int kWorldImageSize = 2048;
constexpr int kWorldImageBytes = kWorldImageSize * kWorldImageSize;
// An image value the maps draw see-through: open ground, and what the image holds where no tile is.
constexpr uint8_t kOpenGround = 255;
// The world map texture (256 x 128) and the tactic map texture (256 x 256).
constexpr int kMapTextureWidth = 256;
constexpr int kWorldMapRows = 128;
constexpr int kTacticMapRows = 256;

// The compass's turning: the heading it shows, its turning speed and the speed it aims at.
struct CompassMotion {
    float heading = 0.0f;
    float speed = 0.0f;
    float targetSpeed = 0.0f;
};

// Turns the compass toward the heading h (radians) over `seconds`: the shortest way round, eased, its
// speed at most pi.
void turnCompass(CompassMotion& motion, float h, float seconds);
// The compass strip's left texture coordinate for the heading it shows (the strip spans 0.3809524).
float compassStripLeft(float heading);
constexpr float kCompassStripWidth = 0.3809524f;

// The world map window's texture coordinates at the map point (c, d) = (x k, z k) for the zoom: the
// smooth scroll within a texel and, below 1, the magnification.
FRect worldMapTexCoords(float c, float d, float zoom);

// Where a map texture's middle lies in the image (x, y in image pixels, held so that the texture stays
// inside the image) and the player's marker texel (column, row) in the texture.
struct MapPlace {
    float x = 0.0f;
    float y = 0.0f;
    int markerColumn = 0;
    int markerRow = 0;
};

// The place for the map point (c, d) at the zoom's scale `inverse` (1 / max(zoom, 1)); the texture
// spans twice halfWidth x twice halfHeight texels.
MapPlace placeMap(float c, float d, float inverse, float halfWidth, float halfHeight);

// A locked map texture.
struct MapTexels {
    uint8_t* bits = nullptr;
    int pitch = 0;
    // A8R8G8B8 or X8R8G8B8; else 16-bit.
    bool wide = false;
    void Set(int column, int row, uint32_t texel) const;
};

// The world map's 256 x 128 texels from the image at the place: each the mean of four image pixels
// (the texel's and its neighbours east, south and south-east), the marker drawn in markerColor (32-bit;
// 16-bit draws it black).
void fillWorldMap(const uint8_t* image, const MapPlace& place, float zoom, const MapTexels& texels,
                  D3DCOLOR markerColor);
// The tactic map's 256 x 256 texels, one image pixel each, and its marker.
void fillTacticMap(const uint8_t* image, const MapPlace& place, float zoom, const MapTexels& texels,
                   D3DCOLOR markerColor);
// The tactic map texel index (row x 256 + column) of a creature at (x, z).
int tacticMapIndex(float x, float z, const MapPlace& place, float inverse);
// A creature's triangle about the texel index: its edge clear, its inside black (16-bit; 32-bit: clear
// too); nothing for an index outside the texture, no texel outside it written.
void stampCreature(const MapTexels& texels, int index);
