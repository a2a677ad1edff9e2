/*
 * Turns the world's voxel, sprite and text components into draw records and keeps the colour
 * volume in step with the physics grid. Components are listed by type as they are added. FixedTick
 * moves the fade and the animation clocks, and PostFixedTick rebuilds the sprite list. PostTick
 * marks changed voxel renderers dirty and submits models, text and floor, while Render runs the
 * baker. The render context, the physics grid and the per-renderer bake state are shared with the
 * baker, and most steps do nothing when there is no render context or physics system.
 */
#include "core/ecs/systems/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/TypeTest.h"
#include "core/ecs/Camera.h"
#include "core/ecs/ComponentActivity.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/TextRenderer.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/GameTimer.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/StructuredBuffer.h"
#include "resources/TextureReference.h"
#include "resources/VoxModel.h"

namespace
{
// Screen factors are relative to this size: a 1920 by 1080 picture gives 1.5 on both axes.
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

RenderContext* RenderContextOf(const World* pWorld)
{
    const WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr;
    return pServices ? pServices->GetRenderContext() : nullptr;
}

// A physics system listed among the world's systems wins; the one the world holds separately is
// the fallback. The result can be null, and then there is no grid to draw from.
PhysicsSystem* PhysicsSystemOf(const World* pWorld)
{
    if (!pWorld)
        return nullptr;
    if (PhysicsSystem* pListed = pWorld->GetSystem<PhysicsSystem>())
        return pListed;
    return pWorld->GetPhysicsSystem();
}

// Tests the object's runtime type through reflection. The pointer is dereferenced, so it must not
// be null.
template <typename T>
bool IsOf(const Component* pComponent)
{
    return IsTypeDerived(rttr::type::get(*pComponent), rttr::type::get<T>());
}

// Removes every entry equal to the component and keeps the order of the rest, which matters for
// sprites because equal layers are drawn in list order. A component that is not listed changes
// nothing.
template <typename T>
void EraseAll(std::vector<T*>& vList, const Component* pComponent)
{
    vList.erase(std::remove(vList.begin(), vList.end(), pComponent), vList.end());
}

void SetVector(float (&out)[3], const glm::vec3& value)
{
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}

// Maps each 8-bit channel from 0..255 to 0..1, so 51 becomes 0.2.
void CopyColor(float (&out)[4], const VColor& color)
{
    out[0] = static_cast<float>(color.r) / 255.0f;
    out[1] = static_cast<float>(color.g) / 255.0f;
    out[2] = static_cast<float>(color.b) / 255.0f;
    out[3] = static_cast<float>(color.a) / 255.0f;
}
} // namespace

// Looks up the context and the physics system once and keeps the pointers. The grid size is copied
// here too, and later loops and cell indices use the copy, so it has to stay equal to the grid's
// real size.
RenderSystem::RenderSystem(World* pWorld)
    : ComponentSystem(pWorld), m_pRenderContext(RenderContextOf(pWorld)), m_pPhysicsSystem(PhysicsSystemOf(pWorld)),
      m_Baker(m_pRenderContext, this, m_pPhysicsSystem)
{
    if (m_pPhysicsSystem)
    {
        const glm::uvec3 size = m_pPhysicsSystem->GetGrid().GetSize();
        m_uiSizeX = size.x;
        m_uiSizeY = size.y;
        m_uiSizeZ = size.z;
        m_uiCellCount = size.x * size.y * size.z;
        // The link goes both ways: the physics system can reach this system from here on.
        m_pPhysicsSystem->m_pRenderSystem = this;
    }
    // The second argument is the key by which the destructor unsubscribes; without that, the
    // captured pointer would outlive this object.
    if (m_pWorld)
        m_pWorld->OnResume.Subscribe(Delegate<World*>([this](World*) { OnResumed(); }, this));
}

RenderSystem::~RenderSystem()
{
    // The renderers' cell lists are their own, and a world deletes its entities (and its physics
    // system) before this system: nothing registered is touched here.
    if (m_pRenderContext)
    {
        // The fade level belongs to the context, which outlives this system. A world closed in the
        // middle of a fade would otherwise leave the picture dark.
        m_pRenderContext->SetFade(1.0f);
        ClearVolume();
    }
    if (m_pWorld)
        m_pWorld->OnResume.Unsubscribe(this);
}

// Readies the shared volume for this world's size and resets the fade. Outside the editor the
// level starts at 0, so the picture is black until FixedTick raises it; in the editor, or without
// services, the level stays as it is. The duration returns to one second in each case.
void RenderSystem::PrepareVolumeAndFade()
{
    if (!m_pRenderContext)
        return;
    // When the resize reports false, the volume may still hold the cells of another world, so they
    // are wiped here.
    if (!m_pRenderContext->ResizeWorldVolume(glm::uvec3(m_uiSizeX, m_uiSizeY, m_uiSizeZ)))
        ClearVolume();
    const WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    if (pServices && !pServices->IsEditing())
        m_pRenderContext->SetFade(0.0f);
    m_pRenderContext->SetFadeDuration(1.0f);
}

// Zeroes every copy the buffer keeps, not just the current one, so that no old colours come back
// when another copy is used. A cell is four bytes. The caller must have checked the render
// context.
void RenderSystem::ClearVolume()
{
    StructuredBuffer* pVolume = m_pRenderContext->GetColorVolume();
    if (!pVolume)
        return;
    for (uint32_t copy = 0; copy < pVolume->GetCopyCount(); ++copy)
        if (void* pCells = pVolume->GetCopy(copy))
            std::memset(pCells, 0, static_cast<size_t>(pVolume->GetElementCount()) * 4);
    m_pRenderContext->MarkColorVolumeRewritten();
}

void RenderSystem::OnResumed()
{
    PrepareVolumeAndFade();
    // The world above used the same volume: put back what this world shows, or it would stay black.
    RestoreVolumeFromGrid();
    m_bRebakeAll = true;
}

// Copies the colours of the active voxels into the volume. Inactive voxels are skipped and not
// cleared, so the volume must have been prepared before.
void RenderSystem::RestoreVolumeFromGrid()
{
    uint32_t* pCells = m_pRenderContext ? m_pRenderContext->GetColorCells() : nullptr;
    // The cell index below is built from the grid's size; in a volume of another size it would hit
    // the wrong cells or run past the end.
    if (!pCells || !m_pPhysicsSystem || m_pRenderContext->GetVolumeSize() != m_pPhysicsSystem->GetGrid().GetSize())
        return;
    const VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    for (uint32_t z = 0; z < m_uiSizeZ; ++z)
        for (uint32_t y = 0; y < m_uiSizeY; ++y)
            for (uint32_t x = 0; x < m_uiSizeX; ++x)
            {
                const Voxel* pVoxel = grid.GetVoxel(x, y, z);
                // x runs fastest, then y, then z. In a grid of 64 by 32 by 64, cell (3, 2, 1) is
                // at 3 + 64 * (2 + 32 * 1) = 2179.
                if (pVoxel && pVoxel->IsActive())
                    pCells[x + m_uiSizeX * (y + m_uiSizeY * z)] = pVoxel->GetColor();
            }
    m_pRenderContext->MarkColorVolumeRewritten();
}

void RenderSystem::Initialize()
{
    // Must come before the floor: UpdateFloor writes colours only into a volume that already has
    // the grid's size.
    PrepareVolumeAndFade();
    UpdateFloor(m_pWorld ? m_pWorld->GetGroundTexture() : std::string());
    m_bRebakeAll = true;
    if (m_pRenderContext)
        m_pRenderContext->SetColorVolumeChanged(true);
}

bool RenderSystem::CanProcess(Component* pComponent)
{
    return IsOf<VoxRenderer>(pComponent) || IsOf<VoxAnimator>(pComponent) || IsOf<SpriteRenderer>(pComponent) ||
           IsOf<TextRenderer>(pComponent);
}

// Registers a component in the list of its type. A voxel renderer also gets a fresh bake state,
// taken from its current transform and activity, so that DetectChange compares against what is
// baked now. There is no check for duplicates, so adding the same component twice would list it
// twice.
void RenderSystem::OnComponentAdded(Component* pComponent)
{
    if (auto* pRenderer = dynamic_cast<VoxRenderer*>(pComponent))
    {
        Entity* pEntity = pRenderer->GetOwner();
        // OnStaticChanged adds the same renderer again, so the old subscription goes first;
        // otherwise one change would call the handler several times.
        pEntity->OnStaticChanged.Unsubscribe(this);
        pEntity->OnStaticChanged.Subscribe(
            Delegate<Entity*, bool>([this](Entity* pChanged, bool) { OnStaticChanged(pChanged); }, this));
        const Transform* pTransform = pRenderer->GetTransform();
        VoxelBakeState& state = pRenderer->m_BakeState;
        state.m_vCells.clear();
        state.m_bHasCells = false;
        state.m_vGridOrigin = m_pPhysicsSystem ? m_pPhysicsSystem->GetGrid().m_vOrigin : glm::vec3(0.0f);
        // The position is kept in whole units, just as DetectChange compares it.
        state.m_vPosition = glm::floor(pTransform->GetWorldPosition());
        state.m_vScale = pTransform->GetWorldScale();
        state.m_qRotation = pTransform->GetWorldRotation();
        state.m_bLastActive = IsComponentActive(pRenderer);
        state.m_bBakedIntoGrid = false;
        state.m_bDirty = false;
        pRenderer->m_pRenderSystem = this;
        m_vVoxRenderers.push_back(pRenderer);
        // A renderer that is already part of a baked chunk is registered but not baked on its own.
        if (!pRenderer->m_bBakedInChunk)
            m_Baker.Bake(pRenderer, nullptr);
    }
    else if (auto* pAnimator = dynamic_cast<VoxAnimator*>(pComponent))
        m_vVoxAnimators.push_back(pAnimator);
    else if (auto* pText = dynamic_cast<TextRenderer*>(pComponent))
    {
        pText->m_pRenderSystem = this;
        m_vTextRenderers.push_back(pText);
    }
    else if (auto* pSprite = dynamic_cast<SpriteRenderer*>(pComponent))
    {
        pSprite->m_pRenderSystem = this;
        m_vSpriteRenderers.push_back(pSprite);
    }
}

// Takes the renderer out and registers it again, so that it is baked under its new static setting.
// The removal has to come first, because adding clears the cell list and appends to the renderer
// list. An inactive renderer is left alone.
void RenderSystem::OnStaticChanged(Entity* pEntity)
{
    VoxRenderer* pRenderer = pEntity->GetComponent<VoxRenderer>();
    if (!pRenderer || !IsComponentActive(pRenderer))
        return;
    OnComponentRemoved(pRenderer);
    OnComponentAdded(pRenderer);
    pRenderer->m_bRebake = true;
}

void RenderSystem::OnComponentRemoved(Component* pComponent)
{
    if (auto* pRenderer = dynamic_cast<VoxRenderer*>(pComponent))
    {
        auto found = std::find(m_vVoxRenderers.begin(), m_vVoxRenderers.end(), pRenderer);
        // A renderer that is not registered is not unbaked either, so a second removal does
        // nothing.
        if (found == m_vVoxRenderers.end())
            return;
        m_Baker.Unbake(pRenderer, nullptr);
        m_vVoxRenderers.erase(found);
    }
    else if (dynamic_cast<VoxAnimator*>(pComponent))
        EraseAll(m_vVoxAnimators, pComponent);
    else if (dynamic_cast<TextRenderer*>(pComponent))
        EraseAll(m_vTextRenderers, pComponent);
    else if (dynamic_cast<SpriteRenderer*>(pComponent))
        EraseAll(m_vSpriteRenderers, pComponent);
}

// Moves the fade level linearly towards 0 or 1 and clamps it there. With a duration of 2 seconds
// and a tick of 0.02, the step is 0.01, so a full fade takes about 100 ticks.
void RenderSystem::FixedTick(const GameTimer& timer)
{
    const auto dt = static_cast<float>(timer.GetElapsedSeconds());
    if (m_pRenderContext)
    {
        const float level = m_pRenderContext->GetFade();
        const float step = dt / m_pRenderContext->GetFadeDuration();
        if (m_bFadeOut && level > 0.0f)
            m_pRenderContext->SetFade(std::max(0.0f, level - step));
        else if (!m_bFadeOut && level < 1.0f)
            m_pRenderContext->SetFade(std::min(1.0f, level + step));
    }
    // The clocks advance even without a render context; inactive animators stand still.
    for (VoxAnimator* pAnimator : m_vVoxAnimators)
        if (IsComponentActive(pAnimator))
            pAnimator->AdvanceClock(dt);
}

// Rebuilds the sprite list from nothing, lowest layer first. The sort works on a copy and is
// stable: layers 2, 0, 2 come out as 0, then the two 2s in the order they were registered.
void RenderSystem::PostFixedTick(const GameTimer&)
{
    if (!m_pRenderContext)
        return;
    m_pRenderContext->ClearSprites();
    std::vector<SpriteRenderer*> vOrdered = m_vSpriteRenderers;
    std::stable_sort(vOrdered.begin(), vOrdered.end(), [](const SpriteRenderer* pA, const SpriteRenderer* pB) {
        return pA->GetRenderLayer() < pB->GetRenderLayer();
    });
    for (SpriteRenderer* pSprite : vOrdered)
    {
        // SubmitSprite reads the texture without checking it, so sprites without a loaded texture
        // and a GPU handle are sorted out here.
        const TextureReference* pTexture = pSprite->GetTexture();
        if (IsComponentActive(pSprite) && pTexture && pTexture->IsLoaded() && pTexture->GetGPUDescriptorHandle())
            SubmitSprite(pSprite);
    }
}

void RenderSystem::SubmitSprite(SpriteRenderer* pSprite)
{
    Transform* pTransform = pSprite->GetTransform();
    const Camera* pCamera = m_pWorld ? m_pWorld->GetMainCamera() : nullptr;
    // Writes the camera's rotation into the entity's own transform, so the billboard's earlier
    // rotation is lost and other readers of the transform see the new one.
    if (!pSprite->m_bUseScreenSpace && pSprite->m_bEnableBillboard && pCamera)
        pTransform->SetRotation(pCamera->GetTransform()->GetWorldRotation(), false);
    const glm::vec2 screen = pSprite->GetScreenScale();
    // The smaller factor scales both axes, so the sprite keeps its proportions on a screen of
    // another shape.
    const float s = std::min(screen.x, screen.y);
    glm::mat4 matrix = pTransform->GetWorldMatrix() * glm::mat4(glm::vec4(s, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, s, 0.0f, 0.0f),
                                                                glm::vec4(0.0f, 0.0f, 1.0f, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // The scaling above is multiplied from the right and leaves the translation column untouched,
    // so the position is scaled here, each axis by its own factor. With factors (1.5, 1.0), a
    // sprite at (200, 100) moves to (300, 100) while its size stays the same.
    matrix[3].x = pTransform->GetWorldPosition().x * screen.x;
    matrix[3].y = pTransform->GetWorldPosition().y * screen.y;

    const TextureReference* pTexture = pSprite->GetTexture();
    SpriteRecord record;
    std::memcpy(record.m_ModelMatrix, &matrix[0][0], sizeof(record.m_ModelMatrix));
    record.m_uiTextureSlot = pTexture->GetSlot();
    CopyColor(record.m_Color, pSprite->m_Color);
    record.m_TextureSize[0] = static_cast<float>(pTexture->GetWidth());
    record.m_TextureSize[1] = static_cast<float>(pTexture->GetHeight());
    record.m_uiAlignment = pSprite->m_uiAlignment;
    record.m_uiScreenAlignment = pSprite->m_uiScreenAlignment;
    record.m_uiUseScreenSpace = pSprite->m_bUseScreenSpace ? 1u : 0u;
    record.m_iRenderLayer = pSprite->GetRenderLayer();
    record.m_Tiling[0] = pSprite->m_vTiling.x;
    record.m_Tiling[1] = pSprite->m_vTiling.y;
    record.m_CullingStart[0] = pSprite->m_vCullingStart.x;
    record.m_CullingStart[1] = pSprite->m_vCullingStart.y;
    record.m_CullingEnd[0] = pSprite->m_vCullingEnd.x;
    record.m_CullingEnd[1] = pSprite->m_vCullingEnd.y;
    m_pRenderContext->SubmitSprite(record);
}

void RenderSystem::PostTick(float)
{
    if (!m_pRenderContext)
        return;
    VolumeUpdateRecord update;
    update.m_uiLength = m_uiCellCount * 4;
    update.m_vElementSizes = {4};
    m_pRenderContext->SubmitVolumeUpdate(update);
    for (VoxRenderer* pRenderer : m_vVoxRenderers)
    {
        // Runs for inactive renderers too, as switching off is itself a change that has to be
        // noticed.
        DetectChange(pRenderer);
        if (pRenderer->GetModelFrame() && IsComponentActive(pRenderer))
            SubmitModel(pRenderer);
    }
    DrawTextWindows();
    m_pRenderContext->SortVoxelModelsNearestFirst();
    // Last, whatever its distance: the floor spreads under everything standing on it, so it hides
    // little and is hidden in many places; drawn after the boxes, its hidden fragments find the
    // nearer hit already written and skip their shadow walk.
    SubmitFloor();
}

// Marks the bake state dirty when activity, model frame, scale, rotation or whole-unit position
// differ from the recorded state. Apart from the activity flag it does not update the recorded
// values.
void RenderSystem::DetectChange(VoxRenderer* pRenderer)
{
    VoxelBakeState& state = pRenderer->m_BakeState;
    const bool bActive = IsComponentActive(pRenderer);
    if (bActive != state.m_bLastActive)
    {
        state.m_bDirty = true;
        state.m_bLastActive = bActive;
        return;
    }
    // The comparison at the end assigns its result, so without this return a renderer that moved
    // back to its recorded place would lose a mark that is still pending.
    if (state.m_bDirty)
        return;
    if (pRenderer->m_bFrameChanged)
    {
        pRenderer->m_bFrameChanged = false;
        state.m_bDirty = true;
        return;
    }
    const Transform* pTransform = pRenderer->GetTransform();
    const glm::quat& rotation = pTransform->GetWorldRotation();
    const glm::quat& baked = state.m_qRotation;
    // Movement within one unit does not count: from 3.2 to 3.9 both floors are 3, while 4.0 marks
    // the renderer. Scale and rotation are compared exactly, so the smallest turn counts.
    state.m_bDirty = pTransform->GetWorldScale() != state.m_vScale ||
                     glm::floor(pTransform->GetWorldPosition()) != state.m_vPosition || rotation.x != baked.x ||
                     rotation.y != baked.y || rotation.z != baked.z || rotation.w != baked.w;
}

// Submits one box for the current model frame. The caller has checked that there is a frame.
void RenderSystem::SubmitModel(VoxRenderer* pRenderer)
{
    const VoxModelFrame& frame = *pRenderer->GetModelFrame();
    const Transform* pTransform = pRenderer->GetTransform();
    const glm::vec3 position = pTransform->GetWorldPosition();
    const auto [lower, upper] = pRenderer->GetWorldBounds();
    glm::vec3 frameOffset(0.0f);
    // In a model with several frames, each frame has its own anchor offset. Transforming it as a
    // point and subtracting the position leaves the offset scaled and rotated into the world; a
    // single-frame model needs none.
    if (frame.m_pOwner->GetFrames().size() >= 2)
        frameOffset = glm::vec3(pTransform->GetWorldMatrix() * glm::vec4(VoxelBaker::GetFrameAnchorOffset(frame), 1.0f)) -
                      position;
    const VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    const glm::vec3 half = (upper - lower) / 2.0f;
    VoxelModelRecord record;
    // Goes from world space to grid cells: relative to the grid's origin, divided by the voxel
    // size, then rounded down.
    SetVector(record.m_Position, glm::floor((position - frameOffset - grid.m_vOrigin) * grid.GetInverseVoxelSize()));
    // One unit of margin on each side, so bounds 8 wide give a half extent of 5 and not 4.
    SetVector(record.m_HalfExtents, half + glm::vec3(1.0f));
    record.m_uiModelHandle = static_cast<uint32_t>(frame.m_iGPUModelHandle);
    m_pRenderContext->SubmitVoxelModel(record);
    m_pRenderContext->DrawDebugBox({position - frameOffset, half, kDebugBoxColor});
}

// Submits the floor as one box over the whole width and depth of the grid, 5 cells high. Half the
// size is also the centre measured from the grid's origin, so for a width of 64 both are 32.
void RenderSystem::SubmitFloor()
{
    if (!m_pPhysicsSystem)
        return;
    const VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    const glm::vec3 half = glm::vec3(static_cast<float>(m_uiSizeX), 5.0f, static_cast<float>(m_uiSizeZ)) / 2.0f;
    const glm::vec3 centre = half * static_cast<float>(grid.GetVoxelSize()) + grid.m_vOrigin;
    VoxelModelRecord record;
    SetVector(record.m_Position, glm::floor((centre - grid.m_vOrigin) * grid.GetInverseVoxelSize()));
    SetVector(record.m_HalfExtents, half);
    // The floor goes by handle 0, where a model's record carries the handle of its frame.
    record.m_uiModelHandle = 0;
    m_pRenderContext->SubmitVoxelModel(record);
    m_pRenderContext->DrawDebugBox({centre, half, kDebugBoxColor});
}

// Draws each active, non-empty text in its own transparent, borderless ImGui window without input.
// PostTick has already returned if there is no render context, so the fade is read without a
// check.
void RenderSystem::DrawTextWindows()
{
    const ImGuiContext* pImGui = ImGui::GetCurrentContext();
    // Begin may be called only between ImGui's NewFrame and the end of the frame; outside it there
    // is nothing to draw into.
    if (!pImGui || !pImGui->WithinFrameScope)
        return;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0.0f, 0.0f));
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    uint32_t uiWindow = 0;
    for (const TextRenderer* pText : m_vTextRenderers)
    {
        if (!IsComponentActive(pText) || pText->m_sText.empty())
            continue;
        const Transform* pTransform = pText->GetTransform();
        float scale = pText->GetScale();
        const glm::vec3 position = pTransform->GetWorldPosition();
        glm::vec2 factor(1.0f);
        if (pText->m_bScaleWithScreen)
        {
            factor = GetScreenScale();
            scale *= std::min(factor.x, factor.y);
        }
        const glm::vec2 pivot = GetAlignmentAnchor(pText->m_uiAlignment);
        const glm::vec2 anchor = GetAlignmentAnchor(pText->m_uiScreenAlignment);
        ImGui::SetNextWindowBgAlpha(0.0f);
        // The running number keeps the names apart, because ImGui would append texts with the same
        // window name to one window.
        ImGui::Begin(("Text Renderer " + std::to_string(uiWindow++)).c_str(), nullptr, kFlags);
        ImVec4 color(static_cast<float>(pText->m_Color.r) / 255.0f, static_cast<float>(pText->m_Color.g) / 255.0f,
                     static_cast<float>(pText->m_Color.b) / 255.0f, static_cast<float>(pText->m_Color.a) / 255.0f);
        // Text is drawn by ImGui and not with the scene, so it has to follow the fade through its
        // alpha.
        color.w *= m_pRenderContext->GetFade();
        ImGui::PushStyleColor(ImGuiCol_Text, color);
        ImGui::SetWindowFontScale(scale);
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // An auto-resizing window takes its size from the content of the frame before, so the
        // pivot follows a changed text one frame later.
        const ImVec2 window = ImGui::GetWindowSize();
        // Screen anchor plus scaled position, minus the pivot's share of the window. y is
        // subtracted because world y points up and ImGui's y points down. On a 1280 by 720 display
        // with anchor and pivot 0.5, a text at (100, 50) in a 200 by 40 window lands at (640,
        // 290).
        const float x = anchor.x * display.x + position.x * factor.x - pivot.x * window.x;
        const float y = anchor.y * display.y - position.y * factor.y - pivot.y * window.y;
        // Unformatted: no character of the text has a formatting meaning, and no length limit applies.
        const char* pBegin = pText->m_sText.data();
        const char* pEnd = pBegin + pText->m_sText.size();
        if (pText->m_bWrap)
            ImGui::PushTextWrapPos(display.x - x);
        ImGui::TextUnformatted(pBegin, pEnd);
        if (pText->m_bWrap)
            ImGui::PopTextWrapPos();
        ImGui::SetWindowPos(ImVec2(x, y));
        ImGui::PopStyleColor();
        ImGui::End();
    }
    // Must match the five style variables pushed above, or ImGui's style stack is left unbalanced.
    ImGui::PopStyleVar(5);
}

void RenderSystem::Render(const GameTimer&)
{
    m_Baker.BakeAll();
    if (m_bRebakeAll && m_pRenderContext)
        m_pRenderContext->SetColorVolumeChanged(true);
    // Cleared only after the bake and the volume mark, so a request made earlier holds for this
    // whole pass.
    m_bRebakeAll = false;
}

// Fills the lowest layer of the grid, and of the volume where its size fits, with the ground
// texture repeated one pixel per cell. Without a usable image the plain colour is used. The grid
// gets its floor even when there is no render context.
void RenderSystem::UpdateFloor(const std::string& sGroundTexture)
{
    m_sFloorTexture = sGroundTexture;
    if (!m_pPhysicsSystem)
        return;
    // The loaded image is owned here and freed when the function returns.
    std::unique_ptr<ImageRecord> pImage(
        m_pRenderContext && !sGroundTexture.empty() ? m_pRenderContext->LoadTexture(sGroundTexture) : nullptr);
    const bool bUsable = pImage && pImage->m_pPixels && pImage->m_uiWidth > 0 && pImage->m_uiHeight > 0;
    VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    uint32_t* pCells = nullptr;
    if (m_pRenderContext && m_pRenderContext->GetVolumeSize() == grid.GetSize())
        pCells = m_pRenderContext->GetColorCells();
    for (uint32_t z = 0; z < m_uiSizeZ; ++z)
        for (uint32_t x = 0; x < m_uiSizeX; ++x)
        {
            uint32_t color = kPlainFloorColor;
            if (bUsable)
            {
                const uint32_t column = x % pImage->m_uiWidth;
                // Rows are read from the bottom up. In an image 4 pixels high, z = 0 takes row 3
                // and z = 5 takes row 2, as 5 % 4 is 1.
                const uint32_t row = pImage->m_uiHeight - 1 - (z % pImage->m_uiHeight);
                std::memcpy(&color, pImage->m_pPixels + (static_cast<size_t>(row) * pImage->m_uiWidth + column) * 4, 4);
            }
            const uint32_t index = x + m_uiSizeX * m_uiSizeY * z;
            // Only cells whose colour really differs are written and reported, so setting the same
            // floor again marks nothing.
            if (pCells && pCells[index] != color)
            {
                pCells[index] = color;
                m_pRenderContext->MarkColorCellChanged(glm::uvec3(x, 0, z));
            }
            if (Voxel* pVoxel = grid.GetVoxel(x, 0, z))
            {
                pVoxel->SetActive(true);
                pVoxel->SetColor(color);
                pVoxel->m_uiOwner = 0;
            }
        }
}

// Zero and negative durations become one second, because FixedTick divides by this value.
void RenderSystem::SetFadeDuration(float fSeconds)
{
    if (m_pRenderContext)
        m_pRenderContext->SetFadeDuration(fSeconds > 0.0f ? fSeconds : 1.0f);
}

// Without a render context there is no fade, so the answer is false and a caller waiting for black
// would not get it.
bool RenderSystem::IsFadedOut() const
{
    return m_pRenderContext && m_pRenderContext->GetFade() <= 0.0f;
}

// Size of the rendered picture relative to the reference size, or 1 on both axes without a
// context. The scaled size is cut to whole pixels first: a width of 1366 at scale 0.75 is 1024.5,
// cut to 1024, which gives 0.8.
glm::vec2 RenderSystem::GetScreenScale() const
{
    if (!m_pRenderContext)
        return {1.0f, 1.0f};
    const float scale = m_pRenderContext->GetResolutionScale();
    const auto width = static_cast<uint32_t>(static_cast<float>(m_pRenderContext->GetWindowWidth()) * scale);
    const auto height = static_cast<uint32_t>(static_cast<float>(m_pRenderContext->GetWindowHeight()) * scale);
    return {static_cast<float>(width) / kReferenceWidth, static_cast<float>(height) / kReferenceHeight};
}
