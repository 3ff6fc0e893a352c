# Builds QN2AREAS.EXE for MS-DOS (any 386 or later, DOS 3.3 or later)
# with Debian's own g++ (and g++-multilib for the 32-bit headers): the
# compiler makes 32-bit code that runs in real mode (-m16), without a C
# library, linked by src/platform/dos/dos.ld into a 64 KiB segment of
# code and one of data and stack.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(QN2AREAS_DOS ON)

# Arguments in registers, no frame pointer and a stack kept to 4-byte
# steps (no SSE needs more) keep the code small; every part of the
# program, its run-time routines included, is built so.
set(dos_flags "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -fno-tree-loop-distribute-patterns -fno-use-cxa-atexit -ffunction-sections -fdata-sections -mregparm=3 -fomit-frame-pointer -mpreferred-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -Wl,--build-id=none -Wl,--gc-sections")
