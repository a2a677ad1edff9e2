#pragma once
// An entity holding a perspective projection and a view from its own Transform; one camera is its
// world's main camera, whose matrices the main loop hands to the renderer every frame.
#include <cstdint>

#include <glm/glm.hpp>

#include "core/ecs/Entity.h"

class RenderContext;
struct CameraBlock;

class Camera : public Entity
{
public:
    explicit Camera(World* pWorld);
    ~Camera() override;

    void Awake() override;

    // Called by the render context's resize event with sizes already scaled to the render
    // resolution; the last argument is not used.
    void UpdateProjection(uint32_t uiWidth, uint32_t uiHeight, glm::ivec2 sizeChange);
    // Rebuilds the view only when the camera or its transform changed.
    void UpdateView();
    // Pixel coordinates (origin top left, y down); the smallest positive normal float in both
    // components for a point behind the camera.
    glm::vec2 WorldToScreen(const glm::vec3& worldPoint) const;
    glm::vec3 ScreenToWorldDirection(const glm::vec2& pixel) const;
    // The block the renderer reads, with its changed flag from the camera and its transform.
    void FillCameraBlock(CameraBlock& block) const;

    // Only the flag: the world's main-camera pointer is set by World::SetMainCamera.
    bool IsMainCamera() const { return m_bIsMainCamera; }
    void SetIsMainCamera(bool bIsMainCamera) { m_bIsMainCamera = bIsMainCamera; }
    // Set when the view must be rebuilt and handed to the renderer; cleared once that is done.
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool bChanged) { m_bChanged = bChanged; }
    // Always false: the renderer draws perspective only, so the setter ignores its value.
    bool IsOrthographic() const { return m_bOrthographic; }
    void SetOrthographic(bool) {}
    float GetAspectRatio() const { return m_fAspectRatio; }
    void SetAspectRatio(float fAspectRatio) { m_fAspectRatio = fAspectRatio; }

    // The world position of cell (0, 0, 0) of the colour volume; the chunk system moves it with its
    // window.
    void SetVolumeOrigin(const glm::vec3& origin)
    {
        m_vVolumeOrigin = origin;
        m_bChanged = true;
    }
    const glm::vec3& GetVolumeOrigin() const { return m_vVolumeOrigin; }
    float GetProjectionYScale() const { return m_fProjectionYScale; }
    const glm::mat4& GetProjection() const { return m_mProjection; }
    const glm::mat4& GetCameraWorldMatrix() const { return m_mCameraWorld; }
    const glm::mat4& GetView() const { return m_mView; }
    const glm::mat4& GetViewProjection() const { return m_mViewProjection; }

    float m_fFieldOfView = 60.0f;
    float m_fNearPlane = 0.1f;
    float m_fFarPlane = 10000.0f;

    RTTR_ENABLE(Entity)

private:
    RenderContext* GetRenderContext() const;
    // The window's client size, as the render context keeps it.
    glm::vec2 GetWindowSize() const;
    void SubscribeToResize();

    float m_fProjectionYScale = 1.0f;
    glm::vec3 m_vVolumeOrigin{0.0f};
    glm::mat4 m_mProjection{1.0f};
    glm::mat4 m_mCameraWorld{1.0f};
    glm::mat4 m_mView{1.0f};
    glm::mat4 m_mViewProjection{1.0f};
    bool m_bChanged = false;
    bool m_bIsMainCamera = false;
    bool m_bOrthographic = false;
    float m_fAspectRatio = 16.0f / 9.0f;
    // A camera built on a worker (a world read for an asynchronous open) subscribes at its Awake,
    // on the main thread, because the render context's events are not shared between threads.
    RenderContext* m_pSubscribedContext = nullptr;
};
