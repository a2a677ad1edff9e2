#pragma once
// The camera an editor world is looked at through while it is edited, and while the player is ejected
// during play. Its world owns it outside the entity lists, so it is never saved with the world nor
// found in it, and ticks it only while it is the world's main camera.
#include "core/ecs/Camera.h"

class Editor;

class EditorCamera : public Camera
{
public:
    EditorCamera(World* pWorld, Editor* pEditor);

    void Awake() override;

    Editor* GetEditor() const { return m_pEditor; }

    RTTR_ENABLE(Camera)

private:
    Editor* m_pEditor;
};
