/*
 * Supplies the tests with input files and reads back what a run left. Values pass through a byte
 * encoder to OESFileBytes, which puts the header before them, and WriteOESFile stores the result
 * in a TTempDir and hands back the path. The folder lives as long as its TTempDir object, so that
 * object must outlast each use of a path taken from it. Failures to create the folder or write a
 * file raise std::runtime_error, while ReadFile reports nothing.
 */
#include "oes_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korimo::testing {

TTempDir::TTempDir() {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "korimo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // A test may have taken rights away from the folder; without owner access remove_all could not
    // list or empty it. Errors go into the error code because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

TOESHeader MakeHeader(std::int32_t dx, std::int32_t dy, std::int32_t typ) {
    TOESHeader header{};
    header.dx = dx;
    header.dy = dy;
    header.Typ = typ;
    header.Magic1 = kOESMagic1;
    header.Magic2 = kOESMagic2;
    return header;
}

TOESHeader MakeExampleHeader(std::int32_t dx, std::int32_t dy, std::int32_t typ) {
    TOESHeader header = MakeHeader(dx, dy, typ);
    header.YeMoDa = 1024073.0f;
    header.HoMiSe = 75907.0f;
    header.Integration = 90.5f;
    header.Temperature = -25.3f;
    return header;
}

std::vector<std::uint8_t> Bytes8(const std::vector<int>& values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

std::vector<std::uint8_t> Bytes16(const std::vector<int>& values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) {
        // The cast keeps the low 16 bits, so negative values work too: -2 becomes 0xFFFE and is
        // stored as FE FF, low byte first.
        const auto word = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> BytesFloat(const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> OESFileBytes(const TOESHeader& header,
                                       const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> bytes(sizeof header + pixels.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!pixels.empty()) std::memcpy(bytes.data() + sizeof header, pixels.data(), pixels.size());
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its fail state as well, so this check also reports a path
    // that cannot be created.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string WriteOESFile(const TTempDir& dir, const std::string& name, const TOESHeader& header,
                         const std::vector<std::uint8_t>& pixels) {
    const std::string path = dir.File(name);
    WriteFile(path, OESFileBytes(header, pixels));
    return path;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty, with no exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no particular order; sorting lets tests compare the list with a
    // fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace korimo::testing
