// Writes a synthetic Quenmarel area list of N areas to standard output:
// JAM, *.MSG and Squish bases mixed, a comment line every 50 areas, tabs
// between the fields on some lines, "@" descriptions on most.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    unsigned long areas = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const char* types[] = { "jam", "msg", "squish" };
    const char* dirs[] = { "jam", "msg", "sq" };
    for (unsigned long i = 0; i < areas; ++i) {
        if (i % 50 == 0)
            std::printf("%% areas %lu and on\r\n", i);
        unsigned kind = static_cast<unsigned>(i % 3);
        const char* sep = i % 7 == 0 ? "\t" : "  ";
        std::printf("c:\\bbs\\%s\\a%07lu%sAREA.%07lu%s%s %u", dirs[kind], i, sep, i, sep, types[kind],
            static_cast<unsigned>(100 + i % 900));
        if (i % 4 != 3)
            std::printf(" @Area %lu", i);
        std::fputs("\r\n", stdout);
    }
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
