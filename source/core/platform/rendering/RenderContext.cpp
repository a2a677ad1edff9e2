/*
 * Collects a frame's draw records into vectors and brings calls from other threads to the thread
 * that built the context. A method that fills a list first offers its work to DeferToMainThread:
 * off the main thread a copy is queued and the method returns, on it the list is changed at once.
 * Clear drains the queue after emptying its lists, and Present drains it again. Resize stores the
 * window size and tells the OnResize listeners, with SetFullscreen as one of its callers. The
 * colour volume's writers leave marks in m_ColorVolumeChanges, which ResizeWorldVolume resets when
 * the grid changes.
 */
#include "core/platform/rendering/RenderContext.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "core/Assert.h"
#include "core/Settings.h"
#include "core/platform/Platform.h"
#include "core/platform/rendering/CommandEngine.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/ModelManager.h"
#include "core/platform/rendering/RenderPass.h"
#include "core/platform/rendering/Shader.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "core/platform/rendering/TextureManager.h"
#include "core/platform/rendering/StructuredBuffer.h"
#include "core/platform/window/WindowContext.h"
#include "standins/profiler/Profiler.h"

namespace
{
DebugLineVertex MakeVertex(const glm::vec3& position, uint32_t uiColor)
{
    DebugLineVertex vertex;
    vertex.m_Position[0] = position.x;
    vertex.m_Position[1] = position.y;
    vertex.m_Position[2] = position.z;
    vertex.m_Position[3] = 1.0f;
    // The lowest byte becomes channel 0: 0xFF000080 gives 128 / 255 = 0.502 in channel 0 and 1.0
    // in channel 3.
    for (int channel = 0; channel < 4; ++channel)
        vertex.m_Color[channel] = static_cast<float>((uiColor >> (8 * channel)) & 0xffu) / 255.0f;
    return vertex;
}
} // namespace

RenderContext::RenderContext(Platform* pPlatform) : m_pPlatform(pPlatform), m_MainThread(std::this_thread::get_id()) {}

RenderContext::~RenderContext()
{
    // A back end frees and forgets its own objects first: what is left is the base's colour volume.
    for (StructuredBuffer* pBuffer : m_vStructuredBuffers)
        delete pBuffer;
}

// The call runs after its caller has returned, so it must capture its arguments by value, and
// whatever a captured pointer refers to must live until then. Run on the main thread, a method
// that queued itself gets false here and goes on to its work.
bool RenderContext::DeferToMainThread(std::function<void()> call)
{
    if (std::this_thread::get_id() == m_MainThread)
        return false;
    std::lock_guard lock(m_DeferredMutex);
    m_vDeferred.push_back(std::move(call));
    return true;
}

void RenderContext::RunDeferredCalls()
{
    // The queue is swapped out so that the calls run without the lock. A queued Clear or Present
    // comes back into this method, and would lock the same mutex twice if it were still held.
    // Calls queued meanwhile wait for the next drain.
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_DeferredMutex);
        calls.swap(m_vDeferred);
    }
    for (const std::function<void()>& call : calls)
        call();
}

void RenderContext::Initialize()
{
    // Without a platform the size stays 1 by 1 and the sphere table stays empty, so debug spheres
    // add no vertices.
    if (!m_pPlatform)
        return;
    Settings& settings = m_pPlatform->GetSettings();
    settings.m_OnFullscreenChanged.push_back([this](bool bOn) { SetFullscreen(bOn); });
    m_bFullscreen = settings.IsFullscreen();
    WindowContext* pWindow = m_pPlatform->GetWindowContext();
    if (m_bFullscreen)
    {
        // The fullscreen size starts at 1 by 1, so it has to be set before a fullscreen start gets
        // here.
        m_uiWidth = m_uiFullscreenWidth;
        m_uiHeight = m_uiFullscreenHeight;
    }
    else if (pWindow)
    {
        m_uiWidth = pWindow->GetClientWidth();
        m_uiHeight = pWindow->GetClientHeight();
    }
    else
    {
        // Without a window (offscreen runs) the configured size stands in for the client area.
        m_uiWidth = std::max(settings.m_InitialWindowSize.x, 1u);
        m_uiHeight = std::max(settings.m_InitialWindowSize.y, 1u);
    }
    m_pSettings = &settings;

    // Three circles of 31 segments; the angle is summed in single precision on purpose, which is
    // what makes the last segment overlap the first.
    m_vSphereTable.clear();
    // 3 circles of 31 segments with 2 end points each make 186 points. They lie on the unit
    // sphere, and each pair is one line.
    m_vSphereTable.reserve(186);
    const float step = 0.20943952f;
    for (int circle = 0; circle < 3; ++circle)
        for (float angle = 0.0f; angle < 6.2831855f; angle += step)
        {
            const float next = angle + step;
            if (circle == 0)
            {
                m_vSphereTable.emplace_back(std::cos(angle), std::sin(angle), 0.0f);
                m_vSphereTable.emplace_back(std::cos(next), std::sin(next), 0.0f);
            }
            else if (circle == 1)
            {
                m_vSphereTable.emplace_back(std::cos(angle), 0.0f, std::sin(angle));
                m_vSphereTable.emplace_back(std::cos(next), 0.0f, std::sin(next));
            }
            else
            {
                m_vSphereTable.emplace_back(0.0f, std::cos(angle), std::sin(angle));
                m_vSphereTable.emplace_back(0.0f, std::cos(next), std::sin(next));
            }
        }
}

ImageRecord* RenderContext::LoadTexture(const std::string& sPath)
{
    return TextureManager::LoadTextureFile(sPath, m_pPlatform->GetFileSystem(), &m_pPlatform->GetLogger());
}

void RenderContext::WaitForGPU()
{
    // Another thread does not wait here: it returns at once, and the wait happens when the queue
    // is drained.
    if (DeferToMainThread([this] { WaitForGPU(); }))
        return;
    for (auto& [name, pEngine] : m_mEngines)
        pEngine->WaitForGPU();
}

void RenderContext::SubmitVoxelModel(VoxelModelRecord& record)
{
    // The records are in cells of the volume, whose first cell lies at the volume origin.
    const glm::vec3 center = glm::vec3(record.m_Position[0], record.m_Position[1], record.m_Position[2]) +
                             glm::vec3(m_CameraBlock.m_VolumeOrigin);
    const glm::vec3 half(record.m_HalfExtents[0], record.m_HalfExtents[1], record.m_HalfExtents[2]);
    const glm::vec3 camera(m_CameraBlock.m_CameraPosition);
    // The nearest point rather than the centre: a large box ordered by its centre would come after
    // the smaller boxes behind its near side and hide them only after they were shaded.
    record.m_fCameraDistance = glm::distance(glm::clamp(camera, center - half, center + half), camera);
    // Queues the bare append instead of this method, so the distance stays the one measured at
    // submission and is not taken again from a later camera.
    if (DeferToMainThread([this, record] { m_vVoxelModels.push_back(record); }))
        return;
    m_vVoxelModels.push_back(record);
}

void RenderContext::SortVoxelModelsNearestFirst()
{
    // Equal distances, such as the 0 of several boxes around the camera, may end up in any order.
    // A NaN distance would break the ordering std::sort relies on.
    std::sort(m_vVoxelModels.begin(), m_vVoxelModels.end(),
              [](const VoxelModelRecord& a, const VoxelModelRecord& b) {
                  return a.m_fCameraDistance < b.m_fCameraDistance;
              });
}

void RenderContext::SubmitSprite(const SpriteRecord& record)
{
    if (DeferToMainThread([this, record] { SubmitSprite(record); }))
        return;
    m_vSprites.push_back(record);
}

void RenderContext::DrawDebugBox(const DebugBox& box)
{
    if (DeferToMainThread([this, box] { DrawDebugBox(box); }))
        return;
    const glm::vec3 p = box.m_Center;
    const float hx = box.m_HalfExtents.x;
    const float hy = box.m_HalfExtents.y;
    const float hz = box.m_HalfExtents.z;
    // The four edges of the box's xy outline as start and end points. Drawn at both z ends they
    // give 16 vertices; the four edges along z add 8, so a box takes 24.
    const glm::vec2 face[4][2] = {{{-hx, hy}, {hx, hy}}, {{hx, hy}, {hx, -hy}}, {{hx, -hy}, {-hx, -hy}}, {{-hx, -hy}, {-hx, hy}}};
    for (float z : {-hz, hz})
        for (const auto& edge : face)
        {
            m_vDebugLineVertices.push_back(MakeVertex(p + glm::vec3(edge[0], z), box.m_uiColor));
            m_vDebugLineVertices.push_back(MakeVertex(p + glm::vec3(edge[1], z), box.m_uiColor));
        }
    const glm::vec2 corners[4] = {{-hx, hy}, {hx, hy}, {-hx, -hy}, {hx, -hy}};
    for (const glm::vec2& corner : corners)
    {
        m_vDebugLineVertices.push_back(MakeVertex(p + glm::vec3(corner, -hz), box.m_uiColor));
        m_vDebugLineVertices.push_back(MakeVertex(p + glm::vec3(corner, hz), box.m_uiColor));
    }
}

void RenderContext::DrawDebugSphere(const DebugSphere& sphere)
{
    if (DeferToMainThread([this, sphere] { DrawDebugSphere(sphere); }))
        return;
    // Scales and moves the unit table, so a sphere costs as many vertices as the table has points.
    for (const glm::vec3& point : m_vSphereTable)
        m_vDebugLineVertices.push_back(MakeVertex(sphere.m_Center + sphere.m_fRadius * point, sphere.m_uiColor));
}

void RenderContext::DrawDebugLine(const DebugLine& line)
{
    if (DeferToMainThread([this, line] { DrawDebugLine(line); }))
        return;
    m_vDebugLineVertices.push_back(MakeVertex(line.m_Start, line.m_uiColor));
    m_vDebugLineVertices.push_back(MakeVertex(line.m_End, line.m_uiColor));
}

void RenderContext::SubmitVolumeUpdate(const VolumeUpdateRecord& record)
{
    if (DeferToMainThread([this, record] { SubmitVolumeUpdate(record); }))
        return;
    m_vVolumeUpdates.push_back(record);
}

void RenderContext::Clear()
{
    KM_PROFILE_EVENT("Rendercontext");
    KM_PROFILE_FUNCTION();
    if (DeferToMainThread([this] { Clear(); }))
        return;
    // The lists are emptied before the queue is drained; the other way round, the records that
    // queued calls add would be lost.
    m_vVolumeUpdates.clear();
    m_vVoxelModels.clear();
    m_vDebugLineVertices.clear();
    // Calls queued by workers since the last frame belong to the frame that starts now.
    RunDeferredCalls();
}

void RenderContext::ClearSprites()
{
    if (DeferToMainThread([this] { ClearSprites(); }))
        return;
    m_vSprites.clear();
}

bool RenderContext::Present()
{
    if (DeferToMainThread([this] { Present(); }))
        return false;
    // Picks up the records queued since Clear, so a back end that wants them in this frame has to
    // call this before it reads the lists.
    RunDeferredCalls();
    return false;
}

bool RenderContext::Resize(uint32_t uiWidth, uint32_t uiHeight)
{
    if (DeferToMainThread([this, uiWidth, uiHeight] { Resize(uiWidth, uiHeight); }))
        return false;
    if (uiWidth == m_uiWidth && uiHeight == m_uiHeight)
        return false;
    const uint32_t oldWidth = m_uiWidth;
    const uint32_t oldHeight = m_uiHeight;
    // Stored before the event fires, so listeners that ask for the window size get the new one.
    // The members hold the unscaled size, while the event carries the scaled one.
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
    const float s = m_fResolutionScale;
    // Subtracts the truncated sizes instead of scaling the difference, so the change matches the
    // sizes listeners were given: at scale 0.5, going from 801 to 804 is 400 to 402, a change of
    // 2, where 3 * 0.5 would truncate to 1.
    const glm::ivec2 change(static_cast<int>(static_cast<float>(uiWidth) * s) - static_cast<int>(static_cast<float>(oldWidth) * s),
                            static_cast<int>(static_cast<float>(uiHeight) * s) - static_cast<int>(static_cast<float>(oldHeight) * s));
    OnResize.Invoke(static_cast<uint32_t>(static_cast<float>(uiWidth) * s),
                      static_cast<uint32_t>(static_cast<float>(uiHeight) * s), change);
    return true;
}

void RenderContext::UploadTexture(TextureGpuBinding* pTexture)
{
    if (DeferToMainThread([this, pTexture] { UploadTexture(pTexture); }))
        return;
    // A texture that already has a view is left as it is, so asking twice uploads once.
    if (!pTexture || pTexture->m_pView || !m_pTextureManager)
        return;
    // Looked up with find because operator[] would insert a null engine, which WaitForGPU would
    // then call.
    auto found = m_mEngines.find("Texture");
    m_pTextureManager->UploadTexture(found == m_mEngines.end() ? nullptr : found->second, pTexture);
}

void RenderContext::ReleaseTexture(TextureGpuBinding* pTexture)
{
    if (DeferToMainThread([this, pTexture] { ReleaseTexture(pTexture); }))
        return;
    // The GPU may still be reading the texture, so its work has to finish before the release.
    WaitForGPU();
    if (m_pTextureManager)
        m_pTextureManager->ReleaseTexture(pTexture);
}

void RenderContext::SetFade(float fLevel)
{
    m_fFade = fLevel;
    // The fade has no flag of its own; a change is noticed through the camera data flag.
    m_bCameraDataChanged = true;
}

void RenderContext::MarkColorBoxChanged(const glm::uvec3& lower, const glm::uvec3& upper)
{
    // Raised even for an empty or outside box, for which MarkBox adds no brick.
    m_bColorVolumeChanged = true;
    m_ColorVolumeChanges.MarkBox(lower, upper);
}

void RenderContext::MarkColorVolumeRewritten()
{
    m_bColorVolumeChanged = true;
    m_ColorVolumeChanges.MarkAll();
}

void RenderContext::OnColorVolumeSwapped(uint32_t* puiCells)
{
    m_puiColorCells = puiCells;
    MarkColorVolumeRewritten();
}

void RenderContext::AddColorVolumeListener()
{
    // Needs m_pColorVolume to be set already.
    m_pColorVolume->m_OnPointerChanged.Subscribe(
        Delegate<uint32_t*>([this](uint32_t* puiCells) { OnColorVolumeSwapped(puiCells); }, this));
}

bool RenderContext::ResizeWorldVolume(const glm::uvec3& gridSize)
{
    KM_ASSERT(std::this_thread::get_id() == m_MainThread, "the colour volume is resized on the main thread");
    if (!m_pColorVolume)
    {
        // A back end without a device keeps the volume in system memory, so that its writers work.
        m_pColorVolume = new StructuredBuffer("Voxel Data Mapper", 1, true);
        // The list is what the destructor deletes from; m_pColorVolume is only a second pointer to
        // the same buffer.
        m_vStructuredBuffers.push_back(m_pColorVolume);
        AddColorVolumeListener();
    }
    // Widening the first factor keeps the product in 64 bits: 2048 x 2048 x 1024 is 2^32, which
    // would wrap to 0 in 32.
    const uint64_t cells = static_cast<uint64_t>(gridSize.x) * gridSize.y * gridSize.z;
    // At 4 bytes a cell the byte size must fit 32 bits, so the limit is 1073741823 cells and a
    // 1024-cell cube is one too many. A refused grid leaves the stored size and cell pointer as
    // they were.
    if (cells > 0xFFFFFFFFull / 4)
    {
        KM_ASSERT(false, "The voxel grid is too large for the colour volume");
        return false;
    }
    const bool bResized = m_pColorVolume->Resize(static_cast<uint32_t>(cells), 4);
    // The same number of cells in another shape keeps the words but moves every cell.
    if (bResized || gridSize != m_VolumeSize)
        m_ColorVolumeChanges.Reset(gridSize);
    // Stored after the test above, which needs the old size to tell 64 x 32 x 32 from 32 x 64 x
    // 32.
    m_VolumeSize = gridSize;
    // Read again because a re-created buffer can lie at another address.
    m_puiColorCells = m_pColorVolume->GetCurrentCells();
    return bResized;
}

void RenderContext::SetFullscreen(bool bOn)
{
    m_bFullscreen = bOn;
    // Fires before the resize, so its listeners still see the old window size.
    OnFullscreenChanged.Invoke(bOn);
    if (bOn)
    {
        Resize(m_uiFullscreenWidth, m_uiFullscreenHeight);
        return;
    }
    // The window context keeps the windowed client size through fullscreen, which is the size the
    // window returns to.
    WindowContext* pWindow = m_pPlatform ? m_pPlatform->GetWindowContext() : nullptr;
    // Without a window or its handle the current size stays.
    if (pWindow && pWindow->GetHandle())
        Resize(pWindow->GetClientWidth(), pWindow->GetClientHeight());
}

void RenderContext::SetFullscreenSize(uint32_t uiWidth, uint32_t uiHeight)
{
    // Only stores the size: a context already in fullscreen takes it up at the next
    // SetFullscreen(true).
    m_uiFullscreenWidth = uiWidth;
    m_uiFullscreenHeight = uiHeight;
}

// Half the diagonal makes the sphere pass through the corners of a box of that size: (2, 3, 6) has
// length 7 and gives radius 3.5. A null context draws nothing.
void DrawDebugSphere(RenderContext** ppContext, const glm::vec3& center, const glm::vec3& size, uint32_t uiColor)
{
    if (!ppContext || !*ppContext)
        return;
    (*ppContext)->DrawDebugSphere({center, glm::length(size) / 2.0f, uiColor});
}
