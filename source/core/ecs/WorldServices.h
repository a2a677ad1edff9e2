#pragma once
// What a world and the entities, components and systems inside it use from the program that owns it:
// the owner's services and devices, and whether the editor is playing the world. The application
// answers these; a world never sees the application itself.
#include <cstdint>

class AudioContext;
class GameTimer;
class InputContextNew;
class JobManager;
class JsonSerializer;
class Logger;
class RenderContext;
class ResourceManager;
class WorldManager;

class WorldServices
{
public:
    virtual JobManager& GetJobManager() = 0;
    virtual JsonSerializer& GetJsonSerializer() = 0;
    virtual Logger& GetLogger() = 0;
    virtual WorldManager& GetWorldManager() = 0;
    virtual ResourceManager& GetResourceManager() = 0;
    // Null before the platform is built and after it is torn down.
    virtual GameTimer* GetFrameTimer() const = 0;
    virtual InputContextNew* GetInputContext() const = 0;
    virtual AudioContext* GetAudioContext() const = 0;
    virtual RenderContext* GetRenderContext() const = 0;
    // True while the editor edits the world; false while it plays or pauses it.
    virtual bool IsEditing() const = 0;
    // Set once the program is ending: nothing is baked into or cleared from the world any more.
    virtual bool IsQuitRequested() const = 0;

protected:
    WorldServices() = default;
    ~WorldServices() = default;
    WorldServices(const WorldServices&) = default;
    WorldServices& operator=(const WorldServices&) = default;
};
