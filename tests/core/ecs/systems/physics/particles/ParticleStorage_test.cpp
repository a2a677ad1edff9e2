// What worlds and prefabs keep of a particle system, and what the step does with the shared particle
// buffer of the render context when two worlds' physics systems size it differently.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/Logger.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/serialization/JsonSerializer.h"

namespace
{
TEST_F(ParticleTest, AStoredSystemComesBackWithItsPropertiesInOrder)
{
    ParticleSystem* pSystem = AddSystem(glm::vec3(3.0f, 4.0f, 5.0f), [](ParticleSystem& system) {
        system.SetMaxParticles(300);
        system.SetLooping(false);
        system.SetSimulationTime(2.5f);
        system.SetParticleLifeTime(1.5f);
        system.SetParticleStartSpeed(7.0f);
        system.SetEmissionRate(40);
        system.SetBoxEmitterSize(glm::vec3(1.0f, 2.0f, 3.0f));
    });
    JsonSerializer& serializer = m_Application.GetJsonSerializer();
    rapidjson::Document document;
    serializer.WriteEntity(pSystem->GetOwner(), document, document.GetAllocator());
    // Index 1 relies on the particle system being the second component the serializer writes for
    // this entity.
    const rapidjson::Value& stored = document["Components"][1];
    ASSERT_STREQ(stored["ComponentType"].GetString(), "ParticleSystem");
    std::vector<std::string> vLabels;
    for (auto member = stored.MemberBegin(); member != stored.MemberEnd(); ++member)
        vLabels.emplace_back(member->name.GetString());
    const std::vector<std::string> vExpected{"MaxParticles",      "Looping",      "SimulationTime",
                                             "ParticleLifeTime",  "ParticleStartSpeed", "ParticleStartColor",
                                             "EmissionRate",      "BoxEmitterSize"};
    // The search wants one unbroken run: other members may stand before or after these eight, but
    // a missing, reordered or inserted one fails.
    EXPECT_TRUE(std::search(vLabels.begin(), vLabels.end(), vExpected.begin(), vExpected.end()) != vLabels.end());
    // The set-up leaves the colour alone, so this is the stored default. It is read with GetUint
    // because the value is too large for a signed 32-bit integer.
    EXPECT_EQ(stored["ParticleStartColor"].GetUint(), 0xFFFFFFFFu);

    World copy(&m_Application);
    Entity* pRead = serializer.ReadEntity(document, &copy, true, nullptr);
    ASSERT_NE(pRead, nullptr);
    JsonSerializer::AddEntityToWorld(&copy, pRead);
    // PreTick brings the entity into the copy without starting the system, so the getters below
    // show what was read from the document.
    copy.PreTick();
    const auto* pCopy = pRead->GetComponent<ParticleSystem>();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetMaxParticles(), 300u);
    EXPECT_EQ(pCopy->GetParticleLifeTime(), 1.5f);
    EXPECT_EQ(pCopy->GetParticleStartSpeed(), 7.0f);
    EXPECT_EQ(pCopy->GetBoxEmitterSize(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(ParticleTest, AHugeStoredCapacityIsCutDownWithALoggedError)
{
    // Counted before AddSystem, because the error is logged somewhere inside it; exactly one new
    // entry is expected.
    const size_t uiLogged = m_Application.GetLogger().GetEntries().size();
    ParticleSystem* pSystem = AddSystem(glm::vec3(16.0f, 8.0f, 16.0f), [](ParticleSystem& system) {
        system.SetMaxParticles(4000000000u);
    });
    EXPECT_EQ(pSystem->GetData().GetCapacity(), ParticleSystem::kMaxCapacity);
    const auto& entries = m_Application.GetLogger().GetEntries();
    ASSERT_EQ(entries.size(), uiLogged + 1);
    EXPECT_EQ(entries.back()->m_Level, 2);
    EXPECT_NE(entries.back()->m_sMessage.find("4000000000"), std::string::npos);
}

// A particle buffer that moves whenever its size changes, as a GPU buffer does when it is re-created.
class MovingBufferContext final : public RenderContext
{
public:
    using RenderContext::RenderContext;
    void* ResizeParticleBuffer(uint32_t uiCount) override
    {
        // The new vector is allocated before the old one is freed, so a changed size gives another
        // address and value-initialised records. An unchanged size keeps both the address and the
        // contents.
        if (!m_pRecords || m_pRecords->size() != uiCount)
            m_pRecords = std::make_unique<std::vector<ParticleRecord>>(uiCount);
        return m_pRecords->data();
    }
    // Valid only after the buffer has been sized once, as the pointer starts out null. The
    // reference dangles as soon as a resize replaces the vector.
    const std::vector<ParticleRecord>& GetRecords() const { return *m_pRecords; }

private:
    std::unique_ptr<std::vector<ParticleRecord>> m_pRecords;
};

class ContextApplication final : public Application
{
public:
    ContextApplication() { m_pRenderContext = &m_Context; }
    // m_Context is destroyed before the base destructor runs, so the base must not be left with a
    // pointer to it.
    ~ContextApplication() override { m_pRenderContext = nullptr; }
    const MovingBufferContext& GetContext() const { return m_Context; }

private:
    MovingBufferContext m_Context{this};
};

// A pause menu's world has a physics system of its own with another capacity: its step moves the
// buffer, and the game world's next step must write into the buffer as it is then.
TEST(ParticleBuffer, AnotherWorldResizingTheBufferNeverLosesAWorldsRecords)
{
    ContextApplication application;
    PhysicsWorld game(&application);
    PhysicsWorld menu(&application);
    PhysicsSystem* pGame = game.Install(new PhysicsSystem(&game, glm::vec3(32.0f, 16.0f, 32.0f), 1, 64, glm::uvec3(16, 16, 16)));
    PhysicsSystem* pMenu = menu.Install(new PhysicsSystem(&menu, glm::vec3(32.0f, 16.0f, 32.0f), 1, 16, glm::uvec3(16, 16, 16)));
    auto* pEntity = new Entity(&game);
    auto* pSystem = pEntity->AddComponent<ParticleSystem>();
    game.AddEntity(pEntity);
    game.PreTick();
    // The system has to be started before the burst: until then its particle arrays have no
    // elements and Emit adds nothing.
    game.Tick(kStep);
    pSystem->Emit(40);

    pGame->Step(kStep);
    EXPECT_EQ(application.GetContext().GetRecords().size(), 64u);
    pMenu->Step(kStep);
    EXPECT_EQ(application.GetContext().GetRecords().size(), 16u);
    EXPECT_EQ(application.GetContext().GetParticleCount(), 0u);
    // The menu's step left 16 records, so this step has to size the buffer to 64 again and fill
    // the new, zeroed vector. Writing through an address kept from the first step would leave
    // these records empty.
    pGame->Step(kStep);

    // Fetched after the last step, since the earlier resizes destroyed the vectors that a previous
    // reference would name.
    const std::vector<ParticleRecord>& vRecords = application.GetContext().GetRecords();
    ASSERT_EQ(vRecords.size(), 64u);
    // Still exactly the burst: the few steps since the start gather less than the tenth of a
    // second that the default rate needs for a particle.
    EXPECT_EQ(application.GetContext().GetParticleCount(), 40u);
    const ParticleData& data = pSystem->GetData();
    for (uint32_t i = 0; i < 40; ++i)
    {
        EXPECT_EQ(vRecords[i].m_fX, data.m_vPosition[i].x);
        EXPECT_EQ(vRecords[i].m_fZ, data.m_vPosition[i].z);
    }
}
} // namespace
