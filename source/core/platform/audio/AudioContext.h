#pragma once
// The audio back end interface.
class AudioContext
{
public:
    virtual ~AudioContext() = default;
    virtual bool Initialize() = 0;
};
