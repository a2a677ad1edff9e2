#pragma once
// The one reflection test of "is this type that class or derived from it", shared by the component
// lookup, the serializer and the editor's property views.
#include <rttr/type>

// Pointer types are compared by the class they point to. A container type as base is never matched:
// a sequential one is searched through its template arguments, which stay containers.
bool IsTypeDerived(const rttr::type& candidate, const rttr::type& base);

// True when one of the candidate's template arguments, in order, passes IsTypeDerived against the base;
// false for a type that is no template instance.
bool IsTemplateArgumentDerived(const rttr::type& candidate, const rttr::type& base);
