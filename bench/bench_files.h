// The star-field files that the benchmarks and the peer comparison run on, made by the demo
// generator into a cache folder and made again only when one is missing or has the wrong size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korimo::bench {

struct TBenchFile {
    std::int32_t width;
    std::int32_t height;
    std::int32_t typ;
    std::string name;  // "t9-4096x4096": Typ, then columns x rows
    // The file's size in bytes: the header and the pixel area.
    std::int64_t Bytes() const;
    std::int64_t Pixels() const { return std::int64_t{width} * height; }
};

// The cases of the suite: 512 x 512, 2048 x 2048 and 4096 x 4096 of Typ 9 and Typ 32, and
// 765 x 510 of Typ 4.
const std::vector<TBenchFile>& BenchFiles();

// The folder of the files: $KORIMO_BENCH_FILES, else korimo-bench-files in the temporary folder.
std::string BenchFileDir();

// The path of file in dir, written first when it is missing or has the wrong size.
std::string EnsureBenchFile(const std::string& dir, const TBenchFile& file);

}  // namespace korimo::bench
