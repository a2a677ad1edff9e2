/*
 * Registers the probe component and both entity classes with RTTR during static initialisation, so
 * code that walks reflected types can create them and reach the listed members by name. The
 * constructors yield raw pointers, so whoever creates an object through reflection must hand it to
 * an owner.
 */
#include "WorldFixture.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<DocProbe>("DocProbe")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .property("Level", &DocProbe::m_iLevel)
        .property("Partner", &DocProbe::m_pPartner)
        .property("Partner Transform", &DocProbe::m_pPartnerTransform);
    registration::class_<DocBuiltInEntity>("DocBuiltInEntity").constructor<World*>()(policy::ctor::as_raw_ptr);
    registration::class_<DocLinkedEntity>("DocLinkedEntity")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .property("Target", &DocLinkedEntity::m_pTarget)
        .property("Camera Target", &DocLinkedEntity::m_pCameraTarget)
        .property("Probe Target", &DocLinkedEntity::m_pProbeTarget)
        .property("Links", &DocLinkedEntity::m_vLinks)
        .property("Probes", &DocLinkedEntity::m_vProbes);
}
