#pragma once

/** Counts heap allocations, frees and lock calls made by the current thread while a
    RealtimeGuard::Scope is alive.

    RealtimeGuard.cpp, linked into the real-time test program only, replaces the global
    operator new and delete, the C allocator entry points and the usual lock entry
    points of the POSIX thread library with counting versions that forward to the real
    ones. Other threads, and this thread outside a scope, are not counted.
*/
namespace RealtimeGuard
{
    struct Counts
    {
        long allocations = 0;
        long frees = 0;
        long locks = 0;

        bool isClean() const noexcept     { return allocations == 0 && frees == 0 && locks == 0; }
    };

    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope() noexcept;

        /** Stops counting and gives what was counted. */
        Counts finish() noexcept;

    private:
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };
}
