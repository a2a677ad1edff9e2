// A text written into a TextOutput is the text the JSON library's own buffer holds for the same events,
// whatever room was expected at the start: none, too little (the string grows while it is written,
// also by more than it holds at once) or the whole length.
#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/serialization/TextOutput.h"

namespace
{
std::string LibraryText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

TEST(TextOutput, HoldsTheLibrarysTextForAnyExpectedLength)
{
    rapidjson::Document document;
    document.Parse(R"({"a":[1,-2.5,true,null,"x\"\n\u0001"],"b":{}})");
    rapidjson::Value& array = document["a"];
    array.PushBack(rapidjson::Value(std::string(5000, 'q').c_str(), document.GetAllocator()), document.GetAllocator());
    const std::string expected = LibraryText(document);

    for (const size_t uiExpectedLength : {size_t{0}, size_t{1}, size_t{40}, expected.size()})
    {
        TextOutput output(uiExpectedLength);
        rapidjson::Writer<TextOutput> writer(output);
        ASSERT_TRUE(document.Accept(writer)) << uiExpectedLength;
        EXPECT_EQ(output.TakeText(), expected) << uiExpectedLength;
    }
}

TEST(TextOutput, TakingTheTextLeavesTheOutputEmpty)
{
    TextOutput output(16);
    output.Put('a');
    EXPECT_EQ(output.TakeText(), "a");
    EXPECT_EQ(output.TakeText(), "");
    output.Put('b');
    EXPECT_EQ(output.TakeText(), "b");
}
} // namespace
