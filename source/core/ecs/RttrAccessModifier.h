#pragma once
// The value of the "RttrAccessModifier" property metadata. Only the editor's inspector reads it: it
// shows a property carrying the key with any value but RAM_HIDDEN; the serializer ignores it.
#include <cstdint>

enum RttrAccessModifier : int32_t
{
    RAM_VISIBLE = 0,
    RAM_RESTRICTED = 1,
    RAM_HIDDEN = 2,
};
