// What the text reader accepts: numbers read as their correctly rounded value or refused, strings and
// keys of valid UTF-8 only, and nothing after the document but whitespace.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SerializerFixture.h"

namespace
{
using JsonText = SerializerFixture;

// The 1 stands at decimal place zeros + 1, so the value is ten to the power -(zeros + 1):
// TinyNumber(2) is "0.001" and TinyNumber(348) is 1e-349, far below the smallest positive double.
std::string TinyNumber(size_t zeros) { return "0." + std::string(zeros, '0') + "1"; }

// Underflow is no error: a number too small for a double reads as zero with its sign kept, and an
// integer past 64 bits reads as the nearest double.
TEST_F(JsonText, NumbersReadAsTheirCorrectlyRoundedValue)
{
    // The smallest positive double is about 4.94e-324, and a value below half of it rounds to
    // zero. So "0.01e-323" (1e-325) and "0.01e-322" (1e-324) give 0.0, while "0.1e-322" (1e-323)
    // gives twice that smallest step. "1e-99999999999999999999" has an exponent that no 64-bit
    // integer holds.
    const struct
    {
        std::string m_Text;
        double m_dValue;
    } cases[] = {
        {TinyNumber(348), 0.0},
        {TinyNumber(400), 0.0},
        {"-" + TinyNumber(400), -0.0},
        {TinyNumber(300), 1e-301},
        {"0.01e-323", 0.0},
        {"0.01e-322", 0.0},
        {"0.1e-322", 1e-323},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"0.30000000000000004", 0.30000000000000004},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"-9223372036854775809", -9223372036854775808.0},
        {"1e-99999999999999999999", 0.0},
        {"0.0E166", 0.0},
    };
    for (const auto& numberCase : cases)
    {
        rapidjson::Document document;
        ASSERT_TRUE(m_Serializer.ParseText(numberCase.m_Text, "N", document)) << numberCase.m_Text;
        ASSERT_TRUE(document.IsDouble()) << numberCase.m_Text;
        EXPECT_EQ(document.GetDouble(), numberCase.m_dValue) << numberCase.m_Text;
        // 0.0 == -0.0 holds, so the sign needs a check of its own; without it the negative tiny
        // number would pass with its sign lost.
        EXPECT_EQ(std::signbit(document.GetDouble()), std::signbit(numberCase.m_dValue)) << numberCase.m_Text;
    }
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(JsonText, DecimalsOfEveryLengthReadAsTheNearestDouble)
{
    // Up to fifteen digits the reader divides once; past them, or with an exponent, it takes the long way.
    const char* numbers[] = {"0.0",
                             "-0.0",
                             "0.1",
                             "-37.5",
                             "1234567890.12345",
                             "0.00000000000001",
                             "0.000000000000001",
                             "9007199254740993.0",
                             "123456789012345.6",
                             "2.5e-3"};
    // std::from_chars rounds to the nearest double, so it serves as the reference.
    // "9007199254740993.0" is 2^53 + 1, halfway between two doubles, and the tie goes to the even
    // one, 9007199254740992. "1234567890.12345" has fifteen digits and "123456789012345.6"
    // sixteen, one on either side of the limit.
    for (const char* szNumber : numbers)
    {
        const std::string number(szNumber);
        double expected = 0.0;
        std::from_chars(number.data(), number.data() + number.size(), expected);
        rapidjson::Document document;
        ASSERT_TRUE(m_Serializer.ParseText(number, "N", document)) << number;
        ASSERT_TRUE(document.IsDouble()) << number;
        EXPECT_EQ(document.GetDouble(), expected) << number;
        EXPECT_EQ(std::signbit(document.GetDouble()), std::signbit(expected)) << number;
    }
}

TEST_F(JsonText, IntegersKeepTheNarrowestKindThatHoldsThem)
{
    rapidjson::Document document;
    // Apart from -0, the items pair the last value of a range with the first one past it. -0 has
    // no fraction or exponent, so it stays an integer; 2^64 fits no integer kind and becomes a
    // double.
    ASSERT_TRUE(m_Serializer.ParseText("[-2147483648, -2147483649, 4294967295, 4294967296, -0, "
                                       "18446744073709551615, 18446744073709551616]",
                                       "N", document));
    EXPECT_TRUE(document[0].IsInt());
    EXPECT_FALSE(document[1].IsInt());
    EXPECT_EQ(document[1].GetInt64(), -2147483649);
    EXPECT_TRUE(document[2].IsUint());
    EXPECT_FALSE(document[3].IsUint());
    EXPECT_EQ(document[3].GetUint64(), 4294967296u);
    EXPECT_TRUE(document[4].IsInt());
    EXPECT_EQ(document[5].GetUint64(), 18446744073709551615u);
    EXPECT_TRUE(document[6].IsDouble());
}

TEST_F(JsonText, MalformedTextsAreRefusedWithTheirReason)
{
    using namespace std::string_literals;
    // The offset counts bytes from zero, up to the start of the number or character that fails: in
    // "[0, 1.8e308]" the number begins at 4. ED A0 80 would encode the surrogate U+D800, which
    // UTF-8 forbids. The s suffix keeps the zero byte after "{}" in the text; a plain literal
    // would end there.
    const struct
    {
        std::string m_Text;
        std::string m_Message;
    } cases[] = {
        {"[1e309]", "Failed to parse JSON in T: Number too big to be stored in double. (offset 1)"},
        {"[0, 1.8e308]", "Failed to parse JSON in T: Number too big to be stored in double. (offset 4)"},
        {"[" + TinyNumber(2) + "e400]", "Failed to parse JSON in T: Number too big to be stored in double. (offset 1)"},
        {"[\"a\xC3\"]", "Failed to parse JSON in T: Invalid encoding in string. (offset 3)"},
        // Cut inside a character, longer than a string holds in place: the decoding must stay inside.
        {"{\"name\": \"aaaaaaaaaaaaaaaa\xF0", "Failed to parse JSON in T: Invalid encoding in string. (offset 26)"},
        {"{\"\xFFKey\": 1}", "Failed to parse JSON in T: Invalid encoding in string. (offset 2)"},
        {"[\"\xED\xA0\x80\"]", "Failed to parse JSON in T: Invalid encoding in string. (offset 2)"},
        {"{}\0{\"more\": 1}"s, "Failed to parse JSON in T: The document does not end where the text ends. (offset 2)"},
        {"{} x", "Failed to parse JSON in T: The document root must not be followed by other values. (offset 3)"},
    };
    for (const auto& textCase : cases)
    {
        // The log grows across the cases, so only the entries after this point belong to the
        // current one.
        const size_t firstEntry = m_Logger.GetEntries().size();
        rapidjson::Document document;
        EXPECT_FALSE(m_Serializer.ParseText(textCase.m_Text, "T", document));
        // A refused text leaves the document null, so no half-read tree reaches the caller.
        EXPECT_TRUE(document.IsNull());
        EXPECT_EQ(LoggedMessages(firstEntry), std::vector<std::string>{textCase.m_Message});
    }
    rapidjson::Document document;
    EXPECT_TRUE(m_Serializer.ParseText("{\"\xC3\xA9t\xC3\xA9\": \"\xF0\x9F\x99\x82\"} \n\t", "T", document));
}

TEST_F(JsonText, StringsAndKeysReadAsTheCharactersTheyEscape)
{
    using namespace std::string_literals;
    // Each text is an array of strings, or an object whose keys and string values are read in order;
    // a string decoded shorter than its text, or longer than a string held in a value, is followed by
    // others that must not keep any of its bytes.
    const struct
    {
        // The escapes d83d and de42 are one character written as a surrogate pair: 0x10000 + (0x3D
        // << 10) + 0x242 = 0x1F642, in UTF-8 the four bytes F0 9F 99 82.
        std::string m_Text;
        std::vector<std::string> m_Strings;
    } cases[] = {
        {R"(["plain", ""])", {"plain", ""}},
        {R"(["a\nb\t\"q\"\\\/\b\f\r", "x"])", {"a\nb\t\"q\"\\/\b\f\r", "x"}},
        {R"(["\u00e9t\u00C9", "\ud83d\ude42", "a\u0000b", "c"])",
         {"\xC3\xA9t\xC3\x89", "\xF0\x9F\x99\x82", "a\0b"s, "c"}},
        {R"(["a text longer than a value holds \u0041", "B"])", {"a text longer than a value holds A", "B"}},
        {"[\"\xC3\xA9\\n\xC3\xA9\", \"\xC3\xA9\"]", {"\xC3\xA9\n\xC3\xA9", "\xC3\xA9"}},
        {R"({"k\u00e9y": "v\"", "\"": "", "plain key": "\\"})", {"k\xC3\xA9y", "v\"", "\"", "", "plain key", "\\"}},
    };
    for (const auto& textCase : cases)
    {
        rapidjson::Document document;
        ASSERT_TRUE(m_Serializer.ParseText(textCase.m_Text, "S", document)) << textCase.m_Text;
        std::vector<std::string> strings;
        const auto add = [&strings](const rapidjson::Value& value) {
            ASSERT_TRUE(value.IsString());
            // The length is passed along because one string holds a zero byte; from the pointer
            // alone it would stop after "a".
            strings.emplace_back(value.GetString(), value.GetStringLength());
        };
        if (document.IsObject())
        {
            // RapidJSON keeps members in the order of the text, so names and values come out
            // alternately, as m_Strings lists them.
            for (const auto& member : document.GetObject())
            {
                add(member.name);
                add(member.value);
            }
        }
        else
        {
            for (const rapidjson::Value& item : document.GetArray())
                add(item);
        }
        EXPECT_EQ(strings, textCase.m_Strings) << textCase.m_Text;
    }
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(JsonText, ASettingsFileWithATinyNumberLoads)
{
    // 1e-349 has to read as 0.0 here; if the reader refused it, one number would keep the whole
    // file from loading.
    m_FileSystem.SetContents("Settings.kms",
                             R"({"Type": "Settings", "Data": {"FixedTimeStep": )" + TinyNumber(348) + "}}");
    Settings settings;
    EXPECT_TRUE(m_Serializer.LoadObject(settings, "Settings.kms"));
    EXPECT_EQ(settings.m_dFixedTimeStep, 0.0);
}
} // namespace
