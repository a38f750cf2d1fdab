/*
 * Checks a parsed layout in two independent passes, one over the records alone and one that
 * compares them with the pictures in an archive. Both walk the window tree recursively, nested
 * records before children, and append their findings as text to the caller's LayoutFindings. A
 * finding does not stop the walk, so one run reports the problems of the whole layout.
 */
#include "tools/uilayout/LayoutCheck.h"

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "ui/InWnd.h"

#include <cstdio>
#include <set>

namespace uilayout {

namespace {

// What the header of an archive picture says.
struct PictureHeader {
    bool found = false;
    bool tga = false;
    int width = 0;
    int height = 0;
    int bits = 0;
    bool topFirst = false;
    std::vector<uint8_t> bytes;
};

// Keeps "missing" and "not an uncompressed true-colour TGA" apart through found and tga, because
// the callers judge them differently. The sizes stay 0 unless tga is set.
PictureHeader readPictureHeader(CArchiveFile& archive, const std::string& name) {
    PictureHeader header;
    CMemFile file;
    const std::string entry = "Textures\\" + name;
    if (!archive.LoadMemFile(file, entry.c_str())) {
        return header;
    }
    header.found = true;
    const uint8_t* data = file.GetData();
    const int size = file.GetSize();
    // A TGA header is 18 bytes long, and image type 2 is uncompressed true colour.
    if (size >= 18 && data[2] == 2) {
        header.tga = true;
        // The sizes are 16-bit, low byte first: the bytes 0x00, 0x01 mean 256.
        header.width = data[12] | (data[13] << 8);
        header.height = data[14] | (data[15] << 8);
        header.bits = data[16];
        // Bit 5 of the descriptor byte is set when the rows are stored from the top.
        header.topFirst = (data[17] & 0x20) != 0;
        // The bytes are copied so that they outlast the local file object.
        header.bytes.assign(data, data + size);
    }
    return header;
}

// The picture holds a pixel of the colour as the hit test compares it: (B << 16) | (G << 8) | R.
bool holdsCollisionColor(const PictureHeader& header, uint32_t color) {
    const size_t bytesPerPixel = static_cast<size_t>(header.bits / 8);
    const size_t pixels = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
    // A file cut short counts as not holding the colour, which keeps the loop below from reading
    // past its end.
    if (header.bytes.size() < 18 + pixels * bytesPerPixel) {
        return false;
    }
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = header.bytes.data() + 18 + i * bytesPerPixel;
        // TGA stores blue first, so the bytes 0x10, 0x20, 0x30 compare as 0x102030. The alpha of a
        // 32-bit pixel is ignored, so a colour with a non-zero top byte never matches.
        if ((static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]) == color) {
            return true;
        }
    }
    return false;
}

class PictureChecker {
public:
    PictureChecker(CArchiveFile& archive, LayoutFindings* out) : m_Archive(archive), m_pOut(out) {}

    void Window(const LayoutRecord& record, const LayoutRecord* parent);

private:
    void Error(const LayoutRecord& record, const std::string& what) {
        m_pOut->errors.push_back("window " + record.name + ": " + what);
    }
    void Warning(const LayoutRecord& record, const std::string& what) {
        m_pOut->warnings.push_back("window " + record.name + ": " + what);
    }
    void Picture(const LayoutRecord& record, const LayoutPicture& picture, const char* what);
    void Collision(const LayoutRecord& record, const LayoutRecord* parent);

    CArchiveFile& m_Archive;
    LayoutFindings* m_pOut;
};

void PictureChecker::Picture(const LayoutRecord& record, const LayoutPicture& picture, const char* what) {
    if (!picture.hasTexture) {
        return;
    }
    const PictureHeader header = readPictureHeader(m_Archive, picture.textureName);
    const std::string name = std::string(what) + " " + picture.textureName;
    if (!header.found) {
        Error(record, name + " is not in the archive");
        return;
    }
    // For any other format only the presence in the archive is checked.
    if (!header.tga) {
        return;
    }
    if (header.width != picture.width || header.height != picture.height) {
        Error(record, name + " is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                          ", the record says " + std::to_string(picture.width) + "x" +
                          std::to_string(picture.height));
    }
    const LayoutPixels& p = picture.pixels;
    // Right and bottom are exclusive edges: a picture 64 wide allows right = 64. An empty
    // rectangle passes. The limits are the picture's real size, not the one in the record.
    if (p.left < 0 || p.top < 0 || p.left > p.right || p.top > p.bottom || p.right > header.width ||
        p.bottom > header.height) {
        Error(record, name + ": the pixel rectangle " + std::to_string(p.left) + "," + std::to_string(p.top) +
                          "," + std::to_string(p.right) + "," + std::to_string(p.bottom) +
                          " lies outside the picture");
    }
}

// Stricter than Picture: the pixels themselves are searched here, so a picture that is no
// uncompressed TGA is an error, and an unsuitable depth ends the check before the search.
void PictureChecker::Collision(const LayoutRecord& record, const LayoutRecord* parent) {
    const PictureHeader header = readPictureHeader(m_Archive, record.collisionName);
    const std::string name = "the collision picture " + record.collisionName;
    if (!header.found || !header.tga) {
        Error(record, name + (header.found ? " is no uncompressed TGA" : " is not in the archive"));
        return;
    }
    if (header.bits != 24 && header.bits != 32) {
        Error(record, name + " has " + std::to_string(header.bits) + " bits a pixel (24 or 32 are read)");
        return;
    }
    if (header.topFirst) {
        // No return here: the size and colour checks do not depend on the row order.
        Error(record, name + " is stored top row first: the hit test reads it bottom row first");
    }
    // The expected size is half the parent's texture, or half its rectangle when it has none,
    // rounded down: 129x64 asks for 64x32. A top-level window has no parent to measure against.
    if (parent) {
        const bool textured = parent->picture.hasTexture;
        const int width = (textured ? parent->picture.width : parent->width) / 2;
        const int height = (textured ? parent->picture.height : parent->height) / 2;
        if (header.width != width || header.height != height) {
            Error(record, name + " is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                              ", half the parent's " + (textured ? "texture" : "rectangle") + " is " +
                              std::to_string(width) + "x" + std::to_string(height));
        }
    }
    if (!holdsCollisionColor(header, record.collisionColor)) {
        char colour[16];
        std::snprintf(colour, sizeof(colour), "%08X", record.collisionColor);
        Error(record, name + " holds no pixel of the collision colour " + colour);
    }
}

// Checks one record and everything below it; an item icon is skipped together with its subtree.
void PictureChecker::Window(const LayoutRecord& record, const LayoutRecord* parent) {
    if (record.type == kWndItemIcon) {
        return;
    }
    Picture(record, record.picture, "the texture");
    for (const LayoutPicture& state : record.buttonStates) {
        Picture(record, state, "the state texture");
    }
    for (const LayoutPicture& state : record.states) {
        Picture(record, state, "the state texture");
    }
    if (record.hasCollision) {
        Collision(record, parent);
    }
    if (record.depth < 0.0f || record.depth > 1.0f) {
        // A smaller depth is nearer, and an equal one is reported too: a child at 0.5 in a parent
        // at 0.5 gets the warning. A depth already outside 0..1 is not compared with the parent's.
        Warning(record, "its depth " + std::to_string(record.depth) + " lies outside 0..1");
    } else if (parent && parent->type != kWndMenuTree && record.depth >= parent->depth) {
        // (A menu tree draws its marker itself, at its own depth.)
        Warning(record, "it is not nearer (depth " + std::to_string(record.depth) + ") than its parent " +
                            parent->name + " (" + std::to_string(parent->depth) + ")");
    }
    const bool drawsQuad =
        record.type == kWndPlain || record.type == kWndSlide || record.type == kWndArcSlide;
    // The alpha is the colour's top byte, so 0x80FFFFFF is reported and 0xFFFFFFFF is not.
    if (drawsQuad && !record.picture.hasTexture && (record.color >> 24) < 0xFF) {
        Warning(record, "it has no texture, so its colour's alpha is not drawn: the window is opaque");
    }
    for (const auto& nested : record.nested) {
        // Nested records get this record as their parent just as children do, so the depth and
        // collision size rules apply to them as well.
        Window(*nested, &record);
    }
    for (const auto& child : record.children) {
        Window(*child, &record);
    }
}

class RecordChecker {
public:
    explicit RecordChecker(LayoutFindings* out) : m_pOut(out) {}

    void Window(const LayoutRecord& record, bool held);

private:
    void Error(const LayoutRecord& record, const std::string& what) {
        m_pOut->errors.push_back("window " + record.name + ": " + what);
    }

    LayoutFindings* m_pOut;
    // The names met so far in the whole layout, so one checker has to serve all its top-level
    // windows.
    std::set<std::string> m_Names;
};

// `held`: a block holds the record (a list's page button, a chat piece, a menu's marker). Such a record
// takes no part in the translation and may carry a widget's run-time name ("~ButtonNext").
void RecordChecker::Window(const LayoutRecord& record, bool held) {
    if (record.name[0] == '~' && !held) {
        Error(record, "a window name beginning with \"~\" is a run-time window, which layouts do not store");
    }
    // The test of held comes first so that a held record's name is never entered: it may repeat,
    // and it does not block a window of the same name.
    if (!held && !m_Names.insert(record.name).second) {
        Error(record, "the name is used twice");
    }
    if (!held && (record.type == kWndButtonToggle3 || record.type == kWndItemIcon)) {
        Error(record, "a record of type " + std::to_string(record.type) +
                          " gives no window and ends the list it stands in");
    }
    if ((record.type == kWndChat || record.type == kWndListView) && !record.children.empty()) {
        Error(record, std::string("a ") + (record.type == kWndChat ? "chat window" : "list view") +
                          " holds no children, only its @ records");
    }
    // Only a component 9 that exists is judged; a chat window with fewer nested records gets no
    // finding here.
    if (record.type == kWndChat && record.nested.size() > 9 && record.nested[9]->type != kWndTextBox) {
        Error(record, "component 9 of a chat window is its text area: a textbox");
    }
    for (const auto& nested : record.nested) {
        // Nested records are held whatever their owner is, while children inherit the state, so
        // everything beneath a nested record is exempt from the name and type rules above.
        Window(*nested, true);
    }
    for (const auto& child : record.children) {
        Window(*child, held);
    }
}

} // namespace

void checkLayoutRecords(const LayoutFile& layout, LayoutFindings* out) {
    RecordChecker checker(out);
    for (const auto& window : layout.windows) {
        checker.Window(*window, false);
    }
}

void checkLayoutPictures(const LayoutFile& layout, CArchiveFile& archive, LayoutFindings* out) {
    PictureChecker checker(archive, out);
    for (const auto& window : layout.windows) {
        checker.Window(*window, nullptr);
    }
}

} // namespace uilayout
