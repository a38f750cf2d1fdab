#pragma once
// CLed (window type 15): a signal lamp. A picture with the cursor's four states that stays dark until
// it is told to flash; a flash lasts 20 frame units (two thirds of a second at any frame rate) in which
// the lamp lights up three times, then it is dark again.

#include "ui/Cursor.h"

class CLed : public CCursor {
public:
    static constexpr float kFlashDuration = 20.0f;

    CLed(const char* name, float x, float y, float width, float height, CinWnd* parent, CUIModule* owner);

    // The cursor's reset, then type 15.
    void Reset() override;
    // While flashing: the current state's picture with the brightness of the flash as its alpha.
    void Draw() override;
    // Starts a flash on state 0; a flash that runs keeps its elapsed time.
    void Flash() override;
    // Computes the quad as every window does (the cursor's collection leaves it out), then adds only
    // itself as the cursor does.
    void CollectVisible(WindowList* list) override;

    bool IsFlashing() const { return m_bFlashing; }
    float GetElapsed() const { return m_fElapsed; }
    // The brightness 0 to 1 at a fraction of the flash.
    static float Brightness(float fraction);

private:
    float m_fDuration = kFlashDuration;
    float m_fElapsed = 0.0f;
    bool m_bFlashing = false;
};
