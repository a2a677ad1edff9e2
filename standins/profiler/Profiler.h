#pragma once
// Profiler scopes, frame marks and thread registration.
// The profiler only observes: no profiler is attached on this platform, so every mark compiles to
// nothing while the call sites keep naming what they measure.

#define KM_PROFILE_EVENT(name) static_cast<void>(0)
#define KM_PROFILE_FUNCTION() static_cast<void>(0)
#define KM_PROFILE_FRAME(name) static_cast<void>(0)
#define KM_PROFILE_THREAD(name) static_cast<void>(0)
