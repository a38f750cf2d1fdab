#pragma once
// The archive checks of a layout (uilayout check FILE --archive ARCHIVE): every texture exists and has
// the size its record gives (the size decides tiling) and holds the pixel rectangles; every collision
// picture exists, is 24- or 32-bit, bottom row first, half its parent's texture size (of the parent's
// rectangle without a texture) and holds the collision colour. Warnings: depths outside 0..1 or a
// child not nearer than its parent, and an untextured window whose colour has alpha below 0xFF (drawn
// opaque).

#include "ui/LayoutRecord.h"

#include <string>
#include <vector>

class CArchiveFile;

namespace uilayout {

struct LayoutFindings {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

void checkLayoutPictures(const LayoutFile& layout, CArchiveFile& archive, LayoutFindings* out);

// What a layout should not hold although the file can carry it (errors): a stored run-time window
// ("~" name) outside the records a block holds, a name two windows have, children under a chat window or a
// list view, a chat window whose tenth piece is no text box, and a record that gives no window (types 2 and
// 5) outside a block's slot.
void checkLayoutRecords(const LayoutFile& layout, LayoutFindings* out);

} // namespace uilayout
