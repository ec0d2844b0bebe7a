#pragma once

// Work handed from one thread to another through Qt (its event queue, its
// thread pool) is ordered by locks inside Qt, which ThreadSanitizer cannot see
// because Debian's Qt is not built with it. These tell it that what one side
// wrote before handing work over is the other side's once it takes it.
// Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

inline void HandOver([[maybe_unused]] const void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(key));
#endif
}

inline void TakeOver([[maybe_unused]] const void* key) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(key));
#endif
}
