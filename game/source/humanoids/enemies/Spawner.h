#pragma once
// A script that spawns monsters of a selected class into its entity's world.
#include <glm/glm.hpp>
#include <rttr/type>

#include "core/ecs/BehaviorScript.h"

class Spawner : public BehaviorScript
{
public:
    explicit Spawner(Entity* pOwner);

    // Pending in the world until its next pre-tick; null when the type cannot be spawned.
    Entity* SpawnMonster(const glm::vec3& position);

    const rttr::type& GetMonsterType() const { return m_MonsterType; }
    void SetMonsterType(const rttr::type& type) { m_MonsterType = type; }

    RTTR_ENABLE(BehaviorScript)

private:
    rttr::type m_MonsterType;
};
