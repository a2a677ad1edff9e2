/*
 * Builds an entity around one tinted sprite: the constructor chooses image and colour, and Start
 * sets scale, position and billboarding.
 */
#include "general/prefabs/RecallPrefab.h"

#include <rttr/registration>

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/SpriteRenderer.h"

RecallPrefab::RecallPrefab(World* pWorld) : Entity(pWorld), m_pSprite(AddComponent<SpriteRenderer>())
{
    SetName("Recall");
    // Set at construction, so a creator can change image or tint through GetSprite right away;
    // Start overwrites neither.
    m_pSprite->SetFile(kIconPath);
    m_pSprite->m_Color = VColor::FromWord(kIconColor);
}

void RecallPrefab::Start()
{
    Entity::Start();
    m_pTransform->SetScale({0.02f, 0.02f, 1.0f}, true);
    m_pTransform->SetPosition({1.0f, 10.0f, 0.0f}, true);
    m_pSprite->m_bEnableBillboard = true;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<RecallPrefab>("RecallPrefab")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
