/*
 * Gives screen text a single scale number on top of its entity's transform, which is the only
 * place the scale is stored. Reading it takes one number from the world scale, and writing it
 * replaces the scale of the transform. The remaining settings are plain fields that reflection
 * accesses directly.
 */
#include "core/ecs/components/TextRenderer.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/serialization/TypedAccess.h"

float TextRenderer::GetScale() const
{
    const glm::vec3& scale = m_pTransform->GetWorldScale();
    // A world scale of (2, 1, 3) reads as 1.
    return std::min({scale.x, scale.y, scale.z});
}

void TextRenderer::SetScale(float fScale)
{
    // All three axes get the same value, so earlier uneven proportions of the transform are lost.
    m_pTransform->SetScale(glm::vec3(fScale), false);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<TextRenderer>("TextRenderer")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Text", (&TextRenderer::m_sText), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Color", (&TextRenderer::m_Color), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Wrap", (&TextRenderer::m_bWrap), metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Alignment", &TextRenderer::m_uiAlignment)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Screen Alignment", &TextRenderer::m_uiScreenAlignment)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Scale with Screen", (&TextRenderer::m_bScaleWithScreen),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Scale", (&TextRenderer::GetScale, &TextRenderer::SetScale),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
