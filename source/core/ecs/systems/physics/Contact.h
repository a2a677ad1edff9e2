#pragma once
// One entry of a collider's contact list: the last manifold of a contact in which that collider is
// collider A, and whether the contact was found again in the current step.
#include "core/ecs/systems/physics/Manifold.h"

struct Contact
{
    bool m_bTouched = false;
    Manifold m_Manifold;
};
