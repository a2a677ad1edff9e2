/*
 * Holds the auto-save switch and interval. The registration goes through the setters, so a value
 * written by reflection also marks the settings dirty and cannot leave the interval at 0.
 */
#include "core/serialization/TypedAccess.h"
#include "editor/UserSettings.h"

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"

// Differs from a newly constructed object, which has auto-save off and a time of 0.
void UserSettings::ResetDefaults()
{
    m_bAutoSaveEnabled = true;
    m_uiAutoSaveTime = 5;
}

void UserSettings::SetAutoSaveEnabled(bool bEnabled)
{
    m_bAutoSaveEnabled = bEnabled;
    MarkDirty();
}

void UserSettings::SetAutoSaveTime(uint32_t seconds)
{
    m_uiAutoSaveTime = seconds == 0 ? 1 : seconds;
    MarkDirty();
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<UserSettings>("UserSettings")
        .constructor<>()
        .KM_PROPERTY("Auto-Save Enabled", (&UserSettings::IsAutoSaveEnabled, &UserSettings::SetAutoSaveEnabled),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Auto-Save Time(in seconds)", (&UserSettings::GetAutoSaveTime, &UserSettings::SetAutoSaveTime),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
