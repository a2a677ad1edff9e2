/*
 * Checks two rttr predicates: one tells whether a type counts as derived from another, the other
 * whether an argument of a template instance does.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/TypeTest.h"
#include "core/ecs/Entity.h"
#include "humanoids/enemies/SpiderMonster.h"

namespace
{
TEST(IsTypeDerived, ClassesPointersAndContainers)
{
    struct Case
    {
        const char* szName;
        rttr::type candidate;
        rttr::type base;
        bool bExpected;
    };
    // Pointers are looked through, so SpiderMonster* counts as derived from Entity, and a class
    // counts as derived from itself. A container as base gives false, even against the identical
    // vector type.
    const std::vector<Case> vCases{
        {"pointer to a derived class, base class", rttr::type::get<SpiderMonster*>(), rttr::type::get<Entity>(), true},
        {"base class, pointer to a derived class", rttr::type::get<Entity>(), rttr::type::get<SpiderMonster*>(), false},
        {"same class through pointers", rttr::type::get<Monster*>(), rttr::type::get<Monster*>(), true},
        {"unrelated", rttr::type::get<int>(), rttr::type::get<Entity>(), false},
        {"vector base", rttr::type::get<SpiderMonster*>(), rttr::type::get<std::vector<Entity*>>(), false},
        {"same vector as base", rttr::type::get<std::vector<Entity*>>(), rttr::type::get<std::vector<Entity*>>(), false},
        {"map base", rttr::type::get<Entity*>(), rttr::type::get<std::map<std::string, Entity*>>(), false},
    };
    for (const Case& test : vCases)
    {
        // Names the row in a failure message, since all rows share one expectation.
        SCOPED_TRACE(test.szName);
        EXPECT_EQ(IsTypeDerived(test.candidate, test.base), test.bExpected);
    }
}

TEST(IsTemplateArgumentDerived, SearchesTheArgumentsOfATemplateInstance)
{
    EXPECT_TRUE(IsTemplateArgumentDerived(rttr::type::get<std::vector<SpiderMonster*>>(), rttr::type::get<Entity>()));
    EXPECT_FALSE(IsTemplateArgumentDerived(rttr::type::get<std::vector<int>>(), rttr::type::get<Entity>()));
    // SpiderMonster* would pass IsTypeDerived against Entity, but it has no template arguments to
    // search, so the answer here is false.
    EXPECT_FALSE(IsTemplateArgumentDerived(rttr::type::get<SpiderMonster*>(), rttr::type::get<Entity>()));
}
} // namespace
