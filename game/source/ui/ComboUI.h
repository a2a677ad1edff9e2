#pragma once
// The combo count of the HUD as text; the game manager writes it when the combo changes.
#include <string>

#include "core/ecs/Entity.h"

class TextRenderer;

class ComboUI : public Entity
{
public:
    explicit ComboUI(World* pWorld);
    ~ComboUI() override = default;

    // Takes or adds the text, shows "Combo: 0", centred, scaling with the screen.
    void Awake() override;
    void SetComboText(const std::string& sValue);

    TextRenderer* GetText() const { return m_pText; }

    RTTR_ENABLE(Entity)

private:
    TextRenderer* m_pText = nullptr;
};
