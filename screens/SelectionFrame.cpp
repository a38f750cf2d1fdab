/*
 * Builds a hidden-ownership-free marker window sized from its own texture. The window starts at 32
 * x 32, loads the picture, then takes its final size from the texture's top level.
 */
#include "screens/SelectionFrame.h"

#include "engine/Log.h"
#include "ui/InWnd.h"

#include <memory>

namespace {

constexpr const char* kSelectionPicture = "selicon.tga";
constexpr FRect kWholePicture{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

CinWnd* makeSelectionFrame(const char* name, CUIModule* owner, IDirect3DDevice8* device, float margin) {
    auto frame = std::make_unique<CinWnd>(name, 0.0f, 0.0f, 32.0f, 32.0f, nullptr, owner);
    frame->SetDevice(device);
    frame->LoadStateTexture(kSelectionPicture, 0);
    IDirect3DTexture8* picture = frame->GetStateTexture(0);
    D3DSURFACE_DESC desc{};
    // The null test stands first, so the level is read from a loaded texture; on return the
    // unique_ptr deletes the window.
    if (!picture || FAILED(picture->GetLevelDesc(0, &desc))) {
        logDebug("%s: no \"%s\": a marked icon has no frame\n", name, kSelectionPicture);
        return nullptr;
    }
    frame->SetStateTexCoords(kWholePicture, 0);
    // A 32 x 32 picture with margin 8 gives a 40 x 40 window.
    frame->SetRect(0.0f, 0.0f, static_cast<float>(desc.Width) + margin,
                   static_cast<float>(desc.Height) + margin, 0);
    return frame.release();
}
