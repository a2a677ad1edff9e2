/*
 * Maps each result code to a fixed English sentence through a single switch; the texts are string
 * literals, so they stay valid for the whole run and callers must not free them.
 */
#include "standins/audio/Result.h"

namespace audio
{
const char* DescribeResult(Result result)
{
    // There is no default label, which lets a compiler warn when a new enumerator has no text
    // here.
    switch (result)
    {
    case RESULT_OK:
        return "No errors.";
    case RESULT_INVALID_HANDLE:
        return "The channel handle does not name a channel of this mixer.";
    case RESULT_INVALID_PARAM:
        return "An invalid parameter was passed to the mixer.";
    case RESULT_INVALID_POSITION:
        return "The position lies outside the sound.";
    case RESULT_CHANNEL_ENDED:
        return "The channel has already ended.";
    case RESULT_NO_FREE_VOICE:
        return "Every voice of the mixer is in use.";
    case RESULT_FILE_NOT_FOUND:
        return "The sound file could not be opened.";
    case RESULT_FILE_BAD:
        return "The sound file is damaged or not an Ogg Vorbis stream.";
    case RESULT_FORMAT:
        return "The sound file's channel count or sample rate is not supported.";
    case RESULT_TOO_LARGE:
        return "The sound is too long to be held in memory.";
    case RESULT_NOT_INITIALIZED:
        return "The mixer has not been initialised.";
    case RESULT_OUT_OF_MEMORY:
        return "There is not enough memory to hold the sound.";
    }
    // Reached by a number cast to Result that matches no case.
    return "Unknown error.";
}
}
