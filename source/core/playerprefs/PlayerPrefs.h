#pragma once
// The player's persistent key-value store ("PlayerPrefs.kmprefs"): unlocked levels, weapon options
// and other small values kept between runs. One instance exists, owned by the application; the store
// itself is class-wide so that game code reaches it without a pointer. Main thread only.
#include <map>
#include <string>

#include <rttr/registration_friend.h>
#include <rttr/type>

#include "core/BaseSettings.h"

class PlayerPrefs : public BaseSettings
{
    RTTR_ENABLE(BaseSettings)
public:
    // A stored value of one of three types, chosen by the setter or by the JSON form read.
    class Pair
    {
        RTTR_ENABLE()
    public:
        Pair() = default;
        virtual ~Pair() = default;
    };

    // Holds int (also booleans as 0 and 1), float, or string (also doubles and dates as text).
    template <typename T>
    class PlayerPair : public Pair
    {
        RTTR_ENABLE(Pair)
    public:
        PlayerPair() = default;
        explicit PlayerPair(T value) : m_Value(std::move(value)) {}
        T m_Value{};
    };

    PlayerPrefs();
    ~PlayerPrefs() override;
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    void Init(JsonSerializer* pSerializer, const std::string& path) override;
    // Writes the instance's file; false when it is not initialised or the write failed.
    static bool Save();

    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // Replaces a string pair's value or inserts a new string pair; a pair of another type is kept.
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    // The map slot of the key. A missing key inserts nothing, so that no empty entry is ever saved: its
    // slot is a null one of no key, and a pair placed in it is dropped by the next call.
    static Pair*& GetPair(const std::string& key);
    // Places the pair under a key that holds none, taking ownership; false (the pair deleted) when the
    // key already holds one.
    static bool AddPair(const std::string& key, Pair* pPair);

    static PlayerPrefs* GetInstance() { return s_pInstance; }

    static bool bIsInitialized;

private:
    static PlayerPrefs* s_pInstance;
    static std::map<std::string, Pair*> s_mPreferences;
    static Pair* s_pUnkeyedSlot;

    RTTR_REGISTRATION_FRIEND
};
