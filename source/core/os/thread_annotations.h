#pragma once

// What a lock guards, said so that Clang's -Wthread-safety can check it. GCC (and so the Windows builds) sees
// nothing: the macros expand to nothing there.
//
//   int m_nCount VANTU_GUARDED_BY(m_cs);          a member read or written only with m_cs held
//   void DoFlush() VANTU_REQUIRES(m_cs);          a step that its caller calls with m_cs held
//   void Stop() VANTU_EXCLUDES(m_cs);             an operation that takes m_cs itself, or joins a thread that does
//   int Peek() VANTU_NO_THREAD_SAFETY_ANALYSIS;   a read without the lock on purpose: say why beside it

#if defined(__clang__)
#define VANTU_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VANTU_THREAD_ANNOTATION(x)
#endif

#define VANTU_CAPABILITY(name) VANTU_THREAD_ANNOTATION(capability(name))
#define VANTU_SCOPED_CAPABILITY VANTU_THREAD_ANNOTATION(scoped_lockable)
#define VANTU_GUARDED_BY(lock) VANTU_THREAD_ANNOTATION(guarded_by(lock))
#define VANTU_PT_GUARDED_BY(lock) VANTU_THREAD_ANNOTATION(pt_guarded_by(lock))
#define VANTU_REQUIRES(...) VANTU_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define VANTU_EXCLUDES(...) VANTU_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define VANTU_ACQUIRE(...) VANTU_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define VANTU_RELEASE(...) VANTU_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define VANTU_TRY_ACQUIRE(...) VANTU_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define VANTU_RETURN_CAPABILITY(lock) VANTU_THREAD_ANNOTATION(lock_returned(lock))
#define VANTU_ASSERT_CAPABILITY(lock) VANTU_THREAD_ANNOTATION(assert_capability(lock))
#define VANTU_NO_THREAD_SAFETY_ANALYSIS VANTU_THREAD_ANNOTATION(no_thread_safety_analysis)
