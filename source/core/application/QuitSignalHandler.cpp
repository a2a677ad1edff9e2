/*
 * Turns SIGINT and SIGTERM into a quit request on one application, reached through a global
 * pointer because a signal handler receives no context. That single pointer allows for one live
 * QuitSignalHandler at a time.
 */
#include "core/application/QuitSignalHandler.h"

#include <atomic>
#include <csignal>
#include <cstdint>

#include "core/application/Application.h"

namespace
{
std::atomic<Application*> g_pQuitOnSignal{nullptr};
// A lock held by the interrupted thread could never be released while the handler waits for it.
static_assert(std::atomic<Application*>::is_always_lock_free, "read inside a signal handler");
static_assert(std::atomic<uint8_t>::is_always_lock_free, "the quit flag is set inside a signal handler");

void RequestQuitOnSignal(int)
{
    if (Application* pApplication = g_pQuitOnSignal.load())
        pApplication->RequestQuit();
}
} // namespace

QuitSignalHandler::QuitSignalHandler(Application& application)
{
    // Set before the handlers are installed, so that an immediate signal already finds the
    // application.
    g_pQuitOnSignal.store(&application);
    m_PreviousInterruptHandler = std::signal(SIGINT, RequestQuitOnSignal);
    m_PreviousTerminateHandler = std::signal(SIGTERM, RequestQuitOnSignal);
}

QuitSignalHandler::~QuitSignalHandler()
{
    std::signal(SIGINT, m_PreviousInterruptHandler);
    std::signal(SIGTERM, m_PreviousTerminateHandler);
    g_pQuitOnSignal.store(nullptr);
}
