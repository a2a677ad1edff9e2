// Member names are compared a word at a time: texts of every length up to three words are equal only
// when every character is, wherever the one that differs stands.
#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "core/serialization/JsonHelpers.h"

namespace
{
TEST(JsonHelpers, NamesAreEqualOnlyWhenEveryCharacterIs)
{
    for (size_t length = 0; length <= 24; ++length)
    {
        const std::string text(length, 'n');
        const rapidjson::Value name(rapidjson::StringRef(text.data(), static_cast<rapidjson::SizeType>(length)));
        EXPECT_TRUE(JsonHelpers::NameIs(name, text.data(), length)) << length;
        EXPECT_FALSE(JsonHelpers::NameIs(name, (text + "n").data(), length + 1)) << length;
        for (size_t position = 0; position < length; ++position)
        {
            std::string other = text;
            other[position] = 'm';
            EXPECT_FALSE(JsonHelpers::NameIs(name, other.data(), length)) << length << " at " << position;
        }
    }
}
} // namespace
