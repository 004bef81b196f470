// Whether the test is built with AddressSanitizer, whose shadow memory
// takes terabytes of address space: no limit on the address space lets a
// sanitized program start. ThreadSanitizer's takes as much: a program's
// memory says nothing under either.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TOOLS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOLS_UNDER_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define TOOLS_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOOLS_UNDER_TSAN 1
#endif
#endif
