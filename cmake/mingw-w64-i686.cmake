# Cross build for 32-bit (x86) Windows with Debian's mingw-w64 (POSIX thread model). The host,
# Jw_cad, is a 32-bit program that runs on 32-bit Windows too; 32-bit programs of ours start
# wherever it does (32-bit and 64-bit Windows, and Windows on ARM through its x86 emulation).
# Everything is linked statically so that the .exe files need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUORRIN_MINGW_PREFIX i686-w64-mingw32)

find_program(CMAKE_CXX_COMPILER NAMES ${QUORRIN_MINGW_PREFIX}-g++-posix ${QUORRIN_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${QUORRIN_MINGW_PREFIX}-gcc-posix ${QUORRIN_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${QUORRIN_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORRIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE2 registers, as on x86-64 and in the Linux build: the x87 unit would round every
# intermediate to 64 bits of mantissa first and then again to 53 (double rounding), and a text's
# point would differ from the other builds' in the last digit. Every x86 processor that runs
# Windows 10 or 11 (even Windows 7 from its 2018 updates on) has SSE2. The stack is realigned on
# entry for callbacks from Windows, which keeps only 4-byte alignment.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
