/*
 * Stores log entries in order, indexes them by category and announces them to subscribers. Calls
 * on the main thread go straight to Store, after any queued entries; calls on other threads only
 * stamp and queue. The mutex guards just the queue, because the entries, categories and events
 * belong to the main thread.
 */
#include "core/Logger.h"

#include "core/platform/GameTimer.h"

const char* GetLogLevelName(LogLevel level)
{
    switch (level)
    {
    case kLogMessage: return "MESSAGE";
    case kLogWarning: return "WARNING";
    case kLogError: return "ERROR";
    case kLogCrash: return "CRASH";
    default: return "UNKNOWN";
    }
}

namespace
{
void Stamp(LogEvent& entry, const TimeOfDay& time)
{
    entry.m_uiHour = time.m_uiHour;
    entry.m_uiMinute = time.m_uiMinute;
    entry.m_uiSecond = time.m_uiSecond;
}
} // namespace

// The constructing thread becomes the main thread, so the logger has to be created there.
Logger::Logger() : m_MainThread(std::this_thread::get_id()) {}

Logger::~Logger() = default;

void Logger::Log(LogLevel level, const std::string& category, const std::string& message)
{
    auto pEntry = std::make_unique<LogEvent>();
    pEntry->m_Level = level;
    pEntry->m_sCategory = category;
    pEntry->m_sMessage = message;

    if (std::this_thread::get_id() != m_MainThread)
    {
        Stamp(*pEntry, GameTimer::ReadWallClock());
        std::lock_guard lock(m_QueueMutex);
        m_vQueuedEntries.push_back(std::move(pEntry));
        return;
    }
    // Entries already waiting are stored first, so they precede this one.
    DispatchQueuedEntries();
    StampTimeOfDay(*pEntry);
    Store(std::move(pEntry));
}

void Logger::DispatchQueuedEntries()
{
    std::vector<std::unique_ptr<LogEvent>> queued;
    {
        // The lock covers only the swap. Handlers called by Store may log again, which would lock
        // this non-recursive mutex a second time.
        std::lock_guard lock(m_QueueMutex);
        queued.swap(m_vQueuedEntries);
    }
    for (auto& pEntry : queued)
        Store(std::move(pEntry));
}

void Logger::AddCategory(const std::string& category)
{
    if (m_mCategories.find(category) != m_mCategories.end())
        return;
    // Added before the announcement, so a handler that logs to the same category does not announce
    // it again.
    m_mCategories.emplace(category, std::vector<int32_t>{});
    m_OnCategoryAdded.Invoke(category);
}

void Logger::Store(std::unique_ptr<LogEvent> pEntry)
{
    const auto index = static_cast<uint32_t>(m_vEntries.size());
    // The move below transfers only the pointer, so this reference stays valid even if handlers
    // add entries and the vector grows.
    const LogEvent& entry = *pEntry;
    m_vEntries.push_back(std::move(pEntry));
    AddCategory(entry.m_sCategory);
    m_mCategories[entry.m_sCategory].push_back(static_cast<int32_t>(index));
    m_OnEntryAdded.Invoke(entry, index);
}

void Logger::StampTimeOfDay(LogEvent& entry) const
{
    // Before the platform has built the frame timer (the settings file is read first) the wall clock
    // stands in for it.
    Stamp(entry, m_pFrameTimer ? m_pFrameTimer->GetLocalTime() : GameTimer::ReadWallClock());
}
