#pragma once
// The graphics back end interface: collects each frame's work independently of the graphics API and
// presents it.
class Application;

class RenderContext
{
public:
    explicit RenderContext(Application* pApplication) : m_pApplication(pApplication) {}
    virtual ~RenderContext() = default;

    virtual void Initialize() {}
    virtual void Shutdown() {}
    // Blocks until the GPU has finished every frame submitted so far.
    virtual void WaitForGPU() {}
    // Starts a frame's collection of models, sprites and debug shapes.
    virtual void Clear() {}
    virtual bool Present() = 0;

protected:
    Application* m_pApplication;
};
