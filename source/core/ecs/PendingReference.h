#pragma once
// An entity or component reference read from a file and not yet connected: the world connects it at
// the end of its next pre-tick, once its target is active.
#include <cstdint>
#include <limits>

#include <rttr/instance.h>
#include <rttr/property.h>
#include <rttr/type>

struct PendingReference
{
    static constexpr uint64_t kNoEntity = std::numeric_limits<uint64_t>::max();

    // The object holding the property.
    rttr::instance m_Instance;
    rttr::property m_Property;
    // The referenced value's declared type: a pointer to Entity or Component or a subclass of either.
    rttr::type m_Type;
    uint64_t m_uiEntityID = kNoEntity;
    // The element of a sequential container, or -1 for a plain property.
    int32_t m_iIndex = -1;
};
