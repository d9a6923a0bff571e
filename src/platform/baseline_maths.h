#pragma once
// The maths library picks faster variants of sinf, expf, powf and others at run time on
// processors with FMA or AVX, and those may round differently. A program that must compute the
// same bits on every processor pins the baseline variants before anything runs.
#include <string>

namespace tv {

// The tunable that masks the features the maths library's variants are chosen by.
inline constexpr const char* kBaselineHwcaps = "glibc.cpu.hwcaps=-AVX,-AVX2,-FMA,-FMA4";

// The GLIBC_TUNABLES value that keeps `current` (what the user set, maybe empty) and masks those
// features; empty when `current` already masks them.
std::string baselineTunables(const std::string& current);

// Runs the program again once with the baseline variants pinned (keeping the user's own
// tunables), unless they already are. Returns only when they are, or when running again failed
// (then the program goes on unpinned and says so on stderr).
void pinBaselineMaths(char** argv);

// The C library's version, which the maths results belong to ("2.36").
std::string mathsLibraryVersion();

}  // namespace tv
