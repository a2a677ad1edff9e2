// Every test program runs the graphics layer with its debug layer where that is installed: each
// error or warning it reports fails the test that caused it.
#include <gtest/gtest.h>

#include "standins/d3d12/D3D12.h"

namespace
{
void FailOnDebugMessage(dx::DebugMessageSeverity severity, const char* pMessage)
{
    ADD_FAILURE() << (severity == dx::DebugMessageSeverity::Error ? "graphics validation error: "
                                                                   : "graphics validation warning: ")
                  << pMessage;
}

const bool s_bValidating = dx::EnableDebugLayer(FailOnDebugMessage);
} // namespace
