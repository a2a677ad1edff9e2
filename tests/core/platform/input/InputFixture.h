/*
 * Gives a test its own application, scripted device and context, and pairs a scripted key change
 * with the Update that lets the context poll it.
 */
#pragma once
// An initialised input context without a window, driven by the scripted device.
#include <gtest/gtest.h>

#include <memory>

#include "core/application/Application.h"
#include "core/platform/input/InputContextNew.h"
#include "standins/input/ScriptedInput.h"

class InputContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pContext = std::make_unique<InputContextNew>(&m_Application.GetWorldManager());
        m_pContext->Initialize(nullptr);
    }

    void TearDown() override
    {
        // The controllers are shut down while the context still exists, and the context is
        // destroyed before the application whose world manager it was given.
        m_pContext->ShutdownControllers();
        m_pContext.reset();
    }

    // Presses or releases, then polls once.
    void PressAndPoll(int32_t virtualKey)
    {
        m_Script.PressKey(virtualKey);
        m_pContext->Update();
    }
    void ReleaseAndPoll(int32_t virtualKey)
    {
        m_Script.ReleaseKey(virtualKey);
        m_pContext->Update();
    }

    Application m_Application;
    input::ScriptedInput m_Script;
    std::unique_ptr<InputContextNew> m_pContext;
};
