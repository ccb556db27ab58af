#pragma once

// The libraries are built with hidden symbols: only what a header marks here is part of their
// binary interface. Internal classes that the project's own tests and tools reach are marked
// PELMORA_INTERNAL; their headers are not installed.
#if defined(_WIN32)
#define PELMORA_EXPORT
#else
#define PELMORA_EXPORT __attribute__((visibility("default")))
#endif
#define PELMORA_INTERNAL PELMORA_EXPORT
