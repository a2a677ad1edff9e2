#pragma once
// The editor user's settings, stored in "UserSettings.kmuser": whether and how often the edited world
// is auto-saved.
#include <cstdint>

#include "core/BaseSettings.h"

class UserSettings : public BaseSettings
{
    RTTR_ENABLE(BaseSettings)
public:
    UserSettings() = default;
    ~UserSettings() override = default;
    UserSettings(const UserSettings&) = default;
    UserSettings& operator=(const UserSettings&) = default;

    void ResetDefaults() override;

    bool IsAutoSaveEnabled() const { return m_bAutoSaveEnabled; }
    void SetAutoSaveEnabled(bool bEnabled);
    uint32_t GetAutoSaveTime() const { return m_uiAutoSaveTime; }
    // A time of 0 would save every frame; it stores 1.
    void SetAutoSaveTime(uint32_t seconds);

private:
    bool m_bAutoSaveEnabled = false;
    uint32_t m_uiAutoSaveTime = 0;
};
