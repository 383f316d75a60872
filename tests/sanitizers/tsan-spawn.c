// Preloaded into the test programs under ThreadSanitizer:
//   gcc -shared -fPIC -O1 tests/sanitizers/tsan-spawn.c -o build-tsan/tsan-spawn.so -ldl
//   LD_PRELOAD=$PWD/build-tsan/tsan-spawn.so TSAN_OPTIONS=... ctest ...
//
// Qt 6.4's QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child runs in
// the parent's memory until it executes the program. This compiler's ThreadSanitizer wraps
// clone() as it wraps fork(), and what it does in the child (it stops looking at the child's
// locking and memory) then lands in the parent's own state: from the first server a test
// starts through QProcess on, the sanitizer no longer sees the main thread's locks, and reports
// every later access of another thread to what the main thread touched as a race. Here the
// child gets memory of its own, as fork() gives it; QProcess works the same either way.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>

typedef int (*CloneCall)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list more;
    va_start(more, arg);
    void* parentTid = va_arg(more, void*);
    void* tls = va_arg(more, void*);
    void* childTid = va_arg(more, void*);
    va_end(more);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    const CloneCall next = (CloneCall)dlsym(RTLD_NEXT, "clone");
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
