/*
 * Checks the resources built into the program and the cursors and icons made from them. The lookup
 * tests go through the Win32 chain of FindResource, LoadResource, LockResource and SizeofResource;
 * the bytes of a cursor are a text picture, which parseCursorPicture turns into pixels and a hot
 * spot. The Cursors tests then load by the same IDs through LoadImage, LoadCursor and LoadIcon and
 * follow the handles until they are destroyed.
 */
#include "WinTestWindow.h"

#include "platform/win/CursorPicture.h"

#include <cstring>
#include <string>

namespace {

TEST(Resources, EveryCursorOfTheGameAndTheIconAreBuiltIn) {
    const WORD cursorIds[] = {105, 147, 148, 158, 106, 149, 104, 138, 142, 144, 146};
    for (WORD id : cursorIds) {
        HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(id), "CURSOR");
        ASSERT_NE(resource, nullptr) << id;
        auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, resource)));
        CursorPicture picture;
        std::string error;
        ASSERT_TRUE(parseCursorPicture(bytes, SizeofResource(nullptr, resource), &picture, &error))
            << id << error;
        EXPECT_EQ(picture.width, 32);
        EXPECT_EQ(picture.height, 32);
    }
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(136), "icon"), nullptr) << "types compare case-blind";
    // A name of "#" and decimal digits means the same as the number 158.
    EXPECT_NE(FindResource(nullptr, "#158", "CURSOR"), nullptr);
}

TEST(Resources, LookupsThatFindNothing) {
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(999), "CURSOR"), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(158), "BIN"), nullptr);
    EXPECT_EQ(FindResource(nullptr, "pointer", "CURSOR"), nullptr);
    // "#" has no digits after it, and 70000 does not fit the 16 bits of a resource ID, which end
    // at 65535.
    EXPECT_EQ(FindResource(nullptr, "#", "CURSOR"), nullptr);
    EXPECT_EQ(FindResource(nullptr, "#70000", "CURSOR"), nullptr);
    EXPECT_EQ(FindResource(nullptr, nullptr, "CURSOR"), nullptr);
    // A valid address that is not a resource handle: LoadResource must answer null and not treat
    // what lies there as a resource.
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(const_cast<size_t*>(&g_embeddedResourceCount))),
              nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

// A picture is text: a size, an optional hot spot, colours named by one character, then rows of
// those characters, with '.' for a transparent pixel. Rows must match the size exactly, and the
// hot spot counts from 0, so x 1 is outside a picture 1 wide.
struct PictureCase {
    const char* name;
    const char* text;
    bool ok;
};

TEST(CursorPictures, MalformedPicturesAreRefused) {
    const PictureCase cases[] = {
        {"good", "size 2 2\r\nhotspot 1 0\r\ncolor K 000000FF\r\npixels\r\nK.\r\n.K\r\n", true},
        {"empty", "", false},
        {"no size", "pixels\n", false},
        {"zero size", "size 0 2\npixels\n", false},
        {"too big", "size 257 1\npixels\n", false},
        {"huge number", "size 99999999999 1\npixels\n", false},
        {"hot spot outside", "size 1 1\nhotspot 1 0\npixels\n.\n", false},
        {"short row", "size 2 1\npixels\n.\n", false},
        {"long row", "size 2 1\npixels\n...\n", false},
        {"missing rows", "size 1 3\npixels\n.\n.\n", false},
        {"undefined colour", "size 1 1\npixels\nX\n", false},
        {"bad colour", "size 1 1\ncolor X 0000ZZFF\npixels\nX\n", false},
        {"unknown line", "size 1 1\nshape round\npixels\n.\n", false},
        {"negative", "size -1 1\npixels\n.\n", false},
    };
    for (const PictureCase& c : cases) {
        CursorPicture picture;
        std::string error;
        bool ok = parseCursorPicture(reinterpret_cast<const unsigned char*>(c.text), strlen(c.text), &picture,
                                     &error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
        if (!ok) {
            // A picture refused halfway, as at a short row, must not leave its first pixels
            // behind.
            EXPECT_TRUE(picture.pixels.empty()) << c.name;
        }
    }
    CursorPicture picture;
    std::string error;
    // Relies on the good picture staying first in the list.
    const char* good = cases[0].text;
    ASSERT_TRUE(
        parseCursorPicture(reinterpret_cast<const unsigned char*>(good), strlen(good), &picture, &error));
    EXPECT_EQ(picture.hotX, 1);
    // The text gives the alpha last and the pixel holds it in the top byte, so 000000FF, opaque
    // black, becomes 0xFF000000.
    EXPECT_EQ(picture.pixels[0], 0xFF000000u);
    EXPECT_EQ(picture.pixels[1], 0u);
}

using Cursors = WinTestWindow;

TEST_F(Cursors, LoadedInTheGamesOrderAndDestroyed) {
    // The position matters below: loaded[3] is cursor 158.
    const WORD ids[] = {105, 147, 148, 158, 106, 149, 104, 138, 142, 144, 146};
    HCURSOR loaded[11];
    for (int i = 0; i < 11; ++i) {
        loaded[i] = static_cast<HCURSOR>(LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(ids[i]),
                                                   IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR));
        ASSERT_NE(loaded[i], nullptr) << ids[i];
    }
    HCURSOR again = static_cast<HCURSOR>(LoadImage(nullptr, MAKEINTRESOURCE(158), IMAGE_CURSOR, 0, 0, 0));
    EXPECT_NE(again, loaded[3]) << "LoadImage makes a new cursor each time";
    // LoadCursor, unlike LoadImage, gives one shared handle for an ID.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(105)), LoadCursor(nullptr, MAKEINTRESOURCE(105)));
    EXPECT_EQ(LoadImage(nullptr, MAKEINTRESOURCE(999), IMAGE_CURSOR, 0, 0, 0), nullptr);

    // SetCursor returns the cursor set before, which is null at the start.
    EXPECT_EQ(SetCursor(loaded[3]), nullptr);
    EXPECT_EQ(GetCursor(), loaded[3]);
    EXPECT_EQ(SetCursor(nullptr), loaded[3]);
    SetCursor(loaded[3]);
    // The cursor on show, loaded[3], is destroyed along with the rest.
    for (HCURSOR cursor : loaded) {
        EXPECT_TRUE(DestroyCursor(cursor));
    }
    EXPECT_EQ(GetCursor(), nullptr) << "destroying the cursor shown shows none";
    EXPECT_FALSE(DestroyCursor(loaded[0])) << "destroyed once";
    SetCursor(again);
    // The call returns the current cursor and changes nothing.
    EXPECT_EQ(SetCursor(loaded[3]), again) << "a destroyed cursor is not shown";
    EXPECT_EQ(GetCursor(), again);
    DestroyCursor(again);
}

TEST_F(Cursors, TheIconGoesOnTheWindow) {
    HICON icon = LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(136));
    ASSERT_NE(icon, nullptr);
    // Reports success, yet the handle stays good for the next LoadIcon.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(136)), icon) << "a shared icon outlives DestroyIcon";
}

} // namespace
