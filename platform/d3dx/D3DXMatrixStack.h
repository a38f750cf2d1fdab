#pragma once
// ID3DXMatrixStack: a stack of matrices whose top starts as the identity. The plain operations
// multiply on the right (top = top x M: M applies after the top, in the parent's frame), the *Local
// ones on the left (top = M x top: M applies first, in the top's own frame).

#include "platform/d3dx/D3DXMath.h"

#include <vector>

class ID3DXMatrixStack {
public:
    ID3DXMatrixStack(const ID3DXMatrixStack&) = delete;
    ID3DXMatrixStack& operator=(const ID3DXMatrixStack&) = delete;

    ULONG AddRef();
    ULONG Release();

    // Push copies the top; Pop refuses to remove the last entry (D3DERR_INVALIDCALL).
    HRESULT Push();
    HRESULT Pop();
    HRESULT LoadIdentity();
    HRESULT LoadMatrix(const D3DXMATRIX* m);
    HRESULT MultMatrix(const D3DXMATRIX* m);
    HRESULT MultMatrixLocal(const D3DXMATRIX* m);
    HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle);
    HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, float angle);
    HRESULT RotateYawPitchRoll(float yaw, float pitch, float roll);
    HRESULT RotateYawPitchRollLocal(float yaw, float pitch, float roll);
    HRESULT Scale(float x, float y, float z);
    HRESULT ScaleLocal(float x, float y, float z);
    HRESULT Translate(float x, float y, float z);
    HRESULT TranslateLocal(float x, float y, float z);
    D3DXMATRIX* GetTop();

private:
    friend HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
    ID3DXMatrixStack();
    ~ID3DXMatrixStack() = default;

    ULONG m_refs = 1;
    std::vector<D3DXMATRIX> m_stack;
};

HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
