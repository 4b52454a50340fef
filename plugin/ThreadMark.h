#pragma once

// A mark that one instance holds something on the current thread for as long as a scope lasts
// (it owns its engine inside a processing call, it re-sends its program). Marks nest: each
// scope gives back the mark it found. One kind of mark per Tag.
template <typename Tag> class ThreadMark
{
public:
    explicit ThreadMark(const void* instance) : previous(current) { current = instance; }
    ~ThreadMark() { current = previous; }
    ThreadMark(const ThreadMark&) = delete;
    ThreadMark& operator=(const ThreadMark&) = delete;

    static bool holds(const void* instance) { return current == instance; }

private:
    // Static TLS: read on the audio path without a call into the dynamic loader, and never a
    // block of dynamic TLS that the loader moves as libraries come and go.
    static inline thread_local const void* current __attribute__((tls_model("initial-exec"))) =
        nullptr;
    const void* previous;
};
