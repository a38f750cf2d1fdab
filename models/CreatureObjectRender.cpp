// CCreatureObject: drawing. The main pass draws the bins of the main draw list with the creature's state
// block, the blink light, the transparency and each body slot's injury texture on stage 1, then the
// objects hung on its bones; the double-sided pass draws the second buffer without culling. Every state
// the drawing changes is set back afterwards.

#include "engine/Log.h"
#include "models/CreatureObject.h"
#include "models/PointBody.h"
#include "models/Skeleton.h"
#include "platform/d3d8/D3D8Errors.h"

#include <algorithm>

namespace {

// Draws the creature by walking the draw lists and issuing one triangle-list call per bin,
// starting at the place the last fill gave that bin. Render is the entry point: it updates the
// level of detail, sets the world matrix, and then picks the debug, main and double-sided passes
// by flags. Both passes capture the device state before they apply the model's own block and put
// it back at the end. RenderGeometry sends the same triangles without textures or state, and the
// bounds query places attached objects much as drawing does.
constexpr char kRenderTag[] = "CreatureRender";

// The material texture of a bin, or null.
IDirect3DTexture8* binTexture(const st_material& bin, MeshMaterial* materials, int materialCount) {
    // A negative material counts as material 0, as it does when the faces are binned.
    const int32_t index = std::max(bin.iMaterial, 0);
    if (index >= materialCount) {
        return nullptr;
    }
    const MeshMaterial& material = materials[index];
    return material.pFirst ? material.pFirst->pTexture : nullptr;
}

// The body slot of a bin's first triangle; -1 for none.
int32_t binSlot(const st_material& bin) {
    // The triangles of a bin come from one slot group, so the first can answer for the rest.
    return bin.Triangles.empty() ? -1 : bin.Triangles.front().pFace->iBodySlot;
}

} // namespace

void CCreatureObject::LogRenderFailure(HRESULT result) const {
    // Success is ignored here, so callers can wrap a device call without testing its result.
    if (FAILED(result)) {
        logDebug("%s: %s", kRenderTag, DXGetErrorString8(result));
    }
}

// Light 1 off, and light 0 darkened and tinted by the lit blink colour, without specular; the caller
// sets both back after the draw.
void CCreatureObject::ApplyBlink(D3DLIGHT8& saved, BOOL& light1) {
    // Preset to FALSE so that a failed query counts as light 1 being off, and the caller then does
    // not switch it on.
    light1 = FALSE;
    m_pDevice->GetLightEnable(1, &light1);
    if (light1) {
        m_pDevice->LightEnable(1, FALSE);
    }
    // The light is saved before it is changed; the caller needs this copy to restore it.
    m_pDevice->GetLight(0, &saved);
    D3DLIGHT8 light = BlinkLight(saved, m_dwLitBlinkColour);
    light.Specular = {0.0f, 0.0f, 0.0f, 0.0f};
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    m_pDevice->SetLight(0, &light);
}

D3DCOLOR CCreatureObject::TextureFactor() const {
    const float opacity = std::clamp(1.0f - m_fTransparency, 0.0f, 1.0f);
    // Only the alpha byte is filled: transparency 0.5 gives 127, so 0x7F000000. The clamp keeps a
    // transparency above 1 at alpha 0.
    return static_cast<D3DCOLOR>(opacity * 255.0f) << 24;
}

// Scaling by the model's scale (when asked) x the bone's world matrix x the model's world matrix.
D3DXMATRIX CCreatureObject::AttachmentPlacement(const BoneNode* bone, bool scaled, bool world) const {
    D3DXMATRIX placement = bone->getWorldMatrix();
    if (scaled) {
        D3DXMATRIX scaling;
        D3DXMatrixScaling(&scaling, m_fScale, m_fScale, m_fScale);
        // With Direct3D's row vectors the left matrix applies first, so the object is scaled in
        // its own space before the bone turns and moves it.
        D3DXMatrixMultiply(&placement, &scaling, &placement);
    }
    if (world) {
        D3DXMatrixMultiply(&placement, &placement, &m_mWorld);
    }
    return placement;
}

void CCreatureObject::RenderAttachments(bool geometryOnly) {
    for (const BoneAttachment& attachment : m_Attachments) {
        // Tested before the placement is built, so the bone is read only for entries that have
        // something to draw.
        if (attachment.Objects.empty()) {
            continue;
        }
        const D3DXMATRIX placement = AttachmentPlacement(attachment.pBone, !geometryOnly, true);
        for (CMeshObject* object : attachment.Objects) {
            object->SetTransform(placement, 1.0f);
            if (geometryOnly) {
                object->RenderGeometry();
            } else {
                object->Render();
            }
        }
    }
}

// Needs a skeleton, which Render checks. It runs before the passes, so the four render states it
// saves must be back in place when they start.
void CCreatureObject::RenderSkeletonDebug() {
    IDirect3DDevice8* d = m_pDevice;
    DWORD fill = 0, cull = 0, colourVertex = 0, lighting = 0;
    d->GetRenderState(D3DRS_FILLMODE, &fill);
    d->GetRenderState(D3DRS_CULLMODE, &cull);
    d->GetRenderState(D3DRS_COLORVERTEX, &colourVertex);
    d->GetRenderState(D3DRS_LIGHTING, &lighting);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With no texture and lighting off, the lines show their plain vertex colours.
    d->SetTexture(0, nullptr);
    m_pSkeleton->drawBones();
    if (m_bDrawPointBodies != 0) {
        for (CPointBody* body : m_pSkeleton->getPointBodies()) {
            body->setDevice(d);
            body->drawDebug(m_fScale);
        }
    }
    d->SetRenderState(D3DRS_FILLMODE, fill);
    d->SetRenderState(D3DRS_CULLMODE, cull);
    d->SetRenderState(D3DRS_COLORVERTEX, colourVertex);
    d->SetRenderState(D3DRS_LIGHTING, lighting);
}

void CCreatureObject::RenderMainPass() {
    IDirect3DDevice8* d = m_pDevice;
    // The capture must come before the model block is applied, or the block applied at the end
    // would hold the model's states instead of the caller's.
    LogRenderFailure(d->CaptureStateBlock(m_dwSavedStateBlock));
    LogRenderFailure(d->ApplyStateBlock(m_dwModelStateBlock));
    // Set after the model block, so that the block cannot override it. The lit diffuse then comes
    // from the vertex colour.
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    const bool blink = m_bBlinkOn != 0;
    D3DLIGHT8 light0{};
    BOOL light1 = FALSE;
    if (blink) {
        ApplyBlink(light0, light1);
    }
    // An exact test: any transparency other than 0 keeps blending on for the whole pass, while an
    // opaque creature blends only its injured bins.
    const bool opaque = m_fTransparency == 0.0f;
    d->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor());
    if (!opaque) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    }
    if (m_pMainBuffer != nullptr) {
        d->SetStreamSource(0, m_pMainBuffer, sizeof(CreatureVertex));
        d->SetVertexShader(kCreatureVertexFormat);
        IDirect3DTexture8* bound = nullptr;
        for (const st_material* bin : m_MainDrawList) {
            IDirect3DTexture8* texture = binTexture(*bin, GetMaterials(), GetMaterialCount());
            // The bound texture is remembered so that neighbouring bins with the same one do not
            // set it again.
            if (texture != nullptr && texture != bound) {
                LogRenderFailure(d->SetTexture(0, texture));
                bound = texture;
            }
            d->SetTexture(1, nullptr);
            const int32_t slot = binSlot(*bin);
            bool injured = false;
            // Faces without a body slot carry a negative number, and the test keeps it from
            // indexing the injuries.
            if (slot >= 0 && slot < kBodySlotCount) {
                IDirect3DTexture8* injury = m_aInjuries[static_cast<size_t>(slot)].Current();
                if (injury != nullptr) {
                    // Stage 1 mixes the injury texture over the skin by the injury texture's own
                    // alpha.
                    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
                    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                    LogRenderFailure(d->SetTexture(1, injury));
                    injured = true;
                } else {
                    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
                    if (opaque) {
                        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                    }
                }
            }
            // The start is counted in vertices but the length in triangles: a bin of 5 triangles
            // that starts at triangle 4 draws vertices 12 to 26.
            d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(m_iPrimitiveType),
                             static_cast<UINT>(3 * bin->iFirstTriangle), static_cast<UINT>(bin->iCount));
            // Stage 1 and blending are reset at once, so the injury does not spill over onto the
            // next bin or the attached objects.
            if (injured) {
                if (opaque) {
                    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                }
                d->SetTexture(1, nullptr);
                d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            }
        }
    }
    DWORD cull = D3DCULL_CCW;
    d->GetRenderState(D3DRS_CULLMODE, &cull);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor());
    // Drawn before the lights are restored, so objects on the bones blink together with the body.
    RenderAttachments(false);
    d->SetRenderState(D3DRS_CULLMODE, cull);
    if (blink) {
        d->SetLight(0, &light0);
        // Light 1 is switched back on only if ApplyBlink found it on.
        if (light1) {
            d->LightEnable(1, TRUE);
        }
    }
    LogRenderFailure(d->ApplyStateBlock(m_dwSavedStateBlock));
}

// Needs the second buffer, which Render checks. This pass applies neither the blink nor the
// transparency, and draws no attached objects.
void CCreatureObject::RenderSecondPass() {
    IDirect3DDevice8* d = m_pDevice;
    LogRenderFailure(d->CaptureStateBlock(m_dwSavedStateBlock));
    LogRenderFailure(d->ApplyStateBlock(m_dwModelStateBlock));
    DWORD cull = D3DCULL_CCW;
    d->GetRenderState(D3DRS_CULLMODE, &cull);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetStreamSource(0, m_pSecondBuffer, sizeof(CreatureVertex));
    d->SetVertexShader(kCreatureVertexFormat);
    d->SetTexture(0, nullptr);
    IDirect3DTexture8* bound = nullptr;
    for (const st_material* bin : m_SecondDrawList) {
        IDirect3DTexture8* texture = binTexture(*bin, GetMaterials(), GetMaterialCount());
        if (texture != nullptr && texture != bound) {
            d->SetTexture(0, texture);
            bound = texture;
        }
        d->SetTexture(1, nullptr);
        const int32_t slot = binSlot(*bin);
        IDirect3DTexture8* injury =
            slot >= 0 && slot < kBodySlotCount ? m_aInjuries[static_cast<size_t>(slot)].Current() : nullptr;
        if (injury != nullptr) {
            d->SetTexture(1, injury);
        }
        d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(m_iPrimitiveType),
                         static_cast<UINT>(3 * bin->iFirstTriangle), static_cast<UINT>(bin->iCount));
        if (injury != nullptr) {
            d->SetTexture(1, nullptr);
        }
    }
    d->SetRenderState(D3DRS_CULLMODE, cull);
    LogRenderFailure(d->ApplyStateBlock(m_dwSavedStateBlock));
}

void CCreatureObject::Render() {
    if (m_pDevice == nullptr) {
        return;
    }
    if (m_bProgressive != 0) {
        // Done before any drawing, so the passes see the bins of the current level.
        UpdateLod();
    }
    m_pDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
    if (m_pSkeleton != nullptr && m_bShowSkeleton != 0) {
        RenderSkeletonDebug();
    }
    // The main pass also draws the attached objects, so skipping it hides them as well.
    if (m_bShadeFlag != 0 && m_bDrawOptionB == 0) {
        RenderMainPass();
    }
    if (m_bShadeFlag != 0 && m_bDrawOptionA != 0 && m_pSecondBuffer != nullptr) {
        RenderSecondPass();
    }
    // A blink lasts for one drawn frame and has to be requested again for the next. Without a
    // device the early return leaves it pending.
    m_bBlinkOn = 0;
}

// Draws what the main buffer currently holds, without updating the level of detail. The caller
// must set the world matrix and render states for the body; the double-sided parts are not drawn.
void CCreatureObject::RenderGeometry() {
    if (m_pDevice == nullptr) {
        return;
    }
    if (m_pMainBuffer != nullptr) {
        m_pDevice->SetStreamSource(0, m_pMainBuffer, sizeof(CreatureVertex));
        m_pDevice->SetVertexShader(kCreatureVertexFormat);
        for (const st_material* bin : m_MainDrawList) {
            m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(3 * bin->iFirstTriangle),
                                     static_cast<UINT>(bin->iCount));
        }
    }
    RenderAttachments(true);
}

void CCreatureObject::GetBoundsWithAttachments(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
    // This gives both corners their first values; the loop below only widens them, so it has to
    // come first.
    GetPoseBounds(minimum, maximum);
    for (const BoneAttachment& attachment : m_Attachments) {
        if (attachment.Objects.empty()) {
            continue;
        }
        // The model's world matrix is left out, so the result stays in the space of the pose
        // bounds.
        const D3DXMATRIX placement = AttachmentPlacement(attachment.pBone, true, false);
        for (CMeshObject* object : attachment.Objects) {
            // This leaves the object with a placement that lacks the world matrix;
            // RenderAttachments sets it again before drawing.
            object->SetTransform(placement, 1.0f);
            D3DXVECTOR3 low, high;
            object->GetBoundingBox(&low, &high);
            for (const D3DXVECTOR3& corner : {low, high}) {
                D3DXVECTOR3 placed;
                D3DXVec3TransformCoord(&placed, &corner, &placement);
                D3DXVec3Minimize(minimum, minimum, &placed);
                D3DXVec3Maximize(maximum, maximum, &placed);
            }
        }
    }
}
