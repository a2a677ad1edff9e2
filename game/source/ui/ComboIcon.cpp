/*
 * Maps a combo level to one of four image paths and puts that image on a HUD sprite. Awake has to
 * run first, since ShowComboLevel does nothing while there is no sprite. Reading and setting a
 * path both go through IsLevel and the kImages table, and the same four strings are exposed as
 * reflected properties.
 */
#include "core/serialization/TypedAccess.h"
#include "ui/ComboIcon.h"

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/RttrPropertyType.h"
#include "core/ecs/World.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "ui/HudSprite.h"

namespace
{
bool IsLevel(int iLevel)
{
    return iLevel >= 0 && iLevel < ComboIcon::kLevelCount;
}
} // namespace

// Pointers to members, so a level selects its string by index: level 2 gives m_sCombo2Image. A
// further level needs a larger kLevelCount, a member, an entry here and a property below.
const std::array<std::string ComboIcon::*, ComboIcon::kLevelCount> ComboIcon::kImages = {
    &ComboIcon::m_sCombo0Image, &ComboIcon::m_sCombo1Image, &ComboIcon::m_sCombo2Image, &ComboIcon::m_sCombo3Image};

ComboIcon::ComboIcon(World* pWorld) : Entity(pWorld)
{
    m_sName = "ComboIcon";
}

void ComboIcon::Awake()
{
    m_pSprite = TakeHudSprite(*this);
}

void ComboIcon::ShowComboLevel(int iLevel)
{
    const std::string& sImage = GetComboImage(iLevel);
    if (m_pSprite && !sImage.empty())
        m_pSprite->SetFile(sImage);
}

const std::string& ComboIcon::GetComboImage(int iLevel) const
{
    // Static, so that the reference returned for a level such as -1 or 4 stays valid after the
    // call.
    static const std::string kNone;
    return IsLevel(iLevel) ? this->*kImages[static_cast<size_t>(iLevel)] : kNone;
}

void ComboIcon::SetComboImage(int iLevel, const std::string& sPath)
{
    // Only the stored path changes; the sprite picks it up at the next ShowComboLevel for this
    // level.
    if (IsLevel(iLevel))
        this->*kImages[static_cast<size_t>(iLevel)] = sPath;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<ComboIcon>("ComboIcon")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Combo 0 Image", (&ComboIcon::m_sCombo0Image),
                     metadata(RPT_FILE_EXTENSION, std::string("png")), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Combo 1 Image", (&ComboIcon::m_sCombo1Image),
                     metadata(RPT_FILE_EXTENSION, std::string("png")), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Combo 2 Image", (&ComboIcon::m_sCombo2Image),
                     metadata(RPT_FILE_EXTENSION, std::string("png")), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Combo 3 Image", (&ComboIcon::m_sCombo3Image),
                     metadata(RPT_FILE_EXTENSION, std::string("png")), metadata("RttrAccessModifier", RAM_VISIBLE));
}
