#pragma once
// The graphics-API-neutral face of the renderer: collects each frame's voxel models, sprites, debug
// lines and volume updates in fixed-size records, owns the world's colour volume, keeps the camera
// block, fade, window size and fullscreen state, and presents. Every operation runs on the main
// thread: one asked for from another thread is queued and runs on the main thread at the start of
// the next Clear or Present (a queued Present or Resize reports false to its caller).
//
// The base names no graphics-layer type and calls no window function. The buffers, structured
// buffers (the colour volume among them), samplers, shaders, engines and passes it lists keep their
// place and meaning here, but the back end makes, owns and frees them, and the base holds them only
// as the API-neutral Buffer, StructuredBuffer, Sampler, Shader, CommandEngine and RenderPass. The one
// object it makes itself is the colour volume of a back end without a device, in system memory.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/Event.h"
#include "core/platform/rendering/ColorVolumeChanges.h"
#include "core/platform/rendering/RenderRecords.h"

class Platform;
class Settings;
class TextureManager;
class ModelManager;
class RenderPass;
class CommandEngine;
class Shader;
class Sampler;
class Buffer;
class StructuredBuffer;
struct ImageRecord;
struct TextureGpuBinding;

class RenderContext
{
public:
    explicit RenderContext(Platform* pPlatform);
    virtual ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    virtual void Initialize();
    virtual void Shutdown() {}
    // The caller owns the record; its pixels are null when the file cannot be read or decoded.
    virtual ImageRecord* LoadTexture(const std::string& sPath);
    virtual void WaitForGPU();
    // Sets the record's camera distance (to the point of its box nearest the camera, in world space),
    // then appends it.
    virtual void SubmitVoxelModel(VoxelModelRecord& record);
    // Orders the records submitted so far nearest first, so that a box in front is drawn before the
    // boxes it hides.
    void SortVoxelModelsNearestFirst();
    virtual void SubmitSprite(const SpriteRecord& record);
    virtual void DrawDebugBox(const DebugBox& box);
    virtual void DrawDebugSphere(const DebugSphere& sphere);
    virtual void DrawDebugLine(const DebugLine& line);
    virtual void SubmitVolumeUpdate(const VolumeUpdateRecord& record);
    // Empties the per-frame lists (not the sprites), keeping their storage.
    virtual void Clear();
    virtual void ClearSprites();
    // Draws the frame; false when it was skipped.
    virtual bool Present();
    // False, and nothing fired, when the size is the current one.
    virtual bool Resize(uint32_t uiWidth, uint32_t uiHeight);
    virtual void UploadTexture(TextureGpuBinding* pTexture);
    virtual void ReleaseTexture(TextureGpuBinding* pTexture);

    void SetFade(float fLevel);
    // Sizes the colour volume to the top world's voxel grid: false when it already had that size
    // (contents kept), true when it was re-created and zero-filled.
    bool ResizeWorldVolume(const glm::uvec3& gridSize);
    void SetFullscreen(bool bOn);
    // Creates the GPU buffers, samplers, structured buffers, shaders and passes.
    virtual void CreatePasses() {}

    Event<bool> OnFullscreenChanged;
    Event<uint32_t, uint32_t, glm::ivec2> OnResize;

    // Per-frame state, read and written by the main loop, the render system and the editor.
    const std::vector<VoxelModelRecord>& GetVoxelModels() const { return m_vVoxelModels; }
    std::vector<VoxelModelRecord>& GetVoxelModels() { return m_vVoxelModels; }
    const std::vector<SpriteRecord>& GetSprites() const { return m_vSprites; }
    const std::vector<DebugLineVertex>& GetDebugLineVertices() const { return m_vDebugLineVertices; }
    const std::vector<VolumeUpdateRecord>& GetVolumeUpdates() const { return m_vVolumeUpdates; }
    const std::vector<glm::vec3>& GetSphereTable() const { return m_vSphereTable; }
    CameraBlock& GetCameraBlock() { return m_CameraBlock; }
    uint32_t* GetColorCells() const { return m_puiColorCells; }
    StructuredBuffer* GetColorVolume() const { return m_pColorVolume; }
    glm::uvec3 GetVolumeSize() const { return m_VolumeSize; }
    bool IsColorVolumeChanged() const { return m_bColorVolumeChanged; }
    void SetColorVolumeChanged(bool bChanged) { m_bColorVolumeChanged = bChanged; }
    // Every writer of the colour volume's cells says what it wrote, so that the brick occupancy
    // re-reads only that; each raises the changed flag as well.
    void MarkColorCellChanged(const glm::uvec3& cell)
    {
        m_bColorVolumeChanged = true;
        m_ColorVolumeChanges.MarkCell(cell);
    }
    // The cells from lower up to, not including, upper.
    void MarkColorBoxChanged(const glm::uvec3& lower, const glm::uvec3& upper);
    void MarkColorVolumeRewritten();
    // What was written since the occupancy last took it; the back end that keeps the occupancy clears it.
    ColorVolumeChanges& GetColorVolumeChanges() { return m_ColorVolumeChanges; }
    float GetFade() const { return m_fFade; }
    float GetFadeDuration() const { return m_fFadeDuration; }
    void SetFadeDuration(float fSeconds) { m_fFadeDuration = fSeconds; }
    void SetCameraDataChanged(bool bChanged) { m_bCameraDataChanged = bChanged; }
    bool IsCameraDataChanged() const { return m_bCameraDataChanged; }
    glm::uvec2 GetWindowSize() const { return {m_uiWidth, m_uiHeight}; }
    uint32_t GetWindowWidth() const { return m_uiWidth; }
    uint32_t GetWindowHeight() const { return m_uiHeight; }
    void SetFullscreenSize(uint32_t uiWidth, uint32_t uiHeight);
    glm::uvec2 GetFullscreenSize() const { return {m_uiFullscreenWidth, m_uiFullscreenHeight}; }
    float GetResolutionScale() const { return m_fResolutionScale; }
    bool IsFullscreen() const { return m_bFullscreen; }
    bool AreDebugLinesEnabled() const { return m_bDebugLinesEnabled; }
    void SetDebugLinesEnabled(bool bEnabled) { m_bDebugLinesEnabled = bEnabled; }
    uint32_t GetBackBufferIndex() const { return m_uiBackBufferIndex; }
    uint32_t GetVoxelImagesPerSecond() const { return m_uiVoxelImagesPerSecond; }
    // The top world's particle count; the physics system sets it each step.
    void SetParticleCount(uint32_t uiCount) { m_uiParticleCount = uiCount; }
    // Sizes the particle buffer to uiCount records of 16 bytes (contents kept when it has that size)
    // and gives the records' CPU address; null for a back end without a particle buffer.
    virtual void* ResizeParticleBuffer(uint32_t) { return nullptr; }
    uint32_t GetParticleCount() const { return m_uiParticleCount; }
    Platform* GetPlatform() const { return m_pPlatform; }
    Settings* GetSettings() const { return m_pSettings; }
    TextureManager* GetTextureManager() const { return m_pTextureManager; }
    ModelManager* GetModelManager() const { return m_pModelManager; }
    // The desktop window the swap chain presents to; null when headless.
    void* GetWindowHandle() const { return m_pWindowHandle; }
    // The thread that created the context, the only one that may touch its events and buffers.
    bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }

protected:
    // Off the main thread, queues the call and returns true.
    bool DeferToMainThread(std::function<void()> call);
    void RunDeferredCalls();
    // Stores the new current copy's CPU address of the colour volume, whose cells are all new.
    void OnColorVolumeSwapped(uint32_t* puiCells);
    void AddColorVolumeListener();

    uint32_t m_uiBackBufferIndex = 0;
    Platform* m_pPlatform;
    Settings* m_pSettings = nullptr;
    TextureManager* m_pTextureManager = nullptr;
    ModelManager* m_pModelManager = nullptr;
    std::unordered_map<std::string, RenderPass*> m_mPasses;
    std::unordered_map<std::string, CommandEngine*> m_mEngines;
    std::vector<Shader*> m_vShaders;
    std::vector<Sampler*> m_vSamplers;
    std::vector<StructuredBuffer*> m_vStructuredBuffers;
    std::unordered_map<std::string, Buffer*> m_mBuffers;
    RenderPass* m_pParticlePass = nullptr;
    uint32_t m_uiParticleCount = 0;
    StructuredBuffer* m_pColorVolume = nullptr;
    uint32_t* m_puiColorCells = nullptr;
    bool m_bCameraDataChanged = false;
    std::vector<VoxelModelRecord> m_vVoxelModels;
    std::vector<VolumeUpdateRecord> m_vVolumeUpdates;
    std::vector<SpriteRecord> m_vSprites;
    std::vector<DebugLineVertex> m_vDebugLineVertices;
    std::vector<glm::vec3> m_vSphereTable;
    float m_fFade = 0.0f;
    float m_fFadeDuration = 1.0f;
    float m_fRateAccumulator = 0.0f;
    bool m_bFullscreen = false;
    bool m_bDebugLinesEnabled = true;
    // The warm-up draws into the debug target, so the first frame clears it even with the lines off.
    bool m_bDebugTargetClean = false;
    CameraBlock m_CameraBlock;
    uint32_t m_uiWidth = 1;
    uint32_t m_uiHeight = 1;
    uint32_t m_uiFullscreenWidth = 1;
    uint32_t m_uiFullscreenHeight = 1;
    float m_fResolutionScale = 1.0f;
    uint32_t m_uiVoxelImageCounter = 0;
    uint32_t m_uiVoxelImagesPerSecond = 0;
    bool m_bColorVolumeChanged = true;
    ColorVolumeChanges m_ColorVolumeChanges;
    glm::uvec3 m_VolumeSize{0, 0, 0};
    // Set by a back end that presents to the desktop window.
    void* m_pWindowHandle = nullptr;
    std::thread::id m_MainThread;
    std::mutex m_DeferredMutex;
    std::vector<std::function<void()>> m_vDeferred;
};

// Draws a gizmo sphere whose diameter is the length of the size.
void DrawDebugSphere(RenderContext** ppContext, const glm::vec3& center, const glm::vec3& size, uint32_t uiColor);
