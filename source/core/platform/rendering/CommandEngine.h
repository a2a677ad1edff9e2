#pragma once
// One GPU queue with its single allocator, list and fence. Completion is tracked by one increasing
// fence value: the engine is idle once the fence has reached it.
#include <cstdint>
#include <string>

enum class EngineType : uint32_t
{
    Direct = 0,
    Copy = 1,
    Compute = 2,
};

struct EngineDesc
{
    EngineType m_Type = EngineType::Direct;
    std::string m_sName = "Unnamed";
};

class CommandEngine
{
public:
    virtual ~CommandEngine() = default;
    // Waits for the previous batch, then frees its commands.
    virtual void Reset() = 0;
    // Opens the list; does nothing while it is already recording.
    virtual void Begin() = 0;
    // Closes and submits the list, then signals; does not wait.
    virtual void Execute() = 0;
    virtual void WaitForEngine(CommandEngine* pOther, uint64_t uiValue) = 0;
    // Records every pending barrier with one call.
    virtual void FlushBarriers() = 0;
    virtual void WaitForGPU() = 0;
    virtual void Signal() { ++m_uiFenceValue; }
    // Waits, then sets the fence and the fence value back to 0.
    virtual void ResetFence() = 0;
    virtual bool IsIdle() = 0;

    bool IsRecording() const { return m_bRecording; }
    EngineType GetType() const { return m_Type; }
    const std::string& GetName() const { return m_sName; }
    uint64_t GetFenceValue() const { return m_uiFenceValue; }

protected:
    bool m_bRecording = false;
    EngineType m_Type = EngineType::Direct;
    std::string m_sName = "Unnamed";
    uint64_t m_uiFenceValue = 0;
};
