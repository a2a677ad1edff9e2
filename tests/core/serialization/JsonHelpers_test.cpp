// Member names are compared a word at a time: texts of every length up to three words are equal only
// when every character is, wherever the one that differs stands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "core/serialization/JsonHelpers.h"

namespace
{
// Exactly the text's bytes on the heap, so that a read past either text is caught by the address checks
// (a string's own buffer would hold a short text inline, a long one with its terminator after it).
std::unique_ptr<char[]> ExactCopy(const std::string& text)
{
    auto pCopy = std::make_unique<char[]>(text.size());
    std::memcpy(pCopy.get(), text.data(), text.size());
    return pCopy;
}

TEST(JsonHelpers, NamesAreEqualOnlyWhenEveryCharacterIs)
{
    for (size_t length = 0; length <= 24; ++length)
    {
        const std::string text(length, 'n');
        const std::unique_ptr<char[]> pName = ExactCopy(text);
        const std::unique_ptr<char[]> pSame = ExactCopy(text);
        const rapidjson::Value name(rapidjson::StringRef(pName.get(), static_cast<rapidjson::SizeType>(length)));
        EXPECT_TRUE(JsonHelpers::NameIs(name, pSame.get(), length)) << length;
        EXPECT_FALSE(JsonHelpers::NameIs(name, ExactCopy(text + "n").get(), length + 1)) << length;
        for (size_t position = 0; position < length; ++position)
        {
            std::string other = text;
            other[position] = 'm';
            EXPECT_FALSE(JsonHelpers::NameIs(name, ExactCopy(other).get(), length)) << length << " at " << position;
        }
    }
}
} // namespace
