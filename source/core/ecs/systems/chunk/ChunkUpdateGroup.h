#pragma once
// One move of the chunk window: what happens to each chunk it touches, and how far the move has got.
#include <vector>

#include <glm/glm.hpp>

class Chunk;

class ChunkUpdateGroup
{
public:
    enum ItemType : int
    {
        kLoadAsJob = 0,
        kLoadNow = 1,
        kUnload = 2,
        kRelink = 3,
    };

    struct Item
    {
        int m_iType = kRelink;
        bool m_bDone = true;
        Chunk* m_pChunk = nullptr;
        // The chunk's place in the window (0 to 2 per axis); for an unload, the place it had.
        glm::ivec2 m_vSlot{0};
        // A load item's decode job was queued. One whose chunk still had a job running waits for it
        // and gets its job in a later step.
        bool m_bStarted = false;
    };

    std::vector<Item> m_vItems;
    // 0 decodes to start, 1 waiting for decodes, 2 colour copy running, 3 waiting for unloads.
    int m_iState = 0;
    // Key of the window's corner chunk.
    int m_iKey = 0;
    // World position of the new window corner.
    glm::vec3 m_vTargetOrigin{0.0f};
    bool m_bCopyStarted = false;
};
