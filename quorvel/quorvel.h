#pragma once
// libquorvel.so: English messages for the error codes of the text-recognition
// engine.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the message of `code` into `buffer` and returns its length. 0, with
// the first `size` bytes zeroed, when the code has no message or the message
// with its closing NUL does not fit. A null buffer or a size of 0 or less
// returns 0 and writes nothing.
__attribute__((visibility("default"))) int32_t GetErrorString(uint32_t code, char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif
