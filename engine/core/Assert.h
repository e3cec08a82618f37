#pragma once
// ZANDREL_ASSERT(condition, message): for programming errors only (a broken
// invariant of our own code). Bad content is a ContentError, never this.
// Checked in debug and sanitizer builds, compiled out in release.
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(ZANDREL_ASSERTS)
#define ZANDREL_ASSERTS_ON 1
#define ZANDREL_ASSERT(condition, message)                                                           \
  do {                                                                                               \
    if (!(condition)) {                                                                              \
      std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", __FILE__, __LINE__, #condition, message); \
      std::abort();                                                                                  \
    }                                                                                                \
  } while (0)
#else
#define ZANDREL_ASSERTS_ON 0
#define ZANDREL_ASSERT(condition, message) \
  do {                                     \
    (void)sizeof(condition);               \
  } while (0)
#endif
