#pragma once
// The binding API: maps, actions, axes and callbacks over the keyboard, mouse and gamepads.
class Application;

class InputContextNew
{
public:
    explicit InputContextNew(Application* pApplication) : m_pApplication(pApplication) {}
    virtual ~InputContextNew() = default;
    // Polls the controllers and fires the bound actions.
    virtual void Update() {}

protected:
    Application* m_pApplication;
};
