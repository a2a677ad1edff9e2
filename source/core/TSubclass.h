#pragma once
// A VClass restricted to T and the classes derived from it, which can hold an instance of the
// selected class. Entity and component instances belong to their world or entity and are never
// deleted here.
#include <string>

#include <rttr/type>
#include <rttr/variant.h>

#include "core/VClass.h"

namespace vclass
{
// A new object of the class made by its argument-less constructor that returns a raw pointer; an
// empty variant when the class has none.
rttr::variant CreateRawInstance(const rttr::type& type);

template <typename T>
T* CreateInstanceOf(const rttr::type& type)
{
    rttr::variant instance = CreateRawInstance(type);
    bool bConverted = false;
    T* pInstance = instance.is_valid() ? instance.convert<T*>(&bConverted) : nullptr;
    return bConverted ? pInstance : nullptr;
}
// Whether objects of the type are owned by a world or an entity.
bool IsOwnedByEngine(const rttr::type& type);
} // namespace vclass

template <typename T>
class TSubclass : public VClass
{
    RTTR_ENABLE(VClass)
public:
    TSubclass()
    {
        m_bIsSubClass = true;
        m_Type = rttr::type::get<T>();
        m_sTypeName = m_Type.get_name().to_string();
    }
    ~TSubclass() override { ReleaseInstance(); }
    // A copy never shares the instance: it makes its own from the copied name.
    TSubclass(const TSubclass& other) : VClass(other) { CopyInstanceFrom(other); }
    TSubclass& operator=(const TSubclass& other)
    {
        if (this != &other)
        {
            ReleaseInstance();
            VClass::operator=(other);
            CopyInstanceFrom(other);
        }
        return *this;
    }

    void SetTypeByName(const std::string& name) override
    {
        m_Type = rttr::type::get<T>();
        const rttr::type named = rttr::type::get_by_name(name);
        if (named.is_valid() && (named == m_Type || named.is_derived_from(m_Type)))
            Accept(named, name);
    }
    bool Instantiate() override { return InstantiateAs(rttr::type::get<T>()); }
    bool InstantiateSelected() override { return InstantiateAs(m_Type); }
    void SetInstantiateType(const rttr::type& type) override
    {
        const rttr::type base = rttr::type::get<T>();
        if (type.is_valid() && (type == base || type.is_derived_from(base)))
            Accept(type, type.get_name().to_string());
    }
    bool IsSame() const override { return m_Type == rttr::type::get<T>(); }
    rttr::type GetInnerType() const override { return rttr::type::get<T>(); }
    rttr::array_range<rttr::type> GetDerivedTypes() const override
    {
        return rttr::type::get<T>().get_derived_classes();
    }

    T* GetInstance() const { return m_pInstance; }

private:
    bool InstantiateAs(const rttr::type& type)
    {
        ReleaseInstance();
        m_pInstance = vclass::CreateInstanceOf<T>(type);
        return m_pInstance != nullptr;
    }
    void CopyInstanceFrom(const TSubclass& other)
    {
        m_pInstance = nullptr;
        if (other.m_pInstance)
            m_pInstance = vclass::CreateInstanceOf<T>(rttr::type::get_by_name(m_sTypeName));
    }
    void ReleaseInstance()
    {
        if (m_pInstance && !vclass::IsOwnedByEngine(rttr::type::get<T>()))
            delete m_pInstance;
        m_pInstance = nullptr;
    }

    T* m_pInstance = nullptr;
};
