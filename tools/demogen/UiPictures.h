#pragma once
// The interface picture writer: pictures of the layouts described in a small text form (data/ui/
// *.uipictures), drawn into 32-bit pictures, and the collision pictures of the buttons.
//
//   # comment
//   picture button.tga 64x24 states=3     one state 64 x 24; three stacked: 64 x 72
//     gradient 5F8055 324129               before any "state": every state
//     border 141B12 1
//     state 1                              what follows: state 1 only
//     fill 324129
//     caption "OK" Arial 12 FFFFFF
//   collision panel_hit.tga parent=256x256 the parent window's texture size; the picture is half
//     disc 0000FF 40 40 16                 shapes in the parent texture's pixels
//
// Drawing (colours RRGGBB, or AARRGGBB with alpha): fill C; gradient TOP BOTTOM; border C WIDTH;
// bevel LIGHT DARK; round RADIUS (corners transparent); alpha AA (the whole picture's alpha scaled);
// caption "TEXT" FACE SIZE C (centred, Windows-1252 through the font layer); mark "TEXT" FACE SIZE C X Y
// TALL (the text's middle at X, Y, drawn TALL times as tall, for pictures stretched on screen); rect C
// LEFT TOP RIGHT BOTTOM; disc C CX CY R; ring C
// OUTER INNER (centred); pie C FROM TO (degrees counter-clockwise from the right, centred). For the
// picture tests every state gets its marker after its drawing: a 2 x 2 block of kUiStateMarkers[state]
// in its bottom-right corner, so that a test can tell which state is on screen; the played demo's
// pictures leave them out. Collision shapes: disc C CX CY R
// and rect C LEFT TOP RIGHT BOTTOM; outside them the picture is black.

#include "tools/demogen/DemoImages.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The markers of states 0 to 3 (RGB).
constexpr uint32_t kUiStateMarkers[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr int kUiMarkerSize = 2;

// Whether each state gets its marker: the tests' game archives draw them, the demo's leaves them out
// (a player would see a coloured dot in a corner of every button).
enum class UiStateMarkers { Omitted, Drawn };

struct UiPicture {
    std::string name;
    int stateWidth = 0;
    int stateHeight = 0;
    int states = 1;
    // 4 channels, the states stacked from the top.
    DemoImage image;
};

struct UiCollisionPicture {
    std::string name;
    // 3 channels, half the parent texture's size (rows top-down here; written bottom row first).
    DemoImage image;
    // Each shape's colour as a layout's collision colour: (B << 16) | (G << 8) | R.
    std::vector<uint32_t> values;
};

struct UiPictureSet {
    std::vector<UiPicture> pictures;
    std::vector<UiCollisionPicture> collisions;
};

// Reads and draws a description; false with "line N: reason".
bool drawUiPictures(const std::string& text, UiPictureSet* out, std::string* error, UiStateMarkers markers);
// The pixel rectangle of a state in its picture (left, top, right, bottom) as the layout source writes
// it ("0,24,64,48").
std::string uiStatePixels(const UiPicture& picture, int state);
// For the authors: every picture with its size and state rectangles, every collision picture with the
// layout colour of each shape.
std::string describeUiPictures(const UiPictureSet& set);
// An uncompressed 24-bit TGA stored bottom row first (the collision pictures' form).
std::vector<uint8_t> encodeBottomUpTga(const DemoImage& image);

// The descriptions of data/ui/*.uipictures, built into the library.
struct UiPictureSource {
    const char* name;
    const char* text;
};
const std::vector<UiPictureSource>& uiPictureSources();
// Every description drawn, as game archive entries "Textures\<name>" (32-bit pictures, collision
// pictures bottom row first); false with the description's name and the reason.
bool uiPictureEntries(std::vector<std::pair<std::string, std::vector<uint8_t>>>* entries, std::string* error,
                      UiStateMarkers markers);
