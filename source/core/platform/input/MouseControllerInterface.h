#pragma once
// Something that can hand out a mouse (null when it has none).
class MouseController;

class MouseControllerInterface
{
public:
    virtual ~MouseControllerInterface() = default;
    virtual MouseController* GetMouse() = 0;
};
