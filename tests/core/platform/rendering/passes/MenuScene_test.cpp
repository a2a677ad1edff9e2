// A menu over the running world: a canvas with three buttons, the middle one focused, and a slider,
// drawn as screen sprites over a burst of particles above the tiled floor. The image is compared with
// its checked-in reference (KM_UPDATE_REFERENCES=1 rewrites it).
#include <array>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "WorldSceneFixture.h"
#include "core/ecs/systems/physics/particles/AttractorModule.h"
#include "core/ecs/systems/physics/particles/BoxEmitter.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "ui/Canvas.h"
#include "ui/UIButton.h"
#include "ui/UISlider.h"

namespace
{
using scene::Checker;
using scene::Pack;

class MenuSceneTest : public scene::WorldSceneFixture
{
protected:
    void SetUp() override
    {
        scene::WorldSceneFixture::SetUp();
        m_pContext->m_mImages["Plate.png"] = Checker(2, Pack(90, 90, 100, 230), Pack(90, 90, 100, 230));
        m_pContext->m_mImages["Lit.png"] = Checker(2, Pack(250, 210, 60), Pack(250, 210, 60));
        m_pContext->m_mImages["Track.png"] = Checker(2, Pack(30, 30, 40, 230), Pack(30, 30, 40, 230));
        m_pContext->m_mImages["Fill.png"] = Checker(2, Pack(60, 200, 90), Pack(60, 200, 90));
        m_pContext->m_mImages["Knob.png"] = Checker(2, Pack(245, 245, 245), Pack(245, 245, 245));
    }

    // A new entity below the parent at a place relative to it. The entity is placed after it is parented:
    // parenting keeps the world matrix, which is only rebuilt from a new position at the next pre-tick.
    Entity* AddChild(Entity* pParent, const glm::vec2& place)
    {
        Entity* pEntity = AddEntity(glm::vec3(0.0f));
        pEntity->SetParent(pParent);
        pEntity->GetTransform()->SetPosition(glm::vec3(place, 0.0f), true);
        return pEntity;
    }

    // A screen sprite against the top left corner, its 2 x 2 pixel image scaled to the size.
    Entity* AddPanel(Entity* pParent, const std::string& sFile, const glm::vec2& place, const glm::vec2& size,
                     RenderAlignment pivot, int32_t iLayer)
    {
        Entity* pEntity = AddChild(pParent, place);
        pEntity->GetTransform()->SetScale(glm::vec3(size / 2.0f, 1.0f), true);
        auto* pSprite = pEntity->AddComponent<SpriteRenderer>();
        pSprite->SetFile(sFile);
        pSprite->m_bUseScreenSpace = true;
        pSprite->m_uiAlignment = pivot;
        pSprite->m_uiScreenAlignment = RA_TOP_LEFT;
        pSprite->SetRenderLayer(iLayer);
        return pEntity;
    }

    void BuildMenu()
    {
        auto* pCanvas = new Canvas(&m_World);
        m_World.AddEntity(pCanvas);
        std::array<UIButton*, 3> buttons{};
        for (size_t index = 0; index < buttons.size(); ++index)
        {
            Entity* pButtonEntity = AddChild(pCanvas, glm::vec2(0.0f));
            UIButton* pButton = buttons[index] = pButtonEntity->AddComponent<UIButton>();
            const glm::vec2 place(24.0f, -24.0f - 40.0f * static_cast<float>(index));
            pButton->m_pNormalObject = AddPanel(pButtonEntity, "Plate.png", place, {120.0f, 28.0f}, RA_TOP_LEFT, 0);
            pButton->m_pFocusedObject = AddPanel(pButtonEntity, "Lit.png", place, {120.0f, 28.0f}, RA_TOP_LEFT, 0);
            pButton->m_pFocusedObject->SetEnabled(false);
        }
        buttons[0]->m_pNavigationDown = buttons[1];
        buttons[1]->m_pNavigationDown = buttons[2];
        buttons[1]->m_bDefaultFocus = true;

        Entity* pSliderEntity = AddChild(pCanvas, {24.0f, -160.0f});
        auto* pSlider = pSliderEntity->AddComponent<UISlider>();
        pSlider->m_pBackground =
            AddPanel(pSliderEntity, "Track.png", glm::vec2(0.0f), {200.0f, 12.0f}, RA_LEFT_CENTER, 1)->FindComponent<SpriteRenderer>();
        pSlider->m_pBar =
            AddPanel(pSliderEntity, "Fill.png", glm::vec2(0.0f), {200.0f, 12.0f}, RA_LEFT_CENTER, 2)->FindComponent<SpriteRenderer>();
        pSlider->m_pHandle = AddPanel(pSliderEntity, "Knob.png", glm::vec2(0.0f), {10.0f, 24.0f}, RA_CENTERED, 3);
        buttons[2]->m_pNavigationDown = pSlider;
        m_pSlider = pSlider;
    }

    void BuildBurst()
    {
        Entity* pEntity = AddEntity({24.0f, 9.0f, 24.0f});
        pEntity->GetTransform()->SetRotation(glm::quat(glm::vec3(-1.2f, 0.0f, 0.0f)), false);
        auto* pSystem = pEntity->AddComponent<ParticleSystem>();
        pSystem->SetCustomSetup(true);
        pSystem->SetEmissionRate(0);
        pSystem->SetParticleStartSpeed(2.0f);
        m_World.PreTick();
        m_World.Tick(1.0f / 60.0f);
        pSystem->SetRandomSeed(5);
        auto* pEmitter = new BoxEmitter(pSystem);
        pEmitter->SetHalfExtents(glm::vec3(12.0f, 3.0f, 12.0f));
        pSystem->SetEmitter(pEmitter);
        pSystem->AddModule(new AttractorModule(pSystem, glm::vec3(0.0f, -3.0f, 0.0f)));
        pSystem->SetParticleStartColor(VColor(255, 120, 40, 255));
        pSystem->Emit(600);
    }

    UISlider* m_pSlider = nullptr;
};

TEST_F(MenuSceneTest, AMenuWithAFocusedButtonAndASliderIsDrawnOverAParticleBurst)
{
    AddMainCamera();
    BuildMenu();
    BuildBurst();
    m_pSlider->SetValue(0.65f);
    // The screen fades in over the first second.
    for (int frame = 0; frame < 66; ++frame)
        Frame();
    EXPECT_EQ(m_pContext->GetParticleCount(), 600u);
    EXPECT_EQ(scene::MatchReference(ReadBack(), "menu.png"), "");
}
} // namespace
