#pragma once
// A value that names a reflected class: a designer picks the class in the inspector, the choice is
// stored by the class's registered name, and code creates objects of it at run time. TSubclass
// narrows the choice to a base class and the classes derived from it.
#include <string>

#include <rttr/type>

class Entity;

class VClass
{
    RTTR_ENABLE()
public:
    VClass();
    virtual ~VClass() = default;
    VClass(const VClass&) = default;
    VClass& operator=(const VClass&) = default;

    // Accepts the named class when it is the selected class or derives from it.
    virtual void SetTypeByName(const std::string& name);
    virtual bool Instantiate() { return false; }
    virtual bool InstantiateSelected() { return false; }
    // Accepts a valid class that is VClass or derives from it.
    virtual void SetInstantiateType(const rttr::type& type);
    virtual bool IsSame() const { return false; }
    virtual rttr::type GetType() const { return m_Type; }
    virtual rttr::type GetInnerType() const { return m_Type; }
    virtual rttr::array_range<rttr::type> GetDerivedTypes() const { return m_Type.get_derived_classes(); }

    // The entity whose component or entity property holds this value, so that an edit of one of its
    // fields knows which entity it changes.
    void SetOwner(Entity* pOwner) { m_pEntityRef = pOwner; }
    Entity* GetOwner() const { return m_pEntityRef; }

    const std::string& GetInstantiateType() const { return m_sTypeName; }
    bool IsSubClass() const { return m_bIsSubClass; }

    bool m_bShouldInstantiate = false;
    Entity* m_pEntityRef = nullptr;

protected:
    // The selected class becomes the type and the stored name the given text.
    void Accept(const rttr::type& type, const std::string& name);

    bool m_bIsSubClass = false;
    rttr::type m_Type;
    std::string m_sTypeName;
};
