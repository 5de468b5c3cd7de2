// The one place where the engine names a compiler's own extensions. Everything else uses what
// Qt already defines for each compiler (qcompilerdetection.h, qglobal.h):
//   Q_LIKELY(x), Q_UNLIKELY(x)       a branch hint
//   Q_NEVER_INLINE                   keep a rare path out of its caller
//   Q_ALWAYS_INLINE                  inline a function (the keyword inline included)
//   Q_DECL_COLD_FUNCTION             a function that runs rarely (error reports)
// and what Qt lacks, or gives only as its own build was configured, is defined below, each
// with its form for GCC and clang and for MSVC (or nothing, where leaving it out changes only
// speed). tools/check-portability.py fails on a compiler extension written anywhere else.
#pragma once

#include <QtGlobal>

// Export a declaration from the shared library, and import it into its users: on ELF
// platforms visible outside the library (which is built with hidden visibility), on Windows
// the DLL's export and import.
#if defined(_WIN32)
#  define KO_DECL_EXPORT __declspec(dllexport)
#  define KO_DECL_IMPORT __declspec(dllimport)
#else
#  define KO_DECL_EXPORT __attribute__((visibility("default")))
#  define KO_DECL_IMPORT __attribute__((visibility("default")))
#endif

// Always inline a lambda (Q_ALWAYS_INLINE cannot stand there: it carries "inline").
#if defined(__GNUC__) || defined(__clang__)
#  define KO_INLINE_LAMBDA __attribute__((always_inline))
#else
#  define KO_INLINE_LAMBDA
#endif

// Fetch the cache line of address ahead of a write to it.
#if defined(__GNUC__) || defined(__clang__)
#  define KO_PREFETCH_WRITE(address) __builtin_prefetch((address), 1)
#else
#  define KO_PREFETCH_WRITE(address) ((void)(address))
#endif

// A pointer through which nothing else of its scope is reached, so that a loop over it may be
// vectorised without a run-time check of overlap.
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
#  define KO_RESTRICT __restrict
#else
#  define KO_RESTRICT
#endif

// Clear (AND) or set (OR) bits of a byte whose other bits another thread may change at the
// same time (relaxed: no order with other memory).
#if defined(_MSC_VER) && !defined(__clang__)
#  include <intrin.h>
#  define KO_ATOMIC_AND_BYTE(byte, bits) _InterlockedAnd8(reinterpret_cast<volatile char*>(&(byte)), char(bits))
#  define KO_ATOMIC_OR_BYTE(byte, bits) _InterlockedOr8(reinterpret_cast<volatile char*>(&(byte)), char(bits))
#else
#  define KO_ATOMIC_AND_BYTE(byte, bits) __atomic_fetch_and(&(byte), (bits), __ATOMIC_RELAXED)
#  define KO_ATOMIC_OR_BYTE(byte, bits) __atomic_fetch_or(&(byte), (bits), __ATOMIC_RELAXED)
#endif

// A variable in the thread's own storage that a library opened at run time still reaches with
// one load (the initial-exec model of the ELF platforms; MSVC's thread storage is reached so).
// Declared only through KoThreadLocal.h.
#if defined(_MSC_VER)
#  define KO_THREAD_FAST(Type, name) __declspec(thread) Type name
#else
#  define KO_THREAD_FAST(Type, name) __thread Type name __attribute__((tls_model("initial-exec")))
#endif

// 1 in a build under AddressSanitizer or ThreadSanitizer (GCC says so with a macro, clang with
// __has_feature), else 0.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define KO_SANITIZED 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#    define KO_SANITIZED 1
#  endif
#endif
#ifndef KO_SANITIZED
#  define KO_SANITIZED 0
#endif
