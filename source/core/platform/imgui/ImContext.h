#pragma once
// An ImGui render back end: turns each frame's ImGui draw data into GPU work of one graphics API.
struct ImDrawData;

class ImContext
{
public:
    virtual ~ImContext() = default;
    // Creates the device objects and the font texture when they are missing.
    virtual void NewFrame() = 0;
    virtual void RenderDrawData(ImDrawData* pDrawData) = 0;
    virtual void InvalidateDeviceObjects() = 0;
};
