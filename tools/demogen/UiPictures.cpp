/*
 * Turns text descriptions of interface pictures into pixels and then into game archive entries.
 * drawUiPictures hands the text to a UiPictureReader, which splits each line into words, lets
 * picture, collision and state lines choose the target, and passes other lines to the drawing
 * code, once for each state they apply to. Drawing goes through a UiCanvas, a window onto one
 * state's rows, so coordinates start at 0 in each state. Lines paint over one another in reading
 * order, so their order matters. The finished set is either listed as text or encoded as TGA
 * files.
 */
#include "tools/demogen/UiPictures.h"

#include "platform/gdi/GdiFont.h"
#include "platform/win/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <sstream>

namespace {

// ARGB.
using UiColor = uint32_t;

// The most pixels of one picture, all states together.
constexpr int kUiLargestPicture = 2048 * 2048;

// The pixels of one state (or a whole collision picture) in its picture.
struct UiCanvas {
    // Not owned: it points into the picture set being filled, so a canvas is made anew for each
    // drawing line and not kept while pictures are added.
    DemoImage* image;
    int x0;
    int y0;
    int width;
    int height;

    // The address of a pixel's first byte. Nothing is clipped here, so callers pass only
    // coordinates inside the canvas. In state 1 of a 64 x 24 picture, pixel (2, 3) lies in image
    // row 27 and starts at byte (27 * 64 + 2) * 4 = 6920.
    uint8_t* At(int x, int y) const {
        const int channels = image->channels;
        return image->pixels.data() + (static_cast<size_t>(y0 + y) * static_cast<size_t>(image->width) +
                                       static_cast<size_t>(x0 + x)) *
                                          static_cast<size_t>(channels);
    }
    // Replaces the pixel, alpha included, without mixing. Coordinates outside the canvas are
    // ignored, which lets shapes overhang an edge and keeps one state's drawing out of the next
    // state's rows.
    void Set(int x, int y, UiColor color) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        uint8_t* p = At(x, y);
        // Low byte first gives the order B, G, R, A; encodeBottomUpTga relies on it and copies the
        // bytes unswapped.
        p[0] = static_cast<uint8_t>(color);
        p[1] = static_cast<uint8_t>(color >> 8);
        p[2] = static_cast<uint8_t>(color >> 16);
        if (image->channels == 4) {
            p[3] = static_cast<uint8_t>(color >> 24);
        }
    }
    // Mixes the colour over the pixel by the coverage (0 to 255).
    void Blend(int x, int y, UiColor color, int coverage) const {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) {
            return;
        }
        uint8_t* p = At(x, y);
        for (int c = 0; c < 3; ++c) {
            const int source = static_cast<int>((color >> (8 * c)) & 0xFF);
            // A source of 255 at coverage 128 over a 50 gives (255 * 128 + 50 * 127) / 255 = 152.
            p[c] = static_cast<uint8_t>((source * coverage + p[c] * (255 - coverage)) / 255);
        }
        // Alpha can only rise: over a transparent pixel the text becomes as opaque as its
        // coverage, and an opaque pixel stays opaque. The alpha of the colour itself is not used.
        if (image->channels == 4) {
            p[3] = static_cast<uint8_t>(std::max<int>(p[3], coverage));
        }
    }
};

// Six digits get full alpha, so "5F8055" becomes 0xFF5F8055; eight digits carry their own alpha in
// front. On failure *color is left as it was.
bool parseUiColor(const std::string& text, UiColor* color) {
    if (text.size() != 6 && text.size() != 8) {
        return false;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') {
        return false;
    }
    *color = static_cast<UiColor>(value) | (text.size() == 6 ? 0xFF000000u : 0u);
    return true;
}

// Takes decimal numbers from -100000 to 100000. An empty text needs its own check, since strtol
// would stop at the terminator at once and the result would pass as 0. Numbers too long for a long
// come back as its limit.
bool parseUiInt(const std::string& text, int* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < -100000 || parsed > 100000) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// Mixes each channel by itself, alpha included; t runs from 0 (top) to 1 (bottom), and a value
// outside that could push a channel beyond its 8 bits into its neighbour. Halfway between 0x5F
// (95) and 0x32 (50) is 72.5, which rounds to 73.
UiColor mixUiColors(UiColor top, UiColor bottom, float t) {
    UiColor out = 0;
    for (int c = 0; c < 4; ++c) {
        const float a = static_cast<float>((top >> (8 * c)) & 0xFF);
        const float b = static_cast<float>((bottom >> (8 * c)) & 0xFF);
        out |= static_cast<UiColor>(std::lround(a + (b - a) * t)) << (8 * c);
    }
    return out;
}

// Splits a line into words; a double-quoted word may hold blanks. False for an open quote.
bool splitUiLine(const std::string& line, std::vector<std::string>* words) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // A # starts a comment only where a word could begin; within a word or between quotes it
        // is an ordinary character.
        if (line[i] == '#') {
            break;
        }
        std::string word;
        // The quotes are dropped, but an empty pair still adds an empty word, so the word counts
        // checked by the drawing commands hold.
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                return false;
            }
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                word += line[i++];
            }
        }
        words->push_back(word);
    }
    return true;
}

// Where and how a text is drawn: its middle at (x, y), `tall` times as tall as the font draws it.
struct UiTextPlace {
    float x;
    float y;
    int tall;
};

// Works in two passes: the advances of all characters give the size of a coverage buffer, then the
// glyphs are drawn into it side by side and mixed onto the canvas. If the font cannot be made or
// the text has no extent, nothing is drawn and no error is reported.
void drawUiText(const UiCanvas& canvas, const std::string& utf8, const std::string& face, int size,
                UiColor color, const UiTextPlace& place) {
    LOGFONTA logFont{};
    // A negative height asks for the character height, a positive one would mean the cell height
    // with its internal leading.
    logFont.lfHeight = -size;
    logFont.lfWeight = 400;
    // The structure starts zeroed and its last byte is not written, so a name cut to fit is still
    // terminated.
    std::strncpy(logFont.lfFaceName, face.c_str(), sizeof(logFont.lfFaceName) - 1);
    std::unique_ptr<HFONT__> font(HFONT__::create(logFont));
    if (!font) {
        return;
    }
    const std::string text = cp1252FromUtf8(utf8);
    int textWidth = 0;
    for (char c : text) {
        textWidth += font->glyphMetrics(static_cast<uint8_t>(c)).advance;
    }
    const int textHeight = static_cast<int>(font->textMetrics().tmHeight);
    if (textWidth <= 0 || textHeight <= 0) {
        return;
    }
    std::vector<uint8_t> coverage(static_cast<size_t>(textWidth) * static_cast<size_t>(textHeight), 0);
    int x = 0;
    for (char c : text) {
        const auto code = static_cast<uint8_t>(c);
        font->drawCoverage(code, x, 0, coverage.data(), textWidth, textHeight, textWidth);
        x += font->glyphMetrics(code).advance;
    }
    // Doubling the middle before rounding keeps the half pixel of an odd size: in a canvas 65 wide
    // the middle is 32.5, and a text 21 wide starts at (65 - 21) / 2 = 22. A text wider than the
    // canvas starts left of it and is clipped by Blend.
    const int left = (static_cast<int>(std::lround(2.0f * place.x)) - textWidth) / 2;
    const int top = (static_cast<int>(std::lround(2.0f * place.y)) - textHeight * place.tall) / 2;
    // Only the height is stretched: with `tall` 3 the rows 0 to 2 all read coverage row 0.
    for (int py = 0; py < textHeight * place.tall; ++py) {
        for (int px = 0; px < textWidth; ++px) {
            canvas.Blend(left + px, top + py, color,
                         coverage[static_cast<size_t>(py / place.tall) * static_cast<size_t>(textWidth) +
                                  static_cast<size_t>(px)]);
        }
    }
}

// Holds the state of reading one text. A line of words travels from Read through Line to a Start
// method or to Draw, and false comes back the same way, with the reason left in m_Error.
class UiPictureReader {
public:
    UiPictureReader(UiPictureSet* out, UiStateMarkers markers) : m_pOut(out), m_Markers(markers) {}
    bool Read(const std::string& text, std::string* error);

private:
    // Returns false so that callers can fail in one statement. A later call replaces the message,
    // which is how a command puts its usage text in place of the reason set by Ints.
    bool Fail(const std::string& why) {
        m_Error = "line " + std::to_string(m_iLine) + ": " + why;
        return false;
    }
    bool Line(const std::vector<std::string>& words);
    bool StartPicture(const std::vector<std::string>& words);
    bool StartCollision(const std::vector<std::string>& words);
    bool Draw(const std::vector<std::string>& words);
    bool DrawOn(const UiCanvas& canvas, const std::vector<std::string>& words);
    bool DrawShape(const UiCanvas& canvas, const std::vector<std::string>& words, bool collision);
    // Ends the picture being drawn, with its states' markers when they are drawn.
    void Finish();
    bool Ints(const std::vector<std::string>& words, size_t first, int* values, size_t count);
    UiCanvas StateCanvas(int state) const;

    // The picture or collision picture being drawn, or null.
    UiPicture* Picture() const {
        return m_iPicture < 0 ? nullptr : &m_pOut->pictures[static_cast<size_t>(m_iPicture)];
    }
    UiCollisionPicture* Collision() const {
        return m_iCollision < 0 ? nullptr : &m_pOut->collisions[static_cast<size_t>(m_iCollision)];
    }

    UiPictureSet* m_pOut;
    UiStateMarkers m_Markers;
    std::string m_Error;
    int m_iLine = 0;
    // Indices and not pointers, because adding to the vectors may move their elements. At most one
    // of the two is open, as both Start methods call Finish before they open their own.
    int m_iPicture = -1;
    int m_iCollision = -1;
    // The state the drawing applies to; -1 for every state.
    int m_iState = -1;
};

// Stops at the first bad line, leaving what was drawn before it in the set. Blank lines and pure
// comments give no words, yet they count, so the reported number matches the text.
bool UiPictureReader::Read(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++m_iLine;
        // getline removes only the LF, so the CR of a CR LF text would otherwise stick to the last
        // word and spoil its parsing.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> words;
        if (!splitUiLine(line, &words)) {
            *error = "line " + std::to_string(m_iLine) + ": a quote is not closed";
            return false;
        }
        if (!words.empty() && !Line(words)) {
            *error = m_Error;
            return false;
        }
    }
    // No further line closes the last picture, so its markers are drawn here.
    Finish();
    return true;
}

// Reads exactly `count` numbers that must fill the line from word `first` to its end; a missing or
// surplus word fails. Values read before a bad one have already been stored.
bool UiPictureReader::Ints(const std::vector<std::string>& words, size_t first, int* values, size_t count) {
    if (words.size() != first + count) {
        return Fail(words[0] + " takes " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i) {
        if (!parseUiInt(words[first + i], &values[i])) {
            return Fail("\"" + words[first + i] + "\" is no number");
        }
    }
    return true;
}

bool UiPictureReader::Line(const std::vector<std::string>& words) {
    if (words[0] == "picture") {
        return StartPicture(words);
    }
    if (words[0] == "collision") {
        return StartCollision(words);
    }
    // The choice lasts until the next state or picture line. Nothing leads back to all states, as
    // negative numbers are refused, so drawing shared by the states has to come before the first
    // state line.
    if (words[0] == "state") {
        int state = 0;
        if (!Picture() || words.size() != 2 || !parseUiInt(words[1], &state) || state < 0 ||
            state >= Picture()->states) {
            return Fail("state takes the number of a state of the picture");
        }
        m_iState = state;
        return true;
    }
    return Draw(words);
}

bool UiPictureReader::StartPicture(const std::vector<std::string>& words) {
    // The previous picture must be closed first: its markers go on top of its drawing, and
    // m_iPicture still points to it.
    Finish();
    int size[2] = {};
    int states = 1;
    // Without enough words x is npos, and the conditions below then stop before they reach
    // words[2].
    const size_t x = words.size() >= 3 ? words[2].find('x') : std::string::npos;
    if (words.size() < 3 || words.size() > 4 || x == std::string::npos ||
        !parseUiInt(words[2].substr(0, x), &size[0]) || !parseUiInt(words[2].substr(x + 1), &size[1]) ||
        size[0] <= 0 || size[1] <= 0 || size[0] > 2048 || size[1] > 2048) {
        return Fail("picture NAME WIDTHxHEIGHT [states=N]");
    }
    if (words.size() == 4 && (words[3].rfind("states=", 0) != 0 || !parseUiInt(words[3].substr(7), &states) ||
                              states < 1 || states > 4)) {
        return Fail("states=N takes 1 to 4");
    }
    // The limits above keep this product within int (2048 * 2048 * 4 at most). A 2048 x 1024
    // picture may have two states but not three.
    if (size[0] * size[1] * states > kUiLargestPicture) {
        return Fail("a picture holds at most 2048 x 2048 pixels");
    }
    UiPicture picture;
    picture.name = words[1];
    picture.stateWidth = size[0];
    picture.stateHeight = size[1];
    picture.states = states;
    picture.image.width = size[0];
    picture.image.height = size[1] * states;
    picture.image.channels = 4;
    // Pictures start as transparent black, so whatever no line paints stays see-through.
    picture.image.pixels.assign(
        static_cast<size_t>(picture.image.width) * static_cast<size_t>(picture.image.height) * 4, 0);
    m_pOut->pictures.push_back(std::move(picture));
    m_iPicture = static_cast<int>(m_pOut->pictures.size()) - 1;
    m_iState = -1;
    return true;
}

// Opens a picture of half the parent's size, odd sizes rounded down: parent=256x256 gives 128 x
// 128. The sizes start at 2 so that neither half becomes 0.
bool UiPictureReader::StartCollision(const std::vector<std::string>& words) {
    Finish();
    int size[2] = {};
    const size_t x = words.size() == 3 ? words[2].find('x') : std::string::npos;
    // "parent=" has 7 characters and no x of its own, so once the prefix is confirmed the x found
    // is the one between the numbers.
    if (words.size() != 3 || words[2].rfind("parent=", 0) != 0 || x == std::string::npos ||
        !parseUiInt(words[2].substr(7, x - 7), &size[0]) || !parseUiInt(words[2].substr(x + 1), &size[1]) ||
        size[0] < 2 || size[1] < 2 || size[0] > 4096 || size[1] > 4096) {
        return Fail("collision NAME parent=WIDTHxHEIGHT");
    }
    UiCollisionPicture collision;
    collision.name = words[1];
    collision.image.width = size[0] / 2;
    collision.image.height = size[1] / 2;
    collision.image.channels = 3;
    collision.image.pixels.assign(
        static_cast<size_t>(collision.image.width) * static_cast<size_t>(collision.image.height) * 3, 0);
    m_pOut->collisions.push_back(std::move(collision));
    m_iCollision = static_cast<int>(m_pOut->collisions.size()) - 1;
    return true;
}

// Needs an open picture. The states are stacked, so state 2 of a 64 x 24 picture starts at row 48.
UiCanvas UiPictureReader::StateCanvas(int state) const {
    return UiCanvas{&Picture()->image, 0, state * Picture()->stateHeight, Picture()->stateWidth,
                    Picture()->stateHeight};
}

bool UiPictureReader::Draw(const std::vector<std::string>& words) {
    // A collision picture has no states and accepts shapes only, so it bypasses DrawOn.
    if (Collision()) {
        const UiCanvas canvas{&Collision()->image, 0, 0, Collision()->image.width, Collision()->image.height};
        return DrawShape(canvas, words, true);
    }
    if (!Picture()) {
        return Fail("drawing needs a picture above it");
    }
    // The words are parsed again for each state; a malformed line therefore fails at the first
    // state it applies to.
    for (int state = 0; state < Picture()->states; ++state) {
        if ((m_iState < 0 || m_iState == state) && !DrawOn(StateCanvas(state), words)) {
            return false;
        }
    }
    return true;
}

// Draws the shapes that both kinds of picture know. DrawOn also ends here for words it does not
// know, so the refusal of an unknown drawing comes from this method, after the check for a colour.
bool UiPictureReader::DrawShape(const UiCanvas& canvas, const std::vector<std::string>& words,
                                bool collision) {
    UiColor color = 0;
    if (words.size() < 2 || !parseUiColor(words[1], &color)) {
        return Fail(words[0] + " needs a colour RRGGBB or AARRGGBB");
    }
    // Collision shapes are given in the parent texture's pixels: the picture has half its size.
    const int scale = collision ? 2 : 1;
    int v[4] = {};
    if (words[0] == "disc") {
        if (!Ints(words, 2, v, 3)) {
            return false;
        }
        const float cx = static_cast<float>(v[0]) / static_cast<float>(scale);
        const float cy = static_cast<float>(v[1]) / static_cast<float>(scale);
        const float r = static_cast<float>(v[2]) / static_cast<float>(scale);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // Measured from the pixel's middle. In a collision picture "disc 0000FF 40 40 16"
                // becomes centre (20, 20) and radius 8.
                if (std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) <= r) {
                    canvas.Set(x, y, color);
                }
            }
        }
    } else if (words[0] == "rect") {
        if (!Ints(words, 2, v, 4)) {
            return false;
        }
        // Right and bottom are exclusive. Halving rounds down in a collision picture, so an x
        // range of 10 to 21 fills columns 5 to 9.
        for (int y = v[1] / scale; y < v[3] / scale; ++y) {
            for (int x = v[0] / scale; x < v[2] / scale; ++x) {
                canvas.Set(x, y, color);
            }
        }
    } else {
        return Fail("\"" + words[0] + "\" is no " + (collision ? "collision shape (disc, rect)" : "drawing"));
    }
    if (collision) {
        // Drops the alpha and swaps red and blue: 0000FF is recorded as 0x00FF0000. Each shape
        // adds one value in drawing order, even when its colour repeats.
        Collision()->values.push_back(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
    }
    return true;
}

// Runs one command on one state. Each branch checks its words before touching a pixel, so a
// rejected line leaves that state unchanged.
bool UiPictureReader::DrawOn(const UiCanvas& canvas, const std::vector<std::string>& words) {
    const std::string& op = words[0];
    UiColor a = 0;
    UiColor b = 0;
    int v[3] = {};
    if (op == "fill" || op == "gradient") {
        const bool gradient = op == "gradient";
        if (words.size() != (gradient ? 3u : 2u) || !parseUiColor(words[1], &a) ||
            (gradient && !parseUiColor(words[2], &b))) {
            return Fail(gradient ? "gradient TOP BOTTOM" : "fill COLOUR");
        }
        for (int y = 0; y < canvas.height; ++y) {
            // Runs from 0 in the top row to 1 in the bottom row; a single row takes the top
            // colour, as the division would be by zero.
            const float t =
                canvas.height > 1 ? static_cast<float>(y) / static_cast<float>(canvas.height - 1) : 0.0f;
            for (int x = 0; x < canvas.width; ++x) {
                canvas.Set(x, y, gradient ? mixUiColors(a, b, t) : a);
            }
        }
        return true;
    }
    if (op == "border" || op == "bevel") {
        const bool bevel = op == "bevel";
        int width = 1;
        if (words.size() != 3 || !parseUiColor(words[1], &a) ||
            (bevel ? !parseUiColor(words[2], &b) : !parseUiInt(words[2], &width))) {
            return Fail(bevel ? "bevel LIGHT DARK" : "border COLOUR WIDTH");
        }
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // The distance to the nearest side, 0 on the outermost pixels, so width 1 paints
                // just that frame. A bevel keeps width 1, and its dark colour wins in the top
                // right and bottom left corners.
                const int edge = std::min({x, y, canvas.width - 1 - x, canvas.height - 1 - y});
                if (edge < width) {
                    canvas.Set(x, y, bevel && (x == canvas.width - 1 || y == canvas.height - 1) ? b : a);
                }
            }
        }
        return true;
    }
    if (op == "round") {
        if (!Ints(words, 1, v, 1)) {
            return false;
        }
        const int r = v[0];
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // The nearest point of the area inset by the radius. With radius 3, pixel (0, 0)
                // is 4.24 away from (3, 3) and is cleared, while (1, 1) is 2.83 away and stays. A
                // later fill would write the alpha again, so rounding belongs after it.
                const int cx = std::clamp(x, r, canvas.width - 1 - r);
                const int cy = std::clamp(y, r, canvas.height - 1 - r);
                if (std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy)) >
                    static_cast<float>(r)) {
                    canvas.At(x, y)[3] = 0;
                }
            }
        }
        return true;
    }
    if (op == "alpha") {
        UiColor alpha = 0;
        // Six zeros in front make the eight digits parseUiColor accepts and leave the two given
        // ones in the low byte.
        if (words.size() != 2 || words[1].size() != 2 || !parseUiColor("000000" + words[1], &alpha)) {
            return Fail("alpha AA (two hex digits)");
        }
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                uint8_t* p = canvas.At(x, y);
                // Scales the alpha already there, so repeated lines add up: 80 takes 255 to 128,
                // and a second 80 takes that to 64.
                p[3] = static_cast<uint8_t>(p[3] * (alpha & 0xFF) / 255);
            }
        }
        return true;
    }
    if (op == "caption") {
        if (words.size() != 5 || !parseUiInt(words[3], &v[0]) || !parseUiColor(words[4], &a)) {
            return Fail("caption \"TEXT\" FACE SIZE COLOUR");
        }
        const UiTextPlace middle{static_cast<float>(canvas.width) / 2.0f,
                                 static_cast<float>(canvas.height) / 2.0f, 1};
        drawUiText(canvas, words[1], words[2], v[0], a, middle);
        return true;
    }
    if (op == "mark") {
        int place[3] = {};
        // Ints expects the three numbers after five words, which matches the eight words demanded
        // here.
        if (words.size() != 8 || !parseUiInt(words[3], &v[0]) || !parseUiColor(words[4], &a) ||
            !Ints(words, 5, place, 3) || place[2] < 1 || place[2] > 16) {
            return Fail("mark \"TEXT\" FACE SIZE COLOUR X Y TALL (TALL 1 to 16)");
        }
        drawUiText(canvas, words[1], words[2], v[0], a,
                   UiTextPlace{static_cast<float>(place[0]), static_cast<float>(place[1]), place[2]});
        return true;
    }
    if (op == "ring" || op == "pie") {
        if (words.size() < 2 || !parseUiColor(words[1], &a) || !Ints(words, 2, v, 2)) {
            return Fail(op == "ring" ? "ring COLOUR OUTER INNER" : "pie COLOUR FROM TO");
        }
        const float cx = static_cast<float>(canvas.width) / 2.0f;
        const float cy = static_cast<float>(canvas.height) / 2.0f;
        const float radius = std::min(cx, cy);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx;
                // Flipped so that up is positive, which makes the angles grow counter-clockwise.
                const float dy = cy - (static_cast<float>(y) + 0.5f);
                const float distance = std::hypot(dx, dy);
                bool inside = false;
                if (op == "ring") {
                    inside = distance <= static_cast<float>(v[0]) && distance >= static_cast<float>(v[1]);
                } else {
                    // atan2 gives -180 to 180, and negative angles are moved up by 360: straight
                    // down is 270. A slice across the right-hand axis takes two pies, such as 270
                    // to 360 and 0 to 45, because no angle exceeds 360.
                    float angle = std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>;
                    angle = angle < 0.0f ? angle + 360.0f : angle;
                    inside = distance <= radius && angle >= static_cast<float>(v[0]) &&
                             angle <= static_cast<float>(v[1]);
                }
                if (inside) {
                    canvas.Set(x, y, a);
                }
            }
        }
        return true;
    }
    return DrawShape(canvas, words, false);
}

// Also called when nothing is open, where it only resets the indices. kUiStateMarkers is indexed
// by state and has four entries, matching the limit of four states in StartPicture.
void UiPictureReader::Finish() {
    UiPicture* picture = Picture();
    if (picture && m_Markers == UiStateMarkers::Drawn) {
        for (int state = 0; state < picture->states; ++state) {
            const UiCanvas canvas = StateCanvas(state);
            // In a 64 x 24 state these are columns 62 and 63 of rows 22 and 23. In a state smaller
            // than the marker Set drops the negative coordinates.
            for (int y = canvas.height - kUiMarkerSize; y < canvas.height; ++y) {
                for (int x = canvas.width - kUiMarkerSize; x < canvas.width; ++x) {
                    canvas.Set(x, y, 0xFF000000u | kUiStateMarkers[state]);
                }
            }
        }
    }
    m_iPicture = -1;
    m_iCollision = -1;
    m_iState = -1;
}

} // namespace

// Empties *out first, so nothing from an earlier call remains. On failure *out may still hold the
// pictures begun before the bad line, without the markers of the last one.
bool drawUiPictures(const std::string& text, UiPictureSet* out, std::string* error, UiStateMarkers markers) {
    *out = UiPictureSet{};
    return UiPictureReader(out, markers).Read(text, error);
}

// Right and bottom are exclusive, so one state's bottom is the next one's top: state 2 of a 64 x
// 24 picture gives "0,48,64,72".
std::string uiStatePixels(const UiPicture& picture, int state) {
    return "0," + std::to_string(state * picture.stateHeight) + "," + std::to_string(picture.stateWidth) +
           "," + std::to_string((state + 1) * picture.stateHeight);
}

std::string describeUiPictures(const UiPictureSet& set) {
    std::string text;
    for (const UiPicture& picture : set.pictures) {
        text += picture.name + " texsize=" + std::to_string(picture.image.width) + "x" +
                std::to_string(picture.image.height);
        for (int state = 0; state < picture.states; ++state) {
            text += " state" + std::to_string(state) + "=" + uiStatePixels(picture, state);
        }
        text += "\n";
    }
    for (const UiCollisionPicture& collision : set.collisions) {
        text += collision.name + " (collision, " + std::to_string(collision.image.width) + "x" +
                std::to_string(collision.image.height) + ")";
        for (uint32_t value : collision.values) {
            char colour[16];
            std::snprintf(colour, sizeof(colour), "%08X", value);
            text += std::string(" collisioncolor=") + colour;
        }
        text += "\n";
    }
    return text;
}

// Byte 2 marks uncompressed true colour, and the sizes are stored low byte first. The descriptor
// in byte 17 stays 0, which means a bottom-left origin and calls for the reversed row loop. A
// fourth channel would be dropped, as three bytes per pixel are copied.
std::vector<uint8_t> encodeBottomUpTga(const DemoImage& image) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = static_cast<uint8_t>(image.width);
    out[13] = static_cast<uint8_t>(image.width >> 8);
    out[14] = static_cast<uint8_t>(image.height);
    out[15] = static_cast<uint8_t>(image.height >> 8);
    out[16] = 24;
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p =
                image.pixels.data() +
                (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) *
                    static_cast<size_t>(image.channels);
            out.insert(out.end(), p, p + 3);
        }
    }
    return out;
}

bool uiPictureEntries(std::vector<std::pair<std::string, std::vector<uint8_t>>>* entries, std::string* error,
                      UiStateMarkers markers) {
    // Entries are appended source by source, so after a failure the list still holds those of the
    // sources before it.
    for (const UiPictureSource& source : uiPictureSources()) {
        UiPictureSet set;
        if (!drawUiPictures(source.text, &set, error, markers)) {
            *error = std::string(source.name) + ".uipictures: " + *error;
            return false;
        }
        for (const UiPicture& picture : set.pictures) {
            entries->emplace_back("Textures\\" + picture.name, encodeTga(picture.image));
        }
        for (const UiCollisionPicture& collision : set.collisions) {
            entries->emplace_back("Textures\\" + collision.name, encodeBottomUpTga(collision.image));
        }
    }
    return true;
}
