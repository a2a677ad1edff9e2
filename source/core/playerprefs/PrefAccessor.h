#pragma once
// Typed access to one kind of value in the player preferences.
#include <string>

template <typename T>
class PrefAccessor
{
public:
    virtual ~PrefAccessor() = default;
    // The default when the key is missing.
    virtual T Get(const std::string& key, const T& defaultValue) = 0;
    virtual void Set(const std::string& key, const T& value) = 0;
};
