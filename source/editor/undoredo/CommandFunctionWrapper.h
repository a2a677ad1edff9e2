#pragma once
// One stored call that a function command runs as one of its two actions.
class CommandFunctionWrapper
{
public:
    CommandFunctionWrapper() = default;
    virtual ~CommandFunctionWrapper() = default;
    CommandFunctionWrapper(const CommandFunctionWrapper&) = delete;
    CommandFunctionWrapper& operator=(const CommandFunctionWrapper&) = delete;

    virtual void Invoke() = 0;
};
