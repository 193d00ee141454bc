// Builds small OES files and other fixtures in a temporary folder for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "korimolib/oes_header.h"

namespace korimo::testing {

// A folder under the system's temporary directory, removed with everything in it at the end.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full path of name inside the folder, as a byte string.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A header that passes the recognition test, with the given size and pixel type.
TOESHeader MakeHeader(std::int32_t dx, std::int32_t dy, std::int32_t typ);

// The header of the example exposure: 9 February 2000, 21:05:07, 90.5 s at -25.3 degrees.
TOESHeader MakeExampleHeader(std::int32_t dx, std::int32_t dy, std::int32_t typ = 9);

// Sets remark line index (0..3) to text, the rest of its 64 bytes zero.
using demo::SetRemark;

// The pixel bytes of values in the file's encoding.
std::vector<std::uint8_t> Bytes8(const std::vector<int>& values);
std::vector<std::uint8_t> Bytes16(const std::vector<int>& values);
std::vector<std::uint8_t> BytesFloat(const std::vector<float>& values);

// The header's 512 bytes followed by pixels.
std::vector<std::uint8_t> OESFileBytes(const TOESHeader& header,
                                       const std::vector<std::uint8_t>& pixels);

// Writes bytes to path, replacing the file.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);

// Writes an OES file and returns its path.
std::string WriteOESFile(const TTempDir& dir, const std::string& name, const TOESHeader& header,
                         const std::vector<std::uint8_t>& pixels);

std::vector<std::uint8_t> ReadFile(const std::string& path);

// The names in folder, hidden ones included, sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);

}  // namespace korimo::testing
