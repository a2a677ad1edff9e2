#pragma once
// Where mixed frames go. A sink pulls from the mixer at its own pace between Start and Stop.
namespace audio
{
class Mixer;

class Sink
{
public:
    virtual ~Sink() = default;
    virtual bool Start(Mixer& mixer) = 0;
    // Returns once no more mixing will happen.
    virtual void Stop() = 0;
};
}
