/*
 * Creates monsters by runtime type: the constructor selects Monster, SetMonsterType can replace
 * it, and SpawnMonster hands the choice to the owner's world, unrotated and at scale 1. Without an
 * owner or a world it returns null.
 */
#include "humanoids/enemies/Spawner.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "humanoids/enemies/Monster.h"

Spawner::Spawner(Entity* pOwner) : BehaviorScript(pOwner), m_MonsterType(rttr::type::get<Monster>()) {}

Entity* Spawner::SpawnMonster(const glm::vec3& position)
{
    World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
    if (!pWorld)
        return nullptr;
    return pWorld->SpawnEntity(m_MonsterType, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Spawner>("Spawner")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr);
}
