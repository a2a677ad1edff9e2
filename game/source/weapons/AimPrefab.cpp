/*
 * Builds an entity that carries a voxel model, loaded at construction, and places it once it
 * starts.
 */
#include "weapons/AimPrefab.h"

#include <rttr/registration>

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"

// The renderer is added in the initializer list because the body already uses it.
AimPrefab::AimPrefab(World* pWorld) : Entity(pWorld), m_pRenderer(AddComponent<VoxRenderer>())
{
    SetName("Aim");
    m_pRenderer->SetFile(kModelPath);
    m_pRenderer->SetLimitRotationAngle(0);
}

void AimPrefab::Start()
{
    // The base start runs before the marker is moved 20 units along z.
    Entity::Start();
    m_pTransform->SetPosition({0.0f, 0.0f, 20.0f}, true);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<AimPrefab>("AimPrefab")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}
