/*
 * Stores the project's settings and exposes them to reflection. Each setter assigns its value and
 * then marks the settings dirty; the registration binds the same getters and setters, so a write
 * through reflection marks them dirty too.
 */
#include "core/serialization/TypedAccess.h"
#include "editor/ProjectSettings.h"

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"

// Assigns the field directly, so this call does not itself run MarkDirty.
void ProjectSettings::ResetDefaults() { m_sContentFolderPath = "Content"; }

void ProjectSettings::SetDefaultMap(const std::string& path)
{
    m_sDefaultMap = path;
    MarkDirty();
}

void ProjectSettings::SetContentFolderPath(const std::string& path)
{
    m_sContentFolderPath = path;
    MarkDirty();
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<ProjectSettings>("ProjectSettings")
        .constructor<>()
        .KM_PROPERTY("DefaultMap", (&ProjectSettings::GetDefaultMap, &ProjectSettings::SetDefaultMap),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("ContentFolderPath",
                     (&ProjectSettings::GetContentFolderPath, &ProjectSettings::SetContentFolderPath),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
