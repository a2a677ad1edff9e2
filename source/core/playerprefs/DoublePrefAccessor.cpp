/*
 * Keeps doubles as decimal text in string pairs, so a value comes back rounded to six decimals:
 * 0.12345678 is stored as "0.123457".
 */
#include "core/playerprefs/DoublePrefAccessor.h"

#include <charconv>
#include <cstdio>

#include "core/playerprefs/PlayerPrefs.h"

DoublePrefAccessor DoublePrefAccessor::s_Instance;

std::string DoublePrefAccessor::ToText(double value)
{
    // The largest double has 309 digits before the point; with sign, point, six decimals and
    // terminator it takes 318 bytes.
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}

double DoublePrefAccessor::Get(const std::string& key, const double& defaultValue)
{
    const std::string text = PlayerPrefs::GetString(key, ToText(defaultValue));
    double value = 0.0;
    const auto [pEnd, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && pEnd == text.data() + text.size() ? value : defaultValue;
}

void DoublePrefAccessor::Set(const std::string& key, const double& value)
{
    PlayerPrefs::SetString(key, ToText(value));
}
