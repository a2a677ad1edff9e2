/*
 * Runs a world in the editor, both the one being edited and the copy made for play. Initialize
 * builds systems if no file supplied them, then makes an editor camera that this class owns and
 * picks the main camera by play state. While the editor isn't playing, the later tick methods run
 * at most a few chosen systems in place of the base world's tick, and pass the step on to the
 * editor camera when it is the main one. UseGameCamera and UseEditorCamera form a pair around
 * saves and snapshots, sharing the temporary-camera flag and id.
 */
#include "editor/EditorWorld.h"

#include <unordered_map>

#include "core/ecs/Chunk.h"
#include "core/ecs/Transform.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/GameTimer.h"
#include "core/threading/JobManager.h"
#include "editor/Editor.h"
#include "editor/EditorCamera.h"
#include "standins/profiler/Profiler.h"

namespace
{
constexpr uint32_t ChunkWidth = 256;
constexpr uint32_t GridHeight = 128;
constexpr uint32_t MaxFallingVoxels = 150000;

// One chunk, or the 3 x 3 window that streaming keeps loaded.
uint32_t PhysicsExtent(uint32_t uiChunks) { return uiChunks <= 1 ? ChunkWidth : 3 * ChunkWidth; }
} // namespace

EditorWorld::EditorWorld(WorldServices* pServices, Editor* pEditor, uint32_t uiChunksX, uint32_t uiChunksZ)
    : World(pServices), m_pEditor(pEditor), m_ChunkGrid(uiChunksX, uiChunksZ)
{
}

// A world never placed on the stack (a failed load) has no camera yet.
EditorWorld::~EditorWorld() { delete m_pEditorCamera; }

void EditorWorld::Initialize()
{
    KM_PROFILE_FUNCTION();
    m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup();
    // Systems come before the camera because the default pose reads the physics grid size.
    if (!m_bLoadedFromFile)
        CreateSystems();

    m_pEditorCamera = new EditorCamera(this, m_pEditor);
    const EditorPlayState state = m_pEditor ? m_pEditor->GetPlayState() : EPS_EDITING;
    if (state == EPS_EDITING)
    {
        if (Camera* pGameCamera = FindGameCamera())
        {
            pGameCamera->UpdateView();
            m_pEditorCamera->GetTransform()->SetMatrix(pGameCamera->GetTransform()->GetWorldMatrix(), false);
            m_bTemporaryCamera = false;
        }
        else
        {
            PlaceAtDefaultPose(*m_pEditorCamera);
            // No entity was made here, so no id is set; UseEditorCamera then clears the flag and
            // removes nothing.
            m_bTemporaryCamera = true;
        }
        SetMainCamera(m_pEditorCamera);
    }
    else if (state == EPS_PLAYING)
        UseGameCamera();
    InitializeSystems();
}

void EditorWorld::CreateSystems()
{
    m_vSystems.push_back(new ScriptSystem(this));
    // A side of 1 chunk gives a grid side of 256; 2 or more give 768, however large the world is.
    m_pPhysicsSystem = new PhysicsSystem(
        this, glm::vec3(PhysicsExtent(m_ChunkGrid.x), GridHeight, PhysicsExtent(m_ChunkGrid.y)), 1,
        MaxFallingVoxels, glm::uvec3(ChunkWidth, GridHeight, ChunkWidth));
    m_vSystems.push_back(m_pPhysicsSystem);
    m_pAudioSystem = new AudioSystem(this);
    m_vSystems.push_back(m_pAudioSystem);

    // Keyed as the chunk system looks chunks up: column + columns * row.
    std::unordered_map<int, Chunk*> mChunks;
    const uint32_t uiCount = m_ChunkGrid.x * m_ChunkGrid.y;
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        // For a 2 x 3 grid, i = 4 gives column 1, row 1 and key 1 + 1 * 2 = 3. An empty grid never
        // enters the loop, so there is no division by zero.
        const glm::ivec2 coordinates(static_cast<int>(i / m_ChunkGrid.y), static_cast<int>(i % m_ChunkGrid.y));
        mChunks.emplace(coordinates.x + coordinates.y * static_cast<int>(m_ChunkGrid.x),
                        new Chunk(this, coordinates));
    }
    m_pChunkSystem =
        new ChunkSystem(this, std::move(mChunks), glm::uvec2(ChunkWidth, ChunkWidth), m_ChunkGrid * ChunkWidth);
    m_vSystems.push_back(m_pChunkSystem);
    m_pRenderSystem = new RenderSystem(this);
}

void EditorWorld::Unload()
{
    World::Unload();
    delete m_pEditorCamera;
    // The destructor deletes this pointer too, so it must be null by then.
    m_pEditorCamera = nullptr;
}

bool EditorWorld::IsPlaying() const { return m_pEditor && m_pEditor->GetPlayState() == EPS_PLAYING; }

bool EditorWorld::IsEditorCameraMain() const { return m_pEditorCamera && m_pMainCamera == m_pEditorCamera; }

void EditorWorld::PreTick()
{
    World::PreTick();
    // The editor camera isn't in the entity lists, so the base call doesn't reach it.
    if (IsEditorCameraMain())
        m_pEditorCamera->PreTick();
}

void EditorWorld::Tick(float deltaSeconds)
{
    // In editing and pause the entities aren't ticked and only the editor camera can move.
    if (IsPlaying())
        World::Tick(deltaSeconds);
    if (IsEditorCameraMain())
        m_pEditorCamera->Tick(deltaSeconds);
}

void EditorWorld::FixedTick(const GameTimer& timer)
{
    if (IsPlaying())
        World::FixedTick(timer);
    else if (m_pChunkSystem)
        m_pChunkSystem->FixedTick(timer);
    if (IsEditorCameraMain())
        m_pEditorCamera->FixedTick(timer);
}

void EditorWorld::PostFixedTick(const GameTimer& timer)
{
    if (IsPlaying())
        World::PostFixedTick(timer);
    else
    {
        if (m_pPhysicsSystem)
            m_pPhysicsSystem->PostFixedTick(timer);
        if (m_pRenderSystem)
            m_pRenderSystem->PostFixedTick(timer);
    }
    if (IsEditorCameraMain())
        m_pEditorCamera->PostFixedTick(timer);
}

void EditorWorld::PostTick(float deltaSeconds)
{
    if (IsPlaying())
        World::PostTick(deltaSeconds);
    else
    {
        // The casts give the list one element type; a system that doesn't exist is null and
        // skipped.
        for (ComponentSystem* pSystem : {static_cast<ComponentSystem*>(m_pPhysicsSystem),
                                         static_cast<ComponentSystem*>(m_pRenderSystem),
                                         static_cast<ComponentSystem*>(m_pAudioSystem),
                                         static_cast<ComponentSystem*>(m_pChunkSystem)})
        {
            if (pSystem)
                pSystem->PostTick(deltaSeconds);
        }
    }
    if (IsEditorCameraMain())
        m_pEditorCamera->PostTick(deltaSeconds);
}

// The main camera wins if it is the game's. A camera just added is pending and not yet in
// m_vEntities, so until the next pre-tick it is found only by being the main one.
Camera* EditorWorld::FindGameCamera() const
{
    if (m_pMainCamera && !dynamic_cast<EditorCamera*>(m_pMainCamera))
        return m_pMainCamera;
    for (Entity* pEntity : m_vEntities)
    {
        auto* pCamera = dynamic_cast<Camera*>(pEntity);
        if (pCamera && !dynamic_cast<EditorCamera*>(pCamera) && !pCamera->IsDestroyed())
            return pCamera;
    }
    return nullptr;
}

// Doesn't make the camera main or mark it temporary; that is left to the caller, so the one
// TogglePossession gets stays.
Camera* EditorWorld::CreatePlayerCamera()
{
    if (Camera* pFound = FindGameCamera())
        return pFound;
    auto* pCamera = new Camera(this);
    pCamera->SetName("Player Camera");
    PlaceAtDefaultPose(*pCamera);
    AddEntity(pCamera);
    return pCamera;
}

void EditorWorld::UseGameCamera()
{
    Camera* pCamera = FindGameCamera();
    if (!pCamera)
    {
        pCamera = CreatePlayerCamera();
        m_bTemporaryCamera = true;
        // Kept as an id rather than a pointer, because the camera may be gone when UseEditorCamera
        // looks for it.
        m_uiTemporaryCameraId = pCamera->GetId();
    }
    SetMainCamera(pCamera);
}

void EditorWorld::UseEditorCamera()
{
    if (m_bTemporaryCamera)
    {
        Entity* pMade = m_uiTemporaryCameraId ? FindEntityAll(m_uiTemporaryCameraId) : nullptr;
        if (pMade && !pMade->IsDestroyed())
            RemoveEntity(pMade);
        m_bTemporaryCamera = false;
        m_uiTemporaryCameraId = 0;
    }
    if (m_pEditorCamera)
        SetMainCamera(m_pEditorCamera);
}

void EditorWorld::PlaceAtDefaultPose(Camera& camera) const
{
    const glm::vec3 grid = m_pPhysicsSystem ? m_pPhysicsSystem->GetGridSize()
                                            : glm::vec3(ChunkWidth, GridHeight, ChunkWidth);
    Transform* pTransform = camera.GetTransform();
    // A 256 x 128 x 256 grid gives (128, 256, -192): centred in x, at twice the grid's height and
    // outside it in z, with a rotation of 45 about x.
    pTransform->SetPosition(glm::vec3(grid.x * 0.5f, grid.y * 2.0f, grid.x * -0.75f), false);
    pTransform->SetRotation(glm::vec3(45.0f, 0.0f, 0.0f), false);
}
