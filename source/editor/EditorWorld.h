#pragma once
// The world the editor edits or plays. Its entities and scripts run only while the editor plays; while
// editing or paused it is still drawn, streams its chunks and moves its own editor camera, which it
// keeps outside its entity lists. Saves and the play snapshot are taken with the game's camera as
// main camera: a temporary "Player Camera" stands in for a world that has none.
#include <cstdint>

#include <glm/vec2.hpp>

#include "core/ecs/World.h"
#include "editor/undoredo/CommandHistory.h"

class Camera;
class Editor;
class EditorCamera;

class EditorWorld : public World
{
public:
    // The chunk grid gives the systems of a world that is not read from a file.
    EditorWorld(WorldServices* pServices, Editor* pEditor, uint32_t uiChunksX, uint32_t uiChunksZ);
    ~EditorWorld() override;

    void Initialize() override;
    void Unload() override;
    void PreTick() override;
    void Tick(float deltaSeconds) override;
    void FixedTick(const GameTimer& timer) override;
    void PostFixedTick(const GameTimer& timer) override;
    void PostTick(float deltaSeconds) override;

    // The main camera when it is the game's, else the first active camera that is not the editor's.
    Camera* FindGameCamera() const;
    // The game camera, or a new "Player Camera" at the default pose, pending until the next pre-tick.
    Camera* CreatePlayerCamera();
    // Brackets around a save or the play snapshot: the game camera (made when missing) becomes the main
    // camera, then the editor camera again, the made camera removed.
    void UseGameCamera();
    void UseEditorCamera();

    // The commands of edits to this world; they go with it.
    CommandHistory& GetHistory() { return m_History; }
    EditorCamera* GetEditorCamera() const { return m_pEditorCamera; }
    Editor* GetEditor() const { return m_pEditor; }
    bool HasTemporaryCamera() const { return m_bTemporaryCamera; }
    const glm::uvec2& GetChunkGrid() const { return m_ChunkGrid; }

private:
    void CreateSystems();
    // X/2, 2Y, -0.75X over the physics grid, looking down at 45 degrees.
    void PlaceAtDefaultPose(Camera& camera) const;
    bool IsPlaying() const;
    bool IsEditorCameraMain() const;

    CommandHistory m_History;
    Editor* m_pEditor;
    EditorCamera* m_pEditorCamera = nullptr;
    // Set while the world has no game camera of its own; only the camera it made itself, named by
    // m_uiTemporaryCameraId, is ever removed, never one the user added meanwhile.
    bool m_bTemporaryCamera = true;
    uint64_t m_uiTemporaryCameraId = 0;
    glm::uvec2 m_ChunkGrid;
};
