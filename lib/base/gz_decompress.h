/*
 * File opening and gzip inflation for the library's readers.
 */
#ifndef QUARN_GZ_DECOMPRESS_H
#define QUARN_GZ_DECOMPRESS_H

#include <cstddef>
#include <cstdio>

// Opens a file as fopen does, except that reading ("r", "rb") opens regular files only
// (VQOpenRegularFile): a link or a FIFO in a backup gives null.
FILE* Quarnfopen(const char* path, const char* mode);

// Inflates a gzip stream (gzip wrapper only) from in into out, whose capacity is *outLen
// on entry. Returns 0 and sets *outLen to the bytes written (output beyond the capacity
// is cut off, unterminated), or -1 for input that is not gzip or is damaged, leaving
// *outLen unchanged (out may then hold partial output).
int GZDecompress(const unsigned char* in, size_t inLen, unsigned char* out, size_t* outLen);

#endif
