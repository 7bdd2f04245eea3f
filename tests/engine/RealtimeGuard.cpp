/*
 * Replaces the program's allocation entry points and the usual POSIX lock and semaphore-wait calls
 * with versions that bump a counter and then pass the call on to the C or thread library. Counting
 * depends on a per-thread flag. RealtimeGuard::Scope raises it on construction and lowers it in
 * finish() or in its destructor. The three totals are shared atomics, and each new Scope resets
 * them. A test opens a Scope, runs the code under examination on the same thread, then reads the
 * totals from finish(). Calls made on other threads, or outside a scope, go through without being
 * counted.
 */
#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it exports for exactly this purpose: a
// program that replaces malloc and friends forwards to these.
extern "C"
{
    // Forwarding to these names rather than to malloc and free keeps the replacements below from
    // calling themselves.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void  __libc_free (void*);
}

namespace
{
    // Per thread, so only the thread that built the Scope is counted; every other thread keeps its
    // own false flag.
    thread_local bool counting = false;

    // Relaxed order is enough: each count is made and later read by the same thread, the one whose
    // flag is on.
    std::atomic<long> allocations { 0 };
    std::atomic<long> frees { 0 };
    std::atomic<long> locks { 0 };

    inline void countAllocation() noexcept    { if (counting) allocations.fetch_add (1, std::memory_order_relaxed); }
    // A free of null is not counted, so deleting a null pointer leaves the totals unchanged.
    inline void countFree (void* p) noexcept  { if (counting && p != nullptr) frees.fetch_add (1, std::memory_order_relaxed); }
    inline void countLock() noexcept          { if (counting) locks.fetch_add (1, std::memory_order_relaxed); }

    /** The next definition of a symbol after this program's own: the C library's. */
    template <typename Function>
    Function* real (Function*& cached, const char* name) noexcept
    {
        // Each wrapper looks its symbol up once and caches it in its own static; RTLD_NEXT skips
        // this program's definition and finds the thread library's.
        if (cached == nullptr)
            cached = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));

        return cached;
    }

    void* allocate (std::size_t size)
    {
        countAllocation();

        // A size of 0 is requested as 1, so operator new still gets a distinct non-null pointer; a
        // null result from the C library becomes std::bad_alloc.
        if (auto* p = __libc_malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        countAllocation();

        // Note that __libc_memalign takes the alignment first; the same size-0 rule as allocate
        // applies.
        if (auto* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
        countFree (p);
        __libc_free (p);
    }
}

namespace RealtimeGuard
{
    Scope::Scope() noexcept
    {
        // The totals are reset before the flag goes up, so nothing from before the scope is
        // included. Two scopes alive at once, on any threads, share these totals, and the later
        // one's reset clears the earlier one's.
        allocations = 0;
        frees = 0;
        locks = 0;
        counting = true;
    }

    Scope::~Scope() noexcept
    {
        // Lowering the flag again here covers a scope that was never finished, so counting does
        // not carry on after the scope ends.
        counting = false;
    }

    Counts Scope::finish() noexcept
    {
        // Counting stops before the totals are read, so later work on this thread, such as an
        // assertion building its message, is left out.
        counting = false;
        return { allocations.load(), frees.load(), locks.load() };
    }
}

//==============================================================================
// C++ allocation
void* operator new (std::size_t size)                                      { return allocate (size); }
// Every form of new (plain, array, nothrow and aligned) goes through allocate or allocateAligned,
// so each counts exactly once; the nothrow forms turn bad_alloc into null.
void* operator new[] (std::size_t size)                                    { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept      { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept    { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                  { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept    { try { return allocateAligned (size, a); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept  { try { return allocateAligned (size, a); } catch (...) { return nullptr; } }

// Every form of delete reaches release; the size and alignment hints are dropped because
// __libc_free needs neither.
void operator delete (void* p) noexcept                                             { release (p); }
void operator delete[] (void* p) noexcept                                           { release (p); }
void operator delete (void* p, std::size_t) noexcept                                { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                              { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                      { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                    { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                           { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                         { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept              { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept            { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept    { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept  { release (p); }

//==============================================================================
// C allocation (JUCE's HeapBlock, and so AudioBuffer and friends, allocate through these)
extern "C"
{
    // realloc counts as an allocation whatever size it is asked for, a shrink included.
    void* malloc (size_t size)                      { countAllocation(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)        { countAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size)            { countAllocation(); return __libc_realloc (p, size); }
    void  free (void* p)                            { countFree (p); __libc_free (p); }
    void* memalign (size_t alignment, size_t size)  { countAllocation(); return __libc_memalign (alignment, size); }
    // aligned_alloc is forwarded to memalign with the alignment first, like the other aligned
    // forms.
    void* aligned_alloc (size_t alignment, size_t size) { countAllocation(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countAllocation();

        // The alignment must be a power of two and a multiple of sizeof (void*); with 8-byte
        // pointers, 16 passes, while 4 (4 % 8 = 4) and 24 (24 & 23 = 16) give EINVAL. The call is
        // counted even when it fails here.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        *result = __libc_memalign (alignment, size);
        // As POSIX requires, the error code is returned rather than placed in errno.
        return *result != nullptr ? 0 : ENOMEM;
    }
}

//==============================================================================
// Locks: each wrapper counts, then forwards to the thread library. Waiting on a
// condition needs a locked mutex first, so the mutex wrappers catch that too
// (pthread_cond_wait itself has two symbol versions, which a plain lookup confuses).
#define QUIVERA_COUNTED_LOCK(name, signature, arguments)                 \
    extern "C" int name signature                                         \
    {                                                                     \
        static int (*next) signature = nullptr;                           \
        countLock();                                                      \
        return real (next, #name) arguments;                              \
    }

// Each expansion defines a C-linkage wrapper with the exact signature, which counts before
// forwarding. A lock that blocks, or a trylock that fails, therefore counts once. Unlocks are not
// wrapped, so a lock and unlock pair adds one.
QUIVERA_COUNTED_LOCK (pthread_mutex_lock,      (pthread_mutex_t* m), (m))
QUIVERA_COUNTED_LOCK (pthread_mutex_trylock,   (pthread_mutex_t* m), (m))
QUIVERA_COUNTED_LOCK (pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t))
QUIVERA_COUNTED_LOCK (pthread_rwlock_rdlock,   (pthread_rwlock_t* l), (l))
QUIVERA_COUNTED_LOCK (pthread_rwlock_wrlock,   (pthread_rwlock_t* l), (l))
QUIVERA_COUNTED_LOCK (pthread_rwlock_tryrdlock, (pthread_rwlock_t* l), (l))
QUIVERA_COUNTED_LOCK (pthread_rwlock_trywrlock, (pthread_rwlock_t* l), (l))
QUIVERA_COUNTED_LOCK (pthread_spin_lock,       (pthread_spinlock_t* l), (l))
QUIVERA_COUNTED_LOCK (pthread_spin_trylock,    (pthread_spinlock_t* l), (l))
QUIVERA_COUNTED_LOCK (sem_wait,                (sem_t* s), (s))
QUIVERA_COUNTED_LOCK (sem_timedwait,           (sem_t* s, const struct timespec* t), (s, t))

#undef QUIVERA_COUNTED_LOCK
