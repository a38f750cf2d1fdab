#pragma once
// An animated sprite sheet on one quad: the sheet's cells are shown one after the other, each fading in
// and out over its time. Nothing in the game makes one.

#include "fx/FxPrimitive.h"

class FxSpriteQuad : public FxPrimitive {
public:
    // 500 ms a cell, 2 x 2 cells.
    FxSpriteQuad(IDirect3DDevice8* device, const D3DXVECTOR3& position, const D3DXVECTOR3& halfSize,
                 const D3DXVECTOR3& offset);

    // Corners -h, +h, o - h and o + h in white; the position becomes the translation offset; the
    // animation starts now.
    void setQuad(const D3DXVECTOR3& position, const D3DXVECTOR3& halfSize, const D3DXVECTOR3& offset);
    void setAnimation(DWORD frameMilliseconds, int columns, int rows);
    // The cell of the moment, with its alpha.
    void draw();

    DWORD m_dwStart = 0;
    int32_t m_iLastFrame = -1;
    DWORD m_dwFrameMilliseconds = 0;
    int32_t m_iColumns = 0;
    int32_t m_iRows = 0;
    int32_t m_iFrameCount = 0;
    float m_fCellWidth = 0.0f;
    float m_fCellHeight = 0.0f;

private:
    void showCell(int frame);
};
