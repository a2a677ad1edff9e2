#include "core/serialization/JsonHelpers.h"

namespace JsonHelpers
{
// Kept out of line: a loop that only asks for cache lines has no effect the language knows of, and
// once inlined the optimiser is free to drop it.
void PrefetchNextTree(const rapidjson::Value& array, rapidjson::SizeType index)
{
    constexpr uintptr_t kLineBytes = 64;
    constexpr uintptr_t kMaxBytes = 64 * 1024;
    if (!array.IsArray() || index + 1 >= array.Size() || !array[index].IsObject() || !array[index + 1].IsObject())
        return;
    const auto uiBegin = reinterpret_cast<uintptr_t>(array[index].MemberEnd().operator->());
    const auto uiEnd = reinterpret_cast<uintptr_t>(array[index + 1].MemberEnd().operator->());
    if (uiEnd <= uiBegin || uiEnd - uiBegin > kMaxBytes)
        return;
    for (uintptr_t uiLine = uiBegin; uiLine < uiEnd; uiLine += kLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(uiLine));
}
} // namespace JsonHelpers
