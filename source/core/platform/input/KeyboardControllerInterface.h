#pragma once
// Something that can hand out a keyboard (null when it has none).
class KeyboardController;

class KeyboardControllerInterface
{
public:
    virtual ~KeyboardControllerInterface() = default;
    virtual KeyboardController* GetKeyboard() = 0;
};
