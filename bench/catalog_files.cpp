// korimo-bench-catalog DIR [COUNT]: makes COUNT (default 10000) small OES files in DIR when they
// are missing, for the catalogue's speed: star-field headers with their own date, time and
// remarks, 8 x 8 Typ 9 pixels.
// korimo-bench-catalog --floor DIR: the floor of a catalogue of DIR, what no catalogue can avoid:
// list the folder, sort the names, and open each file, read its 512-byte header and close it.
// Prints the number of headers read.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_files.h"

namespace {

namespace fs = std::filesystem;

int Make(const fs::path& dir, int count) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "aufnahme-%05d.oes", i);
        const fs::path path = dir / name;
        if (fs::exists(path)) continue;
        korimo::demo::WriteStarField(path.string(), {8, 8, 9, static_cast<std::uint32_t>(i + 1)});
    }
    return 0;
}

int Floor(const fs::path& dir) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(dir)) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::size_t read = 0;
    unsigned char header[512];
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header)) ++read;
        ::close(fd);
    }
    std::printf("%zu\n", read);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) return Floor(argv[2]);
        if (argc == 2 || argc == 3) return Make(argv[1], argc == 3 ? std::stoi(argv[2]) : 10000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korimo-bench-catalog: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: korimo-bench-catalog DIR [COUNT] | --floor DIR\n");
    return 2;
}
