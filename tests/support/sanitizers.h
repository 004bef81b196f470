// Whether the test is built with AddressSanitizer, whose shadow memory
// takes terabytes of address space: no limit on the address space lets a
// sanitized program start.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TOOLS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOLS_UNDER_ASAN 1
#endif
#endif
