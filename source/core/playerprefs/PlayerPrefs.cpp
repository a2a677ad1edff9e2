/*
 * Holds the preferences in one class-wide map from key to owned pair, which the static calls reach
 * without an instance. Init must come before Save, which needs both the flag and the instance; the
 * destructor deletes the pairs and resets the shared state. The reflection block at the end
 * registers the pair types and exposes the map as a property.
 */
#include "core/playerprefs/PlayerPrefs.h"

#include <rttr/registration>

#include "core/Assert.h"
#include "core/serialization/TypedAccess.h"

bool PlayerPrefs::bIsInitialized = false;
PlayerPrefs* PlayerPrefs::s_pInstance = nullptr;
std::map<std::string, PlayerPrefs::Pair*> PlayerPrefs::s_mPreferences;
PlayerPrefs::Pair* PlayerPrefs::s_pUnkeyedSlot = nullptr;

PlayerPrefs::PlayerPrefs()
{
    KM_ASSERT(s_pInstance == nullptr, "false && \"We already have an instance of this object\"");
    s_pInstance = this;
}

// The store lives as long as its one instance, so that no pair outlives the program object.
PlayerPrefs::~PlayerPrefs()
{
    // An instance that is not the registered one must not delete the pairs, which belong to the
    // registered one.
    if (s_pInstance != this)
        return;
    for (auto& [key, pPair] : s_mPreferences)
        delete pPair;
    s_mPreferences.clear();
    delete s_pUnkeyedSlot;
    s_pUnkeyedSlot = nullptr;
    s_pInstance = nullptr;
    bIsInitialized = false;
}

void PlayerPrefs::Init(JsonSerializer* pSerializer, const std::string& path)
{
    m_pSerializer = pSerializer;
    m_sPath = path;
    // Set whatever Load then achieves, so Save's check passes even when nothing could be loaded.
    bIsInitialized = true;
    Load();
}

bool PlayerPrefs::Save()
{
    KM_ASSERT(bIsInitialized, "bIsInitialized && \"You forget to initialize the player preferences\"");
    // The qualified name picks the base class's member, which this static Save hides; an
    // unqualified call would recurse.
    return bIsInitialized && s_pInstance && s_pInstance->BaseSettings::Save();
}

bool PlayerPrefs::HasKey(const std::string& key) { return s_mPreferences.count(key) != 0; }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const auto found = s_mPreferences.find(key);
    if (found == s_mPreferences.end())
        return defaultValue;
    const auto* pString = dynamic_cast<const PlayerPair<std::string>*>(found->second);
    return pString ? pString->m_Value : defaultValue;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    if (auto* pString = dynamic_cast<PlayerPair<std::string>*>(GetPair(key)))
        pString->m_Value = value;
    else if (!HasKey(key))
        AddPair(key, new PlayerPair<std::string>(value));
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    const auto found = s_mPreferences.find(key);
    if (found == s_mPreferences.end())
        return;
    // The map holds plain pointers, so erasing the entry alone would leak the pair.
    delete found->second;
    s_mPreferences.erase(found);
}

PlayerPrefs::Pair*& PlayerPrefs::GetPair(const std::string& key)
{
    const auto found = s_mPreferences.find(key);
    if (found != s_mPreferences.end())
        return found->second;
    // Only a call with a missing key gets here. Pointers to a pair left in the slot dangle from
    // now on, while references to the slot itself stay valid because it is static.
    delete s_pUnkeyedSlot;
    s_pUnkeyedSlot = nullptr;
    return s_pUnkeyedSlot;
}

bool PlayerPrefs::AddPair(const std::string& key, Pair* pPair)
{
    // emplace leaves an existing entry untouched, so the rejected pair is still to be deleted
    // here; it must therefore not be the one already stored under the key.
    if (s_mPreferences.emplace(key, pPair).second)
        return true;
    delete pPair;
    return false;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<PlayerPrefs::Pair>("PlayerPrefs::Pair").constructor<>();
    registration::class_<PlayerPrefs::PlayerPair<int>>("PlayerPrefs::PlayerPair<int>")
        .constructor<>()
        .KM_PROPERTY("Value", (&PlayerPrefs::PlayerPair<int>::m_Value));
    registration::class_<PlayerPrefs::PlayerPair<float>>("PlayerPrefs::PlayerPair<float>")
        .constructor<>()
        .KM_PROPERTY("Value", (&PlayerPrefs::PlayerPair<float>::m_Value));
    registration::class_<PlayerPrefs::PlayerPair<std::string>>("PlayerPrefs::PlayerPair<std::string>")
        .constructor<>()
        .KM_PROPERTY("Value", (&PlayerPrefs::PlayerPair<std::string>::m_Value));
    registration::class_<PlayerPrefs>("PlayerPrefs").property("PlayerPreferences", &PlayerPrefs::s_mPreferences);
}
