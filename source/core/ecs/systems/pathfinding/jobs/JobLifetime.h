#pragma once
// Ties background work to the object it works on. Work runs only while the owner is alive, and the
// owner's end waits for work that is running: a job queued before the owner was destroyed then finds
// it gone instead of touching freed memory. Completions, on the main thread where owners end, only
// test the flag.
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace pathfinding
{
class JobLifetime
{
public:
    class Token
    {
    public:
        // Main thread only: the main thread is the only one that ends owners.
        bool IsAlive() const { return m_bAlive; }

    private:
        friend class JobLifetime;
        std::shared_mutex m_Mutex;
        bool m_bAlive = true;
    };

    JobLifetime() : m_pToken(std::make_shared<Token>()) {}
    ~JobLifetime() { End(); }
    JobLifetime(const JobLifetime&) = delete;
    JobLifetime& operator=(const JobLifetime&) = delete;

    const std::shared_ptr<Token>& GetToken() const { return m_pToken; }

    // Waits for running work; work that starts afterwards is skipped.
    void End()
    {
        std::unique_lock lock(m_pToken->m_Mutex);
        m_pToken->m_bAlive = false;
    }

    // Runs the work while the owner cannot end; false (work not run) when it has ended.
    template <typename Work>
    static bool RunWhileAlive(Token& token, Work&& work)
    {
        std::shared_lock lock(token.m_Mutex);
        if (!token.m_bAlive)
            return false;
        work();
        return true;
    }

private:
    std::shared_ptr<Token> m_pToken;
};
} // namespace pathfinding
