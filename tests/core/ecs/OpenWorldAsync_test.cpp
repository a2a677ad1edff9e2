// Opening a world in the background: the worker reads and parses the file while the main thread goes
// on using the resource caches; the entities and components of the world, whose setters load sounds
// through those caches, are built on the main thread when the open completes.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <rttr/registration>

#include "core/ecs/WorldManager.h"
#include "core/ecs/systems/audio/AudioFixture.h"
#include "core/threading/JobManager.h"
#include "support/InMemoryFileSystem.h"

namespace
{
// Records the thread each stored value is set on.
class ThreadProbe : public Component
{
public:
    explicit ThreadProbe(Entity* pOwner) : Component(pOwner) {}

    int32_t GetMark() const { return 0; }
    void SetMark(int32_t) { SetterThreads().insert(std::this_thread::get_id()); }

    // One set serves the whole process and nothing here clears it, so marks set by another test in
    // the same program would show up in the comparison too.
    static std::set<std::thread::id>& SetterThreads()
    {
        static std::set<std::thread::id> threads;
        return threads;
    }

    RTTR_ENABLE(Component)
};

// The registered names are the ones the world text uses, "ThreadProbe" as ComponentType and "Mark"
// as the stored value. The policy makes the constructor hand back a raw pointer in place of RTTR's
// default shared pointer.
RTTR_REGISTRATION
{
    rttr::registration::class_<ThreadProbe>("ThreadProbe")
        .constructor<Entity*>()(rttr::policy::ctor::as_raw_ptr)
        .property("Mark", &ThreadProbe::GetMark, &ThreadProbe::SetMark);
}

std::string WorldWithSounds()
{
    const std::string sounding =
        R"({"EntityType":"Entity","ID":%,"Name":"Sound %","Components":[{"ComponentType":"AudioSource",)"
        R"("File":"Blip.ogg"},{"ComponentType":"ThreadProbe","Mark":1}]})";
    std::string roots;
    for (int id = 30; id < 34; ++id)
    {
        std::string entity = sounding;
        // Fills in both the ID and the name, so 30 gives "ID":30 and "Sound 30". The loop ends
        // because the digits put in contain no percent sign.
        for (size_t at = entity.find('%'); at != std::string::npos; at = entity.find('%'))
            entity.replace(at, 1, std::to_string(id));
        roots += (roots.empty() ? "" : ",") + entity;
    }
    return R"({"Version":1.1,"World":{"GroundTexture":"Ground.png","Physics":{"MaxParticles":1000,"VoxelSize":1,)"
           R"("GridSize":[256,128,256]},"ChunkData":{"ChunkGrid":[1,1],"ChunkSize":[256,256],)"
           R"("CameraChunkIndex":[0,0],"Chunks":[{"RootEntities":[)" +
           roots + "]}]}}}";
}

TEST(OpenWorldAsync, TheWorkerOnlyReadsAndTheMainThreadBuildsTheEntities)
{
    SoundFolder sounds;
    audio::ManualSink sink;
    // Built after the folder and the sink it is given, so it is destroyed before them.
    AudioApplication application(sounds.WorkingDirectory(), &sink);
    InMemoryFileSystem files;
    files.SetContents("Worlds/Sounds.wld", WorldWithSounds());
    application.GetJsonSerializer().SetFileSystem(&files);
    WorldManager& manager = application.GetWorldManager();
    auto* pFirst = new World(&application);
    manager.ReplaceWorld(pFirst);
    manager.SwapWorlds();

    JobManager& jobManager = application.GetJobManager();
    jobManager.Start();
    pFirst->OpenWorldAsync("Worlds/Sounds.wld", false);
    // Bounds the wait: if the open does not complete, the loop ends after 20 seconds and the
    // assertion below fails rather than the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> vUsed;
    while (!manager.HasQueuedRequests() && std::chrono::steady_clock::now() < deadline)
    {
        // A new name on each pass asks for a sound not requested before, while Blip.ogg is the
        // sound the entities name, so both kinds of request can overlap with the worker's job.
        vUsed.push_back("Used" + std::to_string(vUsed.size()) + ".ogg");
        application.GetResourceManager().GetSound(vUsed.back());
        application.GetResourceManager().GetSound("Blip.ogg");
        jobManager.ProcessFinishedJobs();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Stopped before the assertion, which returns from the test when it fails and would skip a
    // later stop.
    jobManager.Stop();
    ASSERT_TRUE(manager.HasQueuedRequests());
    manager.SwapWorlds();

    World* pOpened = manager.GetCurrentWorld();
    ASSERT_EQ(manager.GetWorlds().size(), 1u);
    EXPECT_EQ(pOpened->GetPath(), "Worlds/Sounds.wld");
    // Comparing with a one-element set checks two things: a setter ran at least once, and none ran
    // on another thread.
    EXPECT_EQ(ThreadProbe::SetterThreads(), std::set<std::thread::id>{std::this_thread::get_id()});
    pOpened->PreTick();
    size_t uiSources = 0;
    for (Entity* pEntity : pOpened->GetEntities())
    {
        if (auto* pSource = pEntity->FindComponent<AudioSource>())
        {
            EXPECT_EQ(pSource->GetFile(), "Blip.ogg");
            ++uiSources;
        }
    }
    EXPECT_EQ(uiSources, 4u);
    EXPECT_TRUE(application.GetResourceManager().GetSound("Blip.ogg")->IsLoaded());
    manager.ClearWorlds();
}
} // namespace
