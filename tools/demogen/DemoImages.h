#pragma once
// The generated pictures of the demo game directory: a tileable log-in background, the selection
// marker, the two splash pictures and the sky's pictures, all made from shapes and colours (no text),
// and a TGA encoder for the pictures that go into archives.

#include <cstdint>
#include <vector>

struct DemoImage {
    int width = 0;
    int height = 0;
    int channels = 3;            // 3: B, G, R; 4: B, G, R, A
    std::vector<uint8_t> pixels; // rows top-down, width x channels bytes each
};

// 256 x 256, seamless when repeated: every pattern has a whole number of periods across the picture.
DemoImage loginBackPicture();
// 64 x 64 with alpha: a soft ring on a transparent ground, the marker under a selected creature.
DemoImage selectionPicture();
// 64 x 64, the circle shadow: a soft white disc on black (the shadow pass darkens the ground by its
// brightness), black to its edges.
DemoImage shadowCirclePicture();
// 32 x 32, the stand-in icon of an item without a picture of its own: a grey tile with a dark rim and
// a dark cross.
DemoImage dummyIconPicture();
// The first splash picture: 400 x 200 colour bands and a diamond (width x 3 a multiple of 4).
DemoImage copyrightsPicture();
// The second splash picture: 512 x 256 rings over a dusk gradient.
DemoImage titlePicture();
// 8 x 64, the sky dome's tint of the clouds from the zenith (top row, white) to the horizon (grey).
DemoImage skyGradientPicture();
// 64 x 64 with alpha: the sun, a warm white disc with a soft halo on black.
DemoImage sunPicture();
// 64 x 64 with alpha: the moon, a pale disc with darker patches and a soft edge on black.
DemoImage moonPicture();

// The particle pictures, 64 x 64 on black: the effects add their colour, so black is clear (the
// pictures with alpha are black where they are transparent too). Flame: an orange glow, yellow at its
// heart. Flare: a white glow with four rays. Water: a pale blue puff. Glow: a plain white soft spot.
DemoImage flamePicture();
DemoImage flarePicture();
DemoImage waterPicture();
DemoImage glowPicture();
// With alpha: a raindrop (a thin vertical streak, 16 x 64), a snowflake (six arms, 32 x 32) and a
// splash (a thin ring, 32 x 32).
DemoImage dropPicture();
DemoImage flakePicture();
DemoImage splashPicture();

// The pictures of the mesh and ring effects, with alpha. Blood: a dark red drop (32 x 32). Shock: a soft
// pale blue ring (64 x 64). Star: the glow sphere's skin, white with faint bands across (64 x 64, opaque).
// Shard: grey-brown stone with darker grain for the debris (32 x 32, opaque).
DemoImage bloodPicture();
DemoImage shockPicture();
DemoImage starPicture();
DemoImage shardPicture();
// The pictures of the bands and rings. Band: the lightning's, a bright wavy core along a pale glow
// (64 x 32). Rope: twisted brown strands (64 x 16). White ring: a thin soft ring (64 x 64).
DemoImage bandPicture();
DemoImage ropePicture();
DemoImage whiteRingPicture();

// Uncompressed true-colour TGA (type 2), rows stored top-down; 24 or 32 bits by the image's channels.
std::vector<uint8_t> encodeTga(const DemoImage& image);
// A plain Windows BMP of 24 bits (rows stored bottom-up, each padded to 4 bytes); alpha is dropped.
std::vector<uint8_t> encodeBmp(const DemoImage& image);
