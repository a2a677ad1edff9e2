/*
 * Compares reflected types by class, looking through pointers. The two functions call each other:
 * a sequential container as base sends the search into the candidate's template arguments.
 */
#include "core/TypeTest.h"

#include <algorithm>

bool IsTypeDerived(const rttr::type& candidate, const rttr::type& base)
{
    // The base is passed on unchanged, so the recursion ends at types without template arguments.
    if (base.is_sequential_container())
        return IsTemplateArgumentDerived(candidate, base);
    if (base.is_associative_container())
        return false;

    const rttr::type candidateClass = candidate.is_pointer() ? candidate.get_raw_type() : candidate;
    const rttr::type baseClass = base.is_pointer() ? base.get_raw_type() : base;
    if (candidateClass == baseClass)
        return true;
    // The derived list leaves out the class itself, hence the equality test above.
    const auto derived = baseClass.get_derived_classes();
    return std::find(derived.begin(), derived.end(), candidateClass) != derived.end();
}

bool IsTemplateArgumentDerived(const rttr::type& candidate, const rttr::type& base)
{
    for (const rttr::type& argument : candidate.get_template_arguments())
    {
        if (IsTypeDerived(argument, base))
            return true;
    }
    return false;
}
