#pragma once
// Generated pictures of the terrain map's textures archive: tileable ground made of value noise (grass,
// rock, sand, glowing lava, sickly moss), a detail grain, a water background, the grey plasma image of the
// procedural water and the shops' board texture of wall panels, with their TGA and DXT1 DDS encodings.

#include <cstdint>
#include <vector>

struct EMFPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb; // rows top-down
};

enum class EMFGround { Grass, Rock, Sand, Lava, Moss };

// size x size, seamless when repeated.
EMFPicture emfGroundPicture(EMFGround ground, uint32_t size);
// A near-white grain (about 0.93 of full brightness) that the terrain's second stage modulates onto a
// ground texture, size x size and seamless: it roughens the ground without darkening it much.
EMFPicture emfDetailPicture(uint32_t size);
// Blue-green water with soft caustic bands, size x size and seamless.
EMFPicture emfWaterPicture(uint32_t size);
// Grey cloud noise, size x size: the per-pixel phases of the procedural water.
EMFPicture emfPlasmaPicture(uint32_t size);
// 128 x 128 wall panels with frames and rivets.
EMFPicture emfBoardPicture();
// 64 x 64 fence: opaque wooden slats and two rails, fully transparent between them.
EMFPicture emfFencePicture();
// 64 x 64 pane of pale blue glass (alpha 0x70) in an opaque frame.
EMFPicture emfGlassPicture();

// Uncompressed true-colour TGA (type 2), top-left origin; 24 bits drop the alpha, 32 keep it.
std::vector<uint8_t> emfEncodeTgaPicture(const EMFPicture& picture, int bits);
// A one-level DXT1 DDS of the picture (sides multiples of 4).
std::vector<uint8_t> emfEncodeDxt1Dds(const EMFPicture& picture);
