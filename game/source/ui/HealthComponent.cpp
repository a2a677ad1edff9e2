/*
 * Polls a health number from the game manager by reflection and swaps heart sprites to match.
 * Start paints the hearts full, then each Tick passes a usable reading from ReadHealth to
 * ShowHealth, which acts only when the value differs from the last one shown. A reading that fails
 * leaves both the hearts and the remembered value as they were.
 */
#include "core/serialization/TypedAccess.h"
#include "ui/HealthComponent.h"

#include <cmath>
#include <limits>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/RttrPropertyType.h"
#include "core/ecs/components/SpriteRenderer.h"

namespace
{
// The manager's "Health" as a whole number; a value that is no number or beyond an int's range
// counts as no reading instead of reaching the integer conversion.
bool ReadHealth(const Entity& manager, double& dOutHealth)
{
    // Looked up by name at run time, so a manager without a "Health" property gives an invalid
    // variant, which leaves bConverted false.
    const rttr::variant value = rttr::type::get(manager).get_property_value("Health", manager);
    bool bConverted = false;
    const double dValue = value.is_valid() ? value.to_double(&bConverted) : 0.0;
    constexpr double kLowest = static_cast<double>(std::numeric_limits<int>::lowest());
    constexpr double kHighest = static_cast<double>(std::numeric_limits<int>::max());
    // Written as a negated range test because a NaN fails both comparisons and so is rejected too.
    // Both limits are exact in a double.
    if (!bConverted || !(dValue >= kLowest && dValue <= kHighest))
        return false;
    // The cast to int drops the fraction, so 3.7 reads as 3 and ShowHealth can compare for
    // equality.
    dOutHealth = static_cast<double>(static_cast<float>(static_cast<int>(dValue)));
    return true;
}
} // namespace

void HealthComponent::Start()
{
    for (SpriteRenderer* pHeart : m_HealthBars)
        if (pHeart)
            pHeart->SetFile(m_sFullHeart);
}

void HealthComponent::Tick(float)
{
    double dHealth = 0.0;
    if (m_pGameManager && ReadHealth(*m_pGameManager, dHealth))
        ShowHealth(dHealth);
}

void HealthComponent::ShowHealth(double dHealth)
{
    // The remembered value starts at 5, so a first reading of 5 touches no sprite.
    if (dHealth == m_dShownHealth)
        return;
    m_dShownHealth = dHealth;
    for (size_t heart = 0; heart < kHeartCount; ++heart)
    {
        // The index equals the health left: a health of 3 empties m_HealthBars[3], the fourth
        // heart, and a fall from 4 to 3 leaves the first three untouched.
        if (dHealth != static_cast<double>(heart))
            continue;
        if (SpriteRenderer* pHeart = m_HealthBars[heart])
            pHeart->SetFile(m_sEmptyHeart);
    }
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<HealthComponent>("HealthComponent")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("GameManager", &HealthComponent::m_pGameManager)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Health Bars", &HealthComponent::m_HealthBars)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Full Hearth Ref", (&HealthComponent::m_sFullHeart),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(RPT_FILE_EXTENSION, std::string("png")))
        .KM_PROPERTY("Half Hearth Ref", (&HealthComponent::m_sHalfHeart),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(RPT_FILE_EXTENSION, std::string("png")))
        .KM_PROPERTY("Empty Health Ref", (&HealthComponent::m_sEmptyHeart),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(RPT_FILE_EXTENSION, std::string("png")));
}
