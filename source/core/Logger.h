#pragma once
// The program's in-memory log: entries stay for the whole run, indexed by category, and are announced
// through two events so that a viewer can follow them live.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/Event.h"
#include "core/LogEvent.h"

class GameTimer;

class Logger
{
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The time of day of an entry comes from the frame timer while there is one, else the wall clock.
    void SetFrameTimer(GameTimer* pFrameTimer) { m_pFrameTimer = pFrameTimer; }

    // On the main thread the entry is stored and announced at once. On any other thread it is stamped
    // with the wall clock and queued; the main thread stores and announces it at its next log call or
    // at DispatchQueuedEntries, so the events and the store are only ever touched by the main thread.
    void Log(LogLevel level, const std::string& category, const std::string& message);
    void AddCategory(const std::string& category);
    void DispatchQueuedEntries();

    const std::vector<std::unique_ptr<LogEvent>>& GetEntries() const { return m_vEntries; }
    const std::unordered_map<std::string, std::vector<int32_t>>& GetCategories() const { return m_mCategories; }

    Event<const LogEvent&, uint32_t> m_OnEntryAdded;
    Event<std::string> m_OnCategoryAdded;

private:
    void Store(std::unique_ptr<LogEvent> pEntry);
    void StampTimeOfDay(LogEvent& entry) const;

    GameTimer* m_pFrameTimer = nullptr;
    std::vector<std::unique_ptr<LogEvent>> m_vEntries;
    std::unordered_map<std::string, std::vector<int32_t>> m_mCategories;

    std::thread::id m_MainThread;
    std::mutex m_QueueMutex;
    std::vector<std::unique_ptr<LogEvent>> m_vQueuedEntries;
};
