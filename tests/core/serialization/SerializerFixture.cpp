/*
 * Compares two JSON texts in one pass, with a separate offset into each because equal numbers may
 * be spelled with different lengths. Outside strings, numbers are read with strtod and compared by
 * value; other characters must match exactly, whitespace included. The first difference ends the
 * pass with a failure that shows the actual text.
 */
#include "SerializerFixture.h"

#include <cstdlib>

namespace
{
bool StartsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }
} // namespace

::testing::AssertionResult SameJsonText(const std::string& expected, const std::string& actual)
{
    size_t e = 0, a = 0;
    bool bInString = false;
    while (e < expected.size() && a < actual.size())
    {
        if (!bInString && StartsNumber(expected[e]) && StartsNumber(actual[a]))
        {
            char* pExpectedEnd = nullptr;
            char* pActualEnd = nullptr;
            const double expectedValue = std::strtod(expected.c_str() + e, &pExpectedEnd);
            const double actualValue = std::strtod(actual.c_str() + a, &pActualEnd);
            if (expectedValue != actualValue)
                return ::testing::AssertionFailure() << "number differs at offset " << a << ":\n" << actual;
            // Each offset skips its own spelling: for "0.1" against "0.10", e moves by 3 and a by
            // 4.
            e = static_cast<size_t>(pExpectedEnd - expected.c_str());
            a = static_cast<size_t>(pActualEnd - actual.c_str());
            continue;
        }
        if (expected[e] != actual[a])
            return ::testing::AssertionFailure() << "text differs at offset " << a << ":\n" << actual;
        if (expected[e] == '"' && (e == 0 || expected[e - 1] != '\\'))
            bInString = !bInString;
        ++e;
        ++a;
    }
    // The loop stops at the end of the shorter text, so characters left over in either one mean a
    // mismatch.
    if (e != expected.size() || a != actual.size())
        return ::testing::AssertionFailure() << "length differs:\n" << actual;
    return ::testing::AssertionSuccess();
}
