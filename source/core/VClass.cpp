/*
 * Holds the checked selection of a reflected class and the helpers TSubclass uses to create and
 * release instances. Both setters test a candidate before Accept stores it; a refused one leaves
 * the earlier selection in place.
 */
#include "core/VClass.h"

#include <rttr/registration>

#include "core/TSubclass.h"
#include "core/ecs/Entity.h"
#include "core/serialization/TypedAccess.h"

namespace
{
bool IsClassOrDerived(const rttr::type& candidate, const rttr::type& base)
{
    // An unregistered name gives an invalid type, which is refused here.
    return candidate.is_valid() && base.is_valid() && (candidate == base || candidate.is_derived_from(base));
}
} // namespace

VClass::VClass() : m_Type(rttr::type::get<VClass>()), m_sTypeName(m_Type.get_name().to_string()) {}

void VClass::SetTypeByName(const std::string& name)
{
    const rttr::type named = rttr::type::get_by_name(name);
    // The test is against the current selection, so after a derived class is chosen its base is
    // refused.
    if (IsClassOrDerived(named, m_Type))
        Accept(named, name);
}

void VClass::SetInstantiateType(const rttr::type& type)
{
    if (IsClassOrDerived(type, rttr::type::get<VClass>()))
        Accept(type, type.get_name().to_string());
}

void VClass::Accept(const rttr::type& type, const std::string& name)
{
    // Type and name must change together: TSubclass looks the name up again when it copies an
    // instance.
    m_Type = type;
    m_sTypeName = name;
}

rttr::variant vclass::CreateRawInstance(const rttr::type& type)
{
    if (!type.is_valid())
        return {};
    for (const rttr::constructor& constructor : type.get_constructors())
    {
        const rttr::type made = constructor.get_instantiated_type();
        // Skips constructors that take arguments and those returning an object or a smart pointer,
        // whose lifetime would be tied to the variant. VClass registers just those two kinds, so
        // it yields an empty variant.
        if (!constructor.get_parameter_infos().empty() || !made.is_pointer() || made.is_wrapper())
            continue;
        rttr::variant instance = constructor.invoke();
        if (instance.is_valid())
            return instance;
    }
    return {};
}

bool vclass::IsOwnedByEngine(const rttr::type& type)
{
    // TSubclass deletes its instance when this is false, so these strings must match the
    // registered names.
    return IsClassOrDerived(type, rttr::type::get_by_name("Entity")) ||
           IsClassOrDerived(type, rttr::type::get_by_name("Component"));
}

// Setting InstantiateType goes through the virtual SetTypeByName, so a TSubclass applies its own
// base class check.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<VClass>("VClass")
        .constructor<>()(policy::ctor::as_object)
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("EntityRef", &VClass::m_pEntityRef)
        .KM_PROPERTY("ShouldInstantiate", (&VClass::m_bShouldInstantiate))
        .KM_PROPERTY("InstantiateType", (&VClass::GetInstantiateType, &VClass::SetTypeByName))
        .method("Instantiate", &VClass::Instantiate)
        .method("SetInstantiateType", &VClass::SetInstantiateType)
        .property_readonly("IsSubClass", &VClass::IsSubClass)
        .property_readonly("IsSame", &VClass::IsSame)
        .method("GetInnerType", &VClass::GetInnerType)
        .method("GetDerivedTypes", &VClass::GetDerivedTypes);
}
