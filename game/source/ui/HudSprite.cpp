/*
 * Gives HUD entities one shared sprite setup, which overwrites the layout flags of a sprite
 * already there; callers must handle null.
 */
#include "ui/HudSprite.h"

#include "core/ecs/Entity.h"
#include "core/ecs/components/SpriteRenderer.h"

SpriteRenderer* TakeHudSprite(Entity& entity)
{
    auto* pSprite = entity.FindOrAddComponent<SpriteRenderer>();
    if (!pSprite)
        return nullptr;
    pSprite->m_uiAlignment = RA_CENTERED;
    pSprite->m_uiScreenAlignment = RA_CENTERED;
    pSprite->m_bUseScreenSpace = true;
    pSprite->m_bScaleWithScreen = true;
    return pSprite;
}
