/*
 * Supplies the benchmark images as cached files. A caller takes a case from the fixed list and a
 * folder, and gets back a path whose file has the size the case calls for; the generator runs only
 * when that size does not match.
 */
#include "bench_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "demo/demo_files.h"
#include "korimolib/oes_reader.h"

namespace korimo::bench {

std::int64_t TBenchFile::Bytes() const {
    // For 512 x 512 of Typ 9, at two bytes a pixel, this is 512 + 262144 * 2 = 524800.
    return 512 + Pixels() * BytesPerSample(typ);
}

const std::vector<TBenchFile>& BenchFiles() {
    static const std::vector<TBenchFile> files = {
        {512, 512, 9, "t9-512x512"},       {2048, 2048, 9, "t9-2048x2048"},
        {4096, 4096, 9, "t9-4096x4096"},   {512, 512, 32, "t32-512x512"},
        {2048, 2048, 32, "t32-2048x2048"}, {4096, 4096, 32, "t32-4096x4096"},
        {765, 510, 4, "t4-765x510"},
    };
    return files;
}

std::string BenchFileDir() {
    // A variable set to nothing counts as unset.
    if (const char* dir = std::getenv("KORIMO_BENCH_FILES"); dir != nullptr && *dir != '\0')
        return dir;
    return (std::filesystem::temp_directory_path() / "korimo-bench-files").string();
}

std::string EnsureBenchFile(const std::string& dir, const TBenchFile& file) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const fs::path path = fs::path(dir) / (file.name + ".oes");
    std::error_code error;
    // With the error code passed, a missing file does not throw: the size call reports failure and
    // the file is written.
    if (fs::file_size(path, error) == static_cast<std::uintmax_t>(file.Bytes()) && !error)
        return path.string();
    // Written beside and renamed, so that a run that is stopped halfway leaves no short file.
    const fs::path partial = fs::path(dir) / (file.name + ".oes.partial");
    demo::WriteStarField(partial.string(), {file.width, file.height, file.typ, 7});
    fs::rename(partial, path);
    return path.string();
}

}  // namespace korimo::bench
