/*
 * Keeps what a sprite shows and how it is placed, and holds one reference to its texture. Changing
 * the file gives that reference back and asks the resource manager, reached through the owner's
 * world, for the new texture; the destructor gives back the last one. The screen scale comes from
 * the render system that registered the sprite. Reflection reads and writes the file and the layer
 * through their accessors, so loading and clamping happen there too.
 */
#include "core/ecs/components/SpriteRenderer.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/RttrPropertyType.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/serialization/TypedAccess.h"
#include "resources/ResourceManager.h"
#include "resources/TextureReference.h"

SpriteRenderer::SpriteRenderer(Entity* pOwner) : Component(pOwner) {}

SpriteRenderer::~SpriteRenderer()
{
    if (m_pTexture)
        m_pTexture->Release();
}

void SpriteRenderer::SetFile(const std::string& sPath)
{
    if (sPath == m_sFile)
        return;
    // An empty path returns before the last line of this function, so the loaded path then names
    // the file just dropped.
    m_sLoadedPath = m_sFile;
    m_sFile = sPath;
    if (m_pTexture)
        m_pTexture->Release();
    // Cleared before the early return and the lookup, so the released pointer cannot linger when
    // no new texture is fetched.
    m_pTexture = nullptr;
    if (sPath.empty())
        return;
    World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
    if (WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr)
        m_pTexture = pServices->GetResourceManager().GetTexture(sPath);
    m_sLoadedPath = sPath;
}

glm::vec2 SpriteRenderer::GetScreenScale() const
{
    // Before a render system has registered the sprite there is no resolution to ask for, so the
    // scale stays neutral.
    if (!m_bUseScreenSpace || !m_bScaleWithScreen || !m_pRenderSystem)
        return {1.0f, 1.0f};
    return m_pRenderSystem->GetScreenScale();
}

void SpriteRenderer::SetRenderLayer(int32_t iLayer)
{
    // The limits are symmetric: 12000 becomes 9999 and -12000 becomes -9999.
    m_iRenderLayer = std::clamp(iLayer, -kMaxRenderLayer, kMaxRenderLayer);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<SpriteRenderer>("SpriteRenderer")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("File", (&SpriteRenderer::GetFile, &SpriteRenderer::SetFile),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(RPT_FILE_EXTENSION, std::string("png")))
        .KM_PROPERTY("Color", (&SpriteRenderer::m_Color), metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Alignment", &SpriteRenderer::m_uiAlignment)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Screen Alignment", &SpriteRenderer::m_uiScreenAlignment)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Use Screen Space", (&SpriteRenderer::m_bUseScreenSpace),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Scale with Screen", (&SpriteRenderer::m_bScaleWithScreen),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Enable Billboard", (&SpriteRenderer::m_bEnableBillboard),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Render Layer", (&SpriteRenderer::GetRenderLayer, &SpriteRenderer::SetRenderLayer),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Tiling", (&SpriteRenderer::m_vTiling), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Culling Start", (&SpriteRenderer::m_vCullingStart), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Culling End", (&SpriteRenderer::m_vCullingEnd), metadata("RttrAccessModifier", RAM_VISIBLE));
}
