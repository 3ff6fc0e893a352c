// Loaded before the C library (LD_PRELOAD), this makes every positioned
// read of more than one byte return half of what it was asked for, as a
// network file system or a signal may: a program that takes a short read
// for the end of its file is caught so.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using PreadCall = ssize_t (*)(int, void*, size_t, off_t);

ssize_t Halved(const char* Name, int Fd, void* Data, size_t Count, off_t Offset)
{
    auto real = reinterpret_cast<PreadCall>(dlsym(RTLD_NEXT, Name));
    return real(Fd, Data, Count > 1 ? Count / 2 : Count, Offset);
}

} // namespace

// The C library names the parameters its own way.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t pread(int Fd, void* Data, size_t Count, off_t Offset)
{
    return Halved("pread", Fd, Data, Count, Offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t pread64(int Fd, void* Data, size_t Count, off_t Offset)
{
    return Halved("pread64", Fd, Data, Count, Offset);
}
