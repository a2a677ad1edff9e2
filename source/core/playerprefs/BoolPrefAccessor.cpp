/*
 * Keeps booleans in the player preferences as int pairs, which it reads and changes in place
 * through the pointer that PlayerPrefs::GetPair returns.
 */
#include "core/playerprefs/BoolPrefAccessor.h"

#include "core/playerprefs/PlayerPrefs.h"

BoolPrefAccessor BoolPrefAccessor::s_Instance;

bool BoolPrefAccessor::Get(const std::string& key, const bool& defaultValue)
{
    if (!PlayerPrefs::HasKey(key))
        return defaultValue;
    const auto* pInt = dynamic_cast<const PlayerPrefs::PlayerPair<int>*>(PlayerPrefs::GetPair(key));
    return pInt ? pInt->m_Value == 1 : defaultValue;
}

void BoolPrefAccessor::Set(const std::string& key, const bool& value)
{
    // A missing key also casts to null, so HasKey tells it from a pair of another type.
    if (auto* pInt = dynamic_cast<PlayerPrefs::PlayerPair<int>*>(PlayerPrefs::GetPair(key)))
        pInt->m_Value = value ? 1 : 0;
    else if (!PlayerPrefs::HasKey(key))
        PlayerPrefs::AddPair(key, new PlayerPrefs::PlayerPair<int>(value ? 1 : 0));
}
