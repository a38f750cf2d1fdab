#pragma once
// A window's client area shown scaled in the window. Full screen at a display mode the screen does not
// take, the program keeps drawing (and pointing) in the mode's pixels; the picture is shown as large as
// the window allows with its aspect kept, centred, with dark bars beside or above it. These map pixels
// between the window and the client area, both ways.

#include "platform/sys/WinTypes.h"

struct ClientArea {
    SIZE client{};  // the client area's own size, in its pixels
    RECT picture{}; // where it is shown, in the window's pixels
};

// The largest rectangle of the inner size's aspect, centred in the outer size; empty for an empty size.
RECT fitCentred(SIZE outer, SIZE inner);
// A client area of its own size shown in a window of the outer size.
ClientArea scaledClientArea(SIZE window, SIZE client);
// The client pixel shown at a window pixel (outside the picture it lies outside the client area).
POINT clientPixelAt(const ClientArea& area, POINT windowPixel);
// The window pixel that shows the centre of a client pixel.
POINT windowPixelOf(const ClientArea& area, POINT clientPixel);
// The client pixel nearest to a point: a point beside the picture gives its edge.
POINT clampToClient(const ClientArea& area, POINT clientPixel);
