#pragma once
// The graphics back end interface: collects each frame's work independently of the graphics API and
// presents it.
class Application;
class TextureReference;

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
    // Creates the GPU texture of a reference that has none; the reference receives its texture slot,
    // view and descriptor handle. A context that draws nothing leaves it without.
    virtual void UploadTexture(TextureReference*) {}
    // Frees the reference's GPU texture once the GPU is done with it.
    virtual void ReleaseTexture(TextureReference*) {}

protected:
    Application* m_pApplication;
};
