/*
 * Small file-system and host queries that the library and the program share: the host's
 * byte order, a file's size, whether a file exists, opening one for reading, and writing a
 * buffer whole. A backup
 * is outside input, so a backup's own files count only when they are regular files: a
 * symbolic link (to a file outside the backup, to a device) or a FIFO in their place is
 * treated as absent. Links in the folders above the last path component are followed.
 * Plain C, no state, safe to call from any thread.
 */
#ifndef QUARN_VQ_TOOL_H
#define QUARN_VQ_TOOL_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero on a little-endian host, 0 on a big-endian one. */
int VQIsLittleEndian(void);

/* Size in bytes of the regular file at the UTF-8 path; 0 when nothing or something else
 * (a link, a folder, a device, a FIFO) lies there, it cannot be examined, or path is null. */
uint64_t VQGetFileSize(const char* path);

/* Non-zero when a regular file lies at the UTF-8 path, 0 otherwise or for a null path. */
int VQIsFileExists(const char* path);

/* Opens the regular file at the UTF-8 path for binary reading, without following a link
 * in its place and without blocking on a FIFO (the type is checked on the opened file, so
 * nothing can be swapped in between). Null for anything else; the caller closes the file. */
FILE* VQOpenRegularFile(const char* path);

/* The same as a descriptor open for reading (non-blocking), or -1; the caller closes it. */
int VQOpenRegularDescriptor(const char* path);

/* Writes size bytes of data to the descriptor fd, through short writes and interrupted
 * ones: non-zero when all were written, 0 when a write failed. */
int VQWriteAll(int fd, const void* data, size_t size);

#ifdef __cplusplus
}
#endif

#endif
