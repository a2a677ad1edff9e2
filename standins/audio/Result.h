#pragma once
// Result codes of every mixer call that can fail, and the text the engine logs for them.
#include <cstdint>

namespace audio
{
enum Result : int32_t
{
    RESULT_OK = 0,
    RESULT_INVALID_HANDLE,
    RESULT_INVALID_PARAM,
    RESULT_INVALID_POSITION,
    RESULT_CHANNEL_ENDED,
    RESULT_NO_FREE_VOICE,
    RESULT_FILE_NOT_FOUND,
    RESULT_FILE_BAD,
    RESULT_FORMAT,
    RESULT_TOO_LARGE,
    RESULT_NOT_INITIALIZED,
    RESULT_OUT_OF_MEMORY,
};

// "Unknown error." for a value outside the enumeration.
const char* DescribeResult(Result result);
}
