#pragma once

// Function attributes that compile one inline kernel body once per instruction set, so a
// single binary can pick the widest vector code the processor runs (see GrainRenderer).
// Compilers without per-function targets (MSVC and others) build the portable path only.

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define NIMBRA_X86_CODE_PATHS 1
// x86-64-v2: SSE4.2 and POPCNT, which every 64-bit Windows 11 machine has.
#define NIMBRA_TARGET_BASELINE __attribute__ ((target ("sse3,ssse3,sse4.1,sse4.2,popcnt")))
// x86-64-v4 with full-width vectors: the kernels are throughput-bound, not frequency-bound.
#define NIMBRA_TARGET_AVX512                                                                                 \
    __attribute__ ((target ("sse3,ssse3,sse4.1,sse4.2,popcnt,avx,avx2,bmi,bmi2,lzcnt,movbe,f16c,fma,"        \
                            "avx512f,avx512dq,avx512bw,avx512vl,avx512cd,prefer-vector-width=512")))
#define NIMBRA_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
#define NIMBRA_X86_CODE_PATHS 0
#if defined(_MSC_VER)
#define NIMBRA_ALWAYS_INLINE __forceinline
#else
#define NIMBRA_ALWAYS_INLINE inline
#endif
#endif
