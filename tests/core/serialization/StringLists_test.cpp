// Lists of strings: what a stored list does to the current one, read member by member as whole
// objects are and on its own as a single property is, and how a list is written.
#include <string>
#include <vector>

#include <rttr/registration>

#include "SerializerFixture.h"

namespace
{
struct Labels
{
    std::vector<std::string> m_vItems;
};
} // namespace

RTTR_REGISTRATION
{
    rttr::registration::class_<Labels>("Labels")
        .constructor<>()(rttr::policy::ctor::as_object)
        .property("Items", &Labels::m_vItems);
}

namespace
{
using StringLists = SerializerFixture;
using List = std::vector<std::string>;

// The list takes the stored length. Reading ["p", 5, "q"] into x, y, z gives p, y, q, since the 5
// leaves the item at its index alone. Indexes past the old end have no item to keep and become
// empty strings. A value that is no array changes nothing.
TEST_F(StringLists, AStoredListTakesItsLengthAndKeepsTheCurrentItemsWhereItHoldsNoString)
{
    const struct
    {
        List m_Current;
        const char* m_pJson;
        List m_Expected;
    } cases[] = {
        {{"x", "y", "z"}, R"(["p", 5, "q"])", {"p", "y", "q"}},
        {{"x"}, R"(["p", 5, null, {}])", {"p", "", "", ""}},
        {{"x", "y"}, R"(["p"])", {"p"}},
        {{"x", "y"}, R"([])", {}},
        {{"x", "y"}, R"(["a\u0000b", "c"])", {"a", "c"}},
        {{"x", "y"}, R"("x")", {"x", "y"}},
        {{"x", "y"}, R"({"Items": 1})", {"x", "y"}},
    };
    const rttr::type type = rttr::type::get<Labels>();
    for (const auto& listCase : cases)
    {
        const rapidjson::Document json = Parse(listCase.m_pJson);
        Labels single{listCase.m_Current};
        // Here the bare list is handed over as the property's value.
        m_Serializer.ReadProperty(nullptr, json, type.get_property("Items"), single);
        EXPECT_EQ(single.m_vItems, listCase.m_Expected) << listCase.m_pJson;

        rapidjson::Document object(rapidjson::kObjectType);
        // The same value is copied into an object under its property name, so the member-by-member
        // path gets identical input and must give the same result.
        object.AddMember("Items", rapidjson::Value(json, object.GetAllocator()), object.GetAllocator());
        Labels whole{listCase.m_Current};
        m_Serializer.ReadProperties(nullptr, object, whole, type);
        EXPECT_EQ(whole.m_vItems, listCase.m_Expected) << listCase.m_pJson;
    }
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(StringLists, AListIsWrittenAsAnArrayOfItsStringsCutAtAnyNul)
{
    // The explicit length 3 keeps the NUL inside the string; without it the literal would already
    // end at b.
    Labels labels{{"a", std::string("b\0c", 3), ""}};
    rapidjson::Document document(rapidjson::kObjectType);
    m_Serializer.WriteProperties(document, labels, rttr::type::get<Labels>(), document.GetAllocator());
    EXPECT_EQ(JsonSerializer::ToCompactText(document), R"({"Items":["a","b",""]})");
}
} // namespace
