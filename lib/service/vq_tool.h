/*
 * Three small file-system and host queries that the library and the program share: the
 * host's byte order, a file's size and whether a file exists. Plain C, no state, safe to
 * call from any thread.
 */
#ifndef QUARN_VQ_TOOL_H
#define QUARN_VQ_TOOL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero on a little-endian host, 0 on a big-endian one. */
int VQIsLittleEndian(void);

/* Size in bytes of what lies at the UTF-8 path (links followed); 0 when nothing exists
 * there, it cannot be examined, or path is null. */
uint64_t VQGetFileSize(const char* path);

/* Non-zero when anything exists at the UTF-8 path (links followed), 0 otherwise or for a
 * null path. */
int VQIsFileExists(const char* path);

#ifdef __cplusplus
}
#endif

#endif
