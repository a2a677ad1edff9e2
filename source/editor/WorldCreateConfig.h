#pragma once
// What the "Create world" dialog asks before the editor makes a new world: its width in chunks along
// x and z (the world is square) and the particle count the dialog shows. Reflected so the dialog
// draws it with the property renderer.
#include <cstdint>

#include <rttr/type>

class WorldCreateConfig
{
    RTTR_ENABLE()
public:
    // Every chunk of a new world is filled with ground and written whole into its world file (about
    // 0.5 MB a chunk), so a new world stays within 16 x 16 chunks: about 125 MB on disk, well inside
    // what the world reader accepts and what the editor can hold.
    static constexpr uint32_t MaxWorldChunkSize = 16;

    WorldCreateConfig() = default;
    virtual ~WorldCreateConfig() = default;
    WorldCreateConfig(const WorldCreateConfig&) = default;
    WorldCreateConfig& operator=(const WorldCreateConfig&) = default;

    uint32_t GetWorldChunkSize() const { return m_uiWorldChunkSize; }
    // A world is one chunk or at least three across: 0 becomes 1 and 2 becomes 3; values above
    // MaxWorldChunkSize become MaxWorldChunkSize.
    void SetWorldChunkSize(uint32_t uiChunks);
    uint32_t GetMaxParticles() const { return m_uiMaxParticles; }
    void SetMaxParticles(uint32_t uiMaxParticles) { m_uiMaxParticles = uiMaxParticles; }
    // Both fields back to 1 and 150000.
    void Reset() { *this = WorldCreateConfig(); }

private:
    uint32_t m_uiWorldChunkSize = 1;
    uint32_t m_uiMaxParticles = 150000;
};
