#pragma once
// A property's value read and written straight on its object, beside the reflection's own access: the
// accessors are bound at compile time, so the serializer's read or write of a plain value makes no
// variant, checks no argument and looks up no type. Registered as the property's metadata by
// KM_PROPERTY; a property without it is read and written through the reflection as before.
#include <type_traits>
#include <utility>

#include <rttr/type>

struct TypedAccess
{
    static constexpr char MetadataKey[] = "TypedAccess";

    // Null when the property has none.
    static const TypedAccess* Of(const rttr::property& property);

    // The holder's object as the accessors' class, adjusted as the reflection adjusts it (a property
    // of a base class on a derived object held through another base); null when it is none.
    void* (*m_pObjectOf)(const rttr::instance& holder);
    rttr::type (*m_pValueType)();
    // Both values are of the value type: the getter's copy is assigned to *pOutValue, the setter
    // takes *pValue by moving from it.
    void (*m_pGet)(const void* pObject, void* pOutValue);
    void (*m_pSet)(void* pObject, void* pValue);
};

namespace TypedAccessBinding
{
template <typename Member>
struct MemberTraits;
template <typename Class_, typename Value_>
struct MemberTraits<Value_ Class_::*>
{
    using Class = Class_;
    using Value = Value_;
};

template <typename Getter>
struct GetterTraits;
template <typename Class_, typename Result>
struct GetterTraits<Result (Class_::*)() const>
{
    using Class = Class_;
    using Value = std::remove_cvref_t<Result>;
};
template <typename Class_, typename Result>
struct GetterTraits<Result (Class_::*)() const noexcept> : GetterTraits<Result (Class_::*)() const>
{
};
template <typename Class_, typename Result>
struct GetterTraits<Result (Class_::*)()> : GetterTraits<Result (Class_::*)() const>
{
};
template <typename Class_, typename Result>
struct GetterTraits<Result (Class_::*)() noexcept> : GetterTraits<Result (Class_::*)() const>
{
};

template <typename Class>
void* ObjectOf(const rttr::instance& holder)
{
    return holder.try_convert<Class>();
}

template <typename Value>
rttr::type ValueType()
{
    return rttr::type::get<Value>();
}

template <auto... Accessors>
struct Bound;

template <auto Member>
struct Bound<Member>
{
    using Class = typename MemberTraits<decltype(Member)>::Class;
    using Value = typename MemberTraits<decltype(Member)>::Value;
    static void Get(const void* pObject, void* pOutValue)
    {
        *static_cast<Value*>(pOutValue) = static_cast<const Class*>(pObject)->*Member;
    }
    static void Set(void* pObject, void* pValue)
    {
        static_cast<Class*>(pObject)->*Member = std::move(*static_cast<Value*>(pValue));
    }
};

template <auto Getter, auto Setter>
struct Bound<Getter, Setter>
{
    using Class = typename GetterTraits<decltype(Getter)>::Class;
    using Value = typename GetterTraits<decltype(Getter)>::Value;
    static void Get(const void* pObject, void* pOutValue)
    {
        // The reflection calls a non-const getter on the same object; so does this.
        *static_cast<Value*>(pOutValue) = (const_cast<Class*>(static_cast<const Class*>(pObject))->*Getter)();
    }
    static void Set(void* pObject, void* pValue)
    {
        (static_cast<Class*>(pObject)->*Setter)(std::move(*static_cast<Value*>(pValue)));
    }
};

template <auto... Accessors>
inline constexpr TypedAccess Of{
    &ObjectOf<typename Bound<Accessors...>::Class>, &ValueType<typename Bound<Accessors...>::Value>,
    &Bound<Accessors...>::Get, &Bound<Accessors...>::Set};
} // namespace TypedAccessBinding

#define KM_PROPERTY_ACCESSORS(...) __VA_ARGS__
// A property registered with the reflection and with typed access, its accessors named once, in
// parentheses, followed by the property's own metadata if any:
//     .KM_PROPERTY("Name", (&Class::GetName, &Class::SetName), metadata("Key", value))
#define KM_PROPERTY(name, accessors, ...)                                                                             \
    property(name, KM_PROPERTY_ACCESSORS accessors)(                                                                   \
        ::rttr::metadata(TypedAccess::MetadataKey, &TypedAccessBinding::Of<KM_PROPERTY_ACCESSORS accessors>)         \
            __VA_OPT__(, ) __VA_ARGS__)
