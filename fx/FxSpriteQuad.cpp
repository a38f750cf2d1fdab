/*
 * Plays a sprite sheet on a four-vertex quad, timed by the system clock. setQuad places the
 * corners and restarts the clock, setAnimation defines the sheet, and draw works out the current
 * cell and its alpha before handing over to FxPrimitive::draw. Both setters reset m_iLastFrame to
 * -1, which makes the next draw rewrite the texture coordinates.
 */
#include "fx/FxSpriteQuad.h"

#include "platform/sys/SysClock.h"

#include <cmath>

FxSpriteQuad::FxSpriteQuad(IDirect3DDevice8* device, const D3DXVECTOR3& position, const D3DXVECTOR3& halfSize,
                           const D3DXVECTOR3& offset)
    : FxPrimitive(device) {
    create(2, D3DPT_TRIANGLESTRIP);
    setQuad(position, halfSize, offset);
    setAnimation(500, 2, 2);
}

void FxSpriteQuad::setQuad(const D3DXVECTOR3& position, const D3DXVECTOR3& halfSize,
                           const D3DXVECTOR3& offset) {
    if (FxVertex* vertices = lock()) {
        const D3DXVECTOR3 corners[4] = {-halfSize, halfSize, offset - halfSize, offset + halfSize};
        for (int i = 0; i < 4; ++i) {
            // The texture coordinates are placeholders until showCell fills them in.
            vertices[i] = FxVertex{corners[i].x, corners[i].y, corners[i].z, 0xFFFFFFFF, 0.0f, 0.0f};
        }
        unlock();
    }
    m_vTranslationOffset = position;
    m_dwStart = timeGetTime();
    m_iLastFrame = -1;
}

void FxSpriteQuad::setAnimation(DWORD frameMilliseconds, int columns, int rows) {
    // A frame of no time or a sheet of no cells would divide by zero.
    m_dwFrameMilliseconds = frameMilliseconds > 0 ? frameMilliseconds : 1;
    m_iColumns = columns > 0 ? columns : 1;
    m_iRows = rows > 0 ? rows : 1;
    // draw() takes the remainder by this count, so setAnimation has to run before the first draw,
    // as the constructor sees to.
    m_iFrameCount = m_iColumns * m_iRows;
    m_fCellWidth = 1.0f / static_cast<float>(m_iColumns);
    m_fCellHeight = 1.0f / static_cast<float>(m_iRows);
    m_iLastFrame = -1;
}

void FxSpriteQuad::showCell(int frame) {
    FxVertex* vertices = lock();
    if (vertices == nullptr) {
        return;
    }
    // Cells are numbered row by row: in a 2 x 2 sheet frame 2 is column 0, row 1, covering u 0 to
    // 0.5 and v 0.5 to 1.
    const float column = static_cast<float>(frame % m_iColumns);
    const float row = static_cast<float>(frame / m_iColumns);
    const float us[4] = {column + 1.0f, column, column + 1.0f, column};
    const float vs[4] = {row + 1.0f, row + 1.0f, row, row};
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = us[i] * m_fCellWidth;
        vertices[i].v = vs[i] * m_fCellHeight;
    }
    unlock();
}

void FxSpriteQuad::draw() {
    // Unsigned subtraction keeps the age right when the millisecond clock wraps.
    const DWORD age = timeGetTime() - m_dwStart;
    const int frame = static_cast<int>((age / m_dwFrameMilliseconds) % static_cast<DWORD>(m_iFrameCount));
    // The coordinates change only with the cell, while the alpha below is rewritten at every draw.
    if (frame != m_iLastFrame) {
        showCell(frame);
        m_iLastFrame = frame;
    }
    const float f =
        static_cast<float>(age % m_dwFrameMilliseconds) / static_cast<float>(m_dwFrameMilliseconds);
    // The squared sine rises from 0 to its peak halfway and falls back: at age 1250 with 500 ms a
    // cell, frame 2 is at f = 0.5, its brightest.
    const float s = std::sin(f * 3.141529f);
    const auto alpha = static_cast<DWORD>(255.0f * s * s);
    if (FxVertex* vertices = lock()) {
        for (int i = 0; i < 4; ++i) {
            vertices[i].colour = alpha << 24 | 0xFFFFFF;
        }
        unlock();
    }
    FxPrimitive::draw();
}
