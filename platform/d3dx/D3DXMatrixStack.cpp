/*
 * Keeps a reference-counted stack of matrices whose current entry is the back of a vector. The
 * constructor puts one entry in and Pop keeps the last, so the other methods can use back()
 * without an emptiness check. The rotate, scale and translate calls build a temporary matrix and
 * hand it to MultMatrix or MultMatrixLocal, which update the top in place.
 */
#include "platform/d3dx/D3DXMatrixStack.h"

#include "platform/d3d8/D3D8Types.h"

ID3DXMatrixStack::ID3DXMatrixStack() {
    D3DXMATRIX identity;
    m_stack.push_back(*D3DXMatrixIdentity(&identity));
}

ULONG ID3DXMatrixStack::AddRef() {
    return ++m_refs;
}

ULONG ID3DXMatrixStack::Release() {
    // The count is copied to a local because the member no longer exists once the object has
    // deleted itself.
    const ULONG refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

HRESULT ID3DXMatrixStack::Push() {
    // Passing an element of the same vector is allowed: push_back copes with it even when it
    // reallocates.
    m_stack.push_back(m_stack.back());
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::Pop() {
    if (m_stack.size() <= 1) {
        return D3DERR_INVALIDCALL;
    }
    m_stack.pop_back();
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::LoadIdentity() {
    D3DXMatrixIdentity(&m_stack.back());
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::LoadMatrix(const D3DXMATRIX* m) {
    if (!m) {
        return D3DERR_INVALIDCALL;
    }
    m_stack.back() = *m;
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::MultMatrix(const D3DXMATRIX* m) {
    if (!m) {
        return D3DERR_INVALIDCALL;
    }
    // The top is both input and output, which D3DXMatrixMultiply supports.
    D3DXMatrixMultiply(&m_stack.back(), &m_stack.back(), m);
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::MultMatrixLocal(const D3DXMATRIX* m) {
    if (!m) {
        return D3DERR_INVALIDCALL;
    }
    D3DXMatrixMultiply(&m_stack.back(), m, &m_stack.back());
    return D3D_OK;
}

HRESULT ID3DXMatrixStack::RotateAxis(const D3DXVECTOR3* axis, float angle) {
    D3DXMATRIX m;
    // A null axis yields the identity, so the top keeps its value and the call still succeeds.
    return MultMatrix(D3DXMatrixRotationAxis(&m, axis, angle));
}

HRESULT ID3DXMatrixStack::RotateAxisLocal(const D3DXVECTOR3* axis, float angle) {
    D3DXMATRIX m;
    return MultMatrixLocal(D3DXMatrixRotationAxis(&m, axis, angle));
}

HRESULT ID3DXMatrixStack::RotateYawPitchRoll(float yaw, float pitch, float roll) {
    D3DXMATRIX m;
    return MultMatrix(D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll));
}

HRESULT ID3DXMatrixStack::RotateYawPitchRollLocal(float yaw, float pitch, float roll) {
    D3DXMATRIX m;
    return MultMatrixLocal(D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll));
}

HRESULT ID3DXMatrixStack::Scale(float x, float y, float z) {
    D3DXMATRIX m;
    return MultMatrix(D3DXMatrixScaling(&m, x, y, z));
}

HRESULT ID3DXMatrixStack::ScaleLocal(float x, float y, float z) {
    D3DXMATRIX m;
    return MultMatrixLocal(D3DXMatrixScaling(&m, x, y, z));
}

HRESULT ID3DXMatrixStack::Translate(float x, float y, float z) {
    D3DXMATRIX m;
    return MultMatrix(D3DXMatrixTranslation(&m, x, y, z));
}

HRESULT ID3DXMatrixStack::TranslateLocal(float x, float y, float z) {
    D3DXMATRIX m;
    // With a top that scales by 2, a local move of 1 in x is scaled too and gives an offset of 2,
    // whereas Translate would give 1.
    return MultMatrixLocal(D3DXMatrixTranslation(&m, x, y, z));
}

D3DXMATRIX* ID3DXMatrixStack::GetTop() {
    // Points into the vector, so writes change the top directly. A Push may reallocate and a Pop
    // removes the entry; fetch the pointer again after either.
    return &m_stack.back();
}

// The flags are ignored. The new object already counts one reference, which the caller gives up
// through Release.
HRESULT D3DXCreateMatrixStack(DWORD, ID3DXMatrixStack** stack) {
    if (!stack) {
        return D3DERR_INVALIDCALL;
    }
    *stack = new ID3DXMatrixStack();
    return D3D_OK;
}
