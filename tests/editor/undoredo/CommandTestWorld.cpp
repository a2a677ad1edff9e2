/*
 * Finds live entities by id and lists children's names for the undo tests, and registers the test
 * classes with RTTR so that code working through reflection can create them and reach their
 * fields.
 */
#include "CommandTestWorld.h"

#include <rttr/registration>

#include "editor/undoredo/LiveEntity.h"

Entity* CommandTest::Live(uint64_t uiId) const { return FindLiveEntity(m_pWorld, uiId); }

std::vector<std::string> CommandTest::ChildNames(const Entity* pEntity) const
{
    std::vector<std::string> vNames;
    for (const Entity* pChild : pEntity->GetChildren())
        vNames.push_back(pChild->GetName());
    return vNames;
}

// Components are built from their owner as raw pointers, while Strength is built as an object
// because Marker holds it by value.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Strength>("Strength")
        .constructor<>()(policy::ctor::as_object)
        .property("Power", &Strength::m_iPower);
    registration::class_<Marker>("Marker")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .property("Level", &Marker::m_iLevel)
        .property("Target", &Marker::m_pTarget)
        .property("Anchor", &Marker::m_pAnchor)
        .property("Followers", &Marker::m_vFollowers)
        .property("Strength", &Marker::m_Strength);
    registration::class_<Badge>("Badge").constructor<Entity*>()(policy::ctor::as_raw_ptr);
}
