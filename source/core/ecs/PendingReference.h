#pragma once
// An entity or component reference read from a file and not yet connected: the world connects it at
// the end of its next pre-tick, once its target is active.
//
// The holder is recorded by what finds it again (the id of the entity that is or owns it, and its
// class), never by its address: a holder destroyed before the pre-tick is then simply not found.
#include <cstdint>
#include <limits>

#include <rttr/property.h>
#include <rttr/type>

struct PendingReference
{
    static constexpr uint64_t kNoEntity = std::numeric_limits<uint64_t>::max();

    // The holder's dynamic class: an Entity or a Component class.
    rttr::type m_HolderType = rttr::type::get<void>();
    // The holder's own id for an entity, its owner's id for a component.
    uint64_t m_uiHolderEntityID = kNoEntity;
    bool m_bHolderIsComponent = false;
    rttr::property m_Property = rttr::type::get<void>().get_property("");
    // The referenced value's declared type: a pointer to Entity or Component or a subclass of either.
    rttr::type m_Type = rttr::type::get<void>();
    uint64_t m_uiEntityID = kNoEntity;
    // The element of a sequential container, or -1 for a plain property.
    int32_t m_iIndex = -1;
};
