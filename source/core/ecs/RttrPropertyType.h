#pragma once
// Metadata keys of reflected properties that the editor's inspector reads to pick a property's editor.
// A path property carries RPT_FILE_EXTENSION with the extension of the resource kind it names ("ogg",
// "vox", "png"), so that the inspector offers the cached resources of that kind.
#include <cstdint>

enum RttrPropertyType : int32_t
{
    RPT_FILE_EXTENSION = 0,
};
