/*
 * Sets up the editor's camera: base set-up first, then its name.
 */
#include "editor/EditorCamera.h"

EditorCamera::EditorCamera(World* pWorld, Editor* pEditor) : Camera(pWorld), m_pEditor(pEditor) {}

void EditorCamera::Awake()
{
    Camera::Awake();
    SetName("Editor Camera");
}
