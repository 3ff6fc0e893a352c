// The fast scan of the source: each vector width classifies a chunk of
// 64 bytes as the plain definition of each class does, and the start-up
// finds the widths the processor has.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "arealist/line_scan.h"

namespace {

// Each vector width must classify every chunk as the plain definition of
// each class does: bit i for byte i.
TEST(LineScan, EveryWidthClassifiesAChunkAlike)
{
    ScanWidth all[MaxScanWidths] = {};
    std::vector<ScanWidth> widths(all + 1, all + ScanWidths(all)); // all but the plain way
    if (widths.empty())
        GTEST_SKIP() << "built without vector instructions";
    std::mt19937 random(7);
    const char alphabet[] = "aZjJmMsS %@\t\r\n\x1a\x8e\xca\xea\xd3\xf3" "0.\\:";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1); // the NUL too
    for (int round = 0; round < 20000; ++round) {
        char chunk[64];
        for (char& c : chunk)
            c = alphabet[pick(random)];
        ChunkBits want;
        for (std::size_t i = 0; i < 64; ++i) {
            std::uint64_t bit = std::uint64_t { 1 } << i;
            char c = chunk[i];
            want.Cr |= c == '\r' ? bit : 0;
            want.Lf |= c == '\n' ? bit : 0;
            want.Blanks |= c == ' ' || c == '\t' ? bit : 0;
            want.Ignored |= c == '%' || c == '@' ? bit : 0;
            want.Marks |= c == 'j' || c == 'J' || c == 's' || c == 'S' ? bit : 0;
            want.Rare |= c == '\0' || c == '\x1a' ? bit : 0;
        }
        for (const ScanWidth& width : widths) {
            const char* name = width.Name;
            ChunkBits got = width.Classify(chunk);
            ASSERT_EQ(got.Cr, want.Cr) << name;
            ASSERT_EQ(got.Lf, want.Lf) << name;
            ASSERT_EQ(got.Blanks, want.Blanks) << name;
            ASSERT_EQ(got.Ignored, want.Ignored) << name;
            ASSERT_EQ(got.Marks, want.Marks) << name;
            ASSERT_EQ(got.Rare, want.Rare) << name;
        }
    }
}

#if defined(QN2AREAS_AVX2)
// The start-up's own three questions of the processor find AVX2 where the
// compiler's full survey does, and nowhere else.
TEST(LineScan, FindsAvx2WhereTheProcessorHasIt)
{
    __builtin_cpu_init();
    EXPECT_EQ(ProcessorHasAvx2(), __builtin_cpu_supports("avx2") != 0);
}
#endif

} // namespace
