// The generated sword drawn by CStaticObject on the GL back end (Mesa, read back): coverage of its
// projected box, its material colours, the double-sided tassel, and the blink with light 0 set back.

#include "ModelPixels.h"
#include "models/StaticObject.h"

#include <gtest/gtest.h>

namespace {

class SwordPixels : public ModelPixels {
protected:
    std::unique_ptr<CStaticObject> sword(float x) {
        auto object = std::make_unique<CStaticObject>(0);
        object->SetDevice(device);
        EXPECT_TRUE(object->LoadFromArchive("models\\sword.msh", 0, -1, -1));
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, x, 0.0f, 0.0f);
        object->SetTransform(world, 1.0f);
        object->SetDrawOptions(1, 0);
        return object;
    }
    void frame(const std::vector<CStaticObject*>& objects) {
        ModelPixels::frame([&] {
            for (CStaticObject* object : objects) {
                object->Render();
            }
        });
    }
};

bool lit(D3DCOLOR c) {
    return (c & 0x00FFFFFF) != 0;
}

TEST_F(SwordPixels, CoversItsProjectedBoxInItsMaterialColours) {
    auto object = sword(0.0f);
    frame({object.get()});
    // The rectangle of drawn pixels against the front face of the box (nearest the camera).
    int left = kSize, right = -1, top = kSize, bottom = -1;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            if (lit(at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    D3DXVECTOR3 minimum, maximum;
    object->GetBoundingBox(&minimum, &maximum);
    const POINT lowLeft = project(D3DXVECTOR3(minimum.x, minimum.y, minimum.z));
    const POINT highRight = project(D3DXVECTOR3(maximum.x, maximum.y, minimum.z));
    EXPECT_NEAR(left, lowLeft.x, 2);
    EXPECT_NEAR(right, highRight.x, 2);
    EXPECT_NEAR(top, highRight.y, 2);
    EXPECT_NEAR(bottom, lowLeft.y, 2);
    // The blade's middle shows the steel texture (0xB8C8D8 woven a little darker), fully lit.
    const POINT blade = project(D3DXVECTOR3(0.0f, 0.8f, -0.01f));
    const D3DCOLOR steel = at(blade.x, blade.y);
    EXPECT_NEAR(red(steel), 0xB8, 20);
    EXPECT_NEAR(green(steel), 0xC8, 20);
    EXPECT_NEAR(blue(steel), 0xD8, 20);
    // The crossguard shows the hilt's brown.
    const POINT guard = project(D3DXVECTOR3(0.12f, 0.17f, -0.025f));
    const D3DCOLOR hilt = at(guard.x, guard.y);
    EXPECT_NEAR(red(hilt), 0x6B, 30);
    EXPECT_NEAR(blue(hilt), 0x23, 30);
}

TEST_F(SwordPixels, TasselIsSeenFromBehindOverTheBlade) {
    auto object = sword(0.0f);
    frame({object.get()});
    // The tassel hangs in front of the blade's root with its back to the camera: drawn without culling,
    // sorted after the blade, in the hilt's brown where it covers the steel.
    const POINT over = project(D3DXVECTOR3(0.0f, 0.25f, -0.04f));
    const D3DCOLOR c = at(over.x, over.y);
    EXPECT_NEAR(red(c), 0x6B, 30);
    EXPECT_LT(blue(c), 0x60);
    // Beside the tassel the blade's steel shows.
    const POINT beside = project(D3DXVECTOR3(0.0f, 0.5f, -0.01f));
    EXPECT_GT(blue(at(beside.x, beside.y)), 0xA0);
}

TEST_F(SwordPixels, BlinkTintsOnlyItsOwnSword) {
    auto plainLeft = sword(-0.35f);
    auto plainRight = sword(0.35f);
    frame({plainLeft.get(), plainRight.get()});
    const POINT left = project(D3DXVECTOR3(-0.35f, 0.8f, -0.01f));
    const POINT right = project(D3DXVECTOR3(0.35f, 0.8f, -0.01f));
    const D3DCOLOR before = at(left.x, left.y);
    const D3DCOLOR rightBefore = at(right.x, right.y);

    plainLeft->SetBlink(0xFF6F0000, 0.0f, 1);
    frame({plainLeft.get(), plainRight.get()});
    const D3DCOLOR blinking = at(left.x, left.y);
    // Light 0 at 0.2 plus the colour / 512, doubled: red about 0.83, green and blue 0.4 of the plain.
    EXPECT_LT(green(blinking), green(before) * 6 / 10);
    EXPECT_LT(blue(blinking), blue(before) * 6 / 10);
    EXPECT_GT(red(blinking) * 100 / std::max(1, green(blinking)),
              red(before) * 100 / std::max(1, green(before)) + 40);
    // The second sword, drawn after it in the same frame, looks as without the blink.
    EXPECT_TRUE(colorNear(at(right.x, right.y), rightBefore, 3));
}

} // namespace
