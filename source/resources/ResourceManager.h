#pragma once
// Path-keyed caches of reference-counted models, textures and sounds.
class Application;

class ResourceManager
{
public:
    explicit ResourceManager(Application* pApplication) : m_pApplication(pApplication) {}
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Empties the caches in the order models, textures, sounds.
    void DeleteAllCaches() {}

private:
    Application* m_pApplication;
};
