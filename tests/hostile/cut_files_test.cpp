// Files cut short at every length, headers that promise far more pixels than the file holds, and
// image sizes whose 16 bits read as negative numbers.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "korimodef/korimodef.h"
#include "korimolib/oes_reader.h"
#include "oes_fixture.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace {

using korimo::TOESHeader;
using korimo::rtl::ErrorMessage;
using korimo::testing::BytesFloat;
using korimo::testing::MakeHeader;
using korimo::testing::OESFileBytes;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;
using korimo::view::TFileViewResult;
using korimo::view::ViewFile;

struct TRead {
    korimo::rtl::TMemoryStream samples;
    std::int16_t rows = 77, columns = 77, minSample = 0, maxSample = 0;
    float yeMoDa = 0, hoMiSe = 0, integration = 0, temperature = 0;
    korimo::TRemarks remarks;
    TOESHeader header{};
    bool failed = false;
    std::exception_ptr error;
};

// Reads path into a header filled with 0xAB beforehand.
TRead Read(const std::string& path) {
    TRead r;
    std::memset(&r.header, 0xAB, sizeof r.header);
    try {
        korimo::ReadOESFile(path, r.samples, r.rows, r.columns, r.minSample, r.maxSample, r.yeMoDa,
                            r.hoMiSe, r.integration, r.temperature, r.remarks, r.header, r.failed);
    } catch (const korimo::rtl::ERtlError&) {
        r.error = std::current_exception();
    }
    return r;
}

bool IsEndOfFile(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const korimo::rtl::EInOutError& e) {
        return e.Message() == korimo::rtl::kMsgEndOfFile;
    } catch (...) {
    }
    return false;
}

struct TTypeCase {
    const char* name;
    std::int32_t typ;
    std::vector<std::uint8_t> pixels;  // 5 columns x 3 rows
};

TEST(CutFiles, EveryLengthGivesTheDefinedResult) {
    std::vector<int> values;
    for (int i = 0; i < 15; ++i) values.push_back(i * 11);
    std::vector<float> floats;
    for (int i = 0; i < 15; ++i) floats.push_back(static_cast<float>(i) * 0.1f);
    const TTypeCase cases[] = {
        {"Typ 4", 4, korimo::testing::Bytes8(values)},
        {"Typ 9", 9, korimo::testing::Bytes16(values)},
        {"Typ 32", 32, BytesFloat(floats)},
        {"Typ 34", 34, BytesFloat(floats)},
    };
    TTempDir dir;
    const std::string path = dir.File("cut.oes");
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> full = OESFileBytes(MakeHeader(5, 3, c.typ), c.pixels);
        const std::size_t rowBytes = c.pixels.size() / 3;
        for (std::size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(length) + " bytes");
            const std::vector<std::uint8_t> bytes(full.begin(),
                                                  full.begin() + static_cast<long>(length));
            WriteFile(path, bytes);

            const TFileViewResult view = ViewFile(path);
            if (length <= 512) {
                EXPECT_FALSE(view.Error) << ErrorMessage(view.Error);
                EXPECT_EQ(view.MemoLines, std::vector<std::string>{korimo::rtl::kNotOESLine});
            } else if (length < full.size()) {
                EXPECT_TRUE(IsEndOfFile(view.Error)) << ErrorMessage(view.Error);
                EXPECT_FALSE(view.MemoCleared);
            } else {
                EXPECT_FALSE(view.Error) << ErrorMessage(view.Error);
            }
            EXPECT_EQ(view.PreviewShown, length == full.size());

            const TRead read = Read(path);
            EXPECT_EQ(read.failed, length < full.size());
            if (length < 512) {
                // The bytes that were there start the header; the rest keeps what it held.
                ASSERT_TRUE(IsEndOfFile(read.error));
                const auto* header = reinterpret_cast<const std::uint8_t*>(&read.header);
                EXPECT_EQ(std::vector<std::uint8_t>(header, header + length), bytes);
                EXPECT_EQ(std::vector<std::uint8_t>(header + length, header + 512),
                          std::vector<std::uint8_t>(512 - length, 0xAB));
                EXPECT_EQ(read.rows, 77);
            } else if (length < full.size()) {
                // The complete rows before the short one, and nothing of it.
                ASSERT_TRUE(IsEndOfFile(read.error));
                EXPECT_EQ(read.samples.Size(),
                          static_cast<std::int64_t>((length - 512) / rowBytes * 5 * 2));
                EXPECT_EQ(read.rows, 3);
                EXPECT_EQ(read.columns, 5);
            } else {
                EXPECT_FALSE(read.error);
                EXPECT_EQ(read.samples.Size(), 30);
            }
        }
    }
}

// Lowers the address space limit to what the process uses now plus headroom for the duration of a
// scope, so an allocation in proportion to a header's promise fails instead of succeeding
// quietly. Address sanitizer builds reserve terabytes of address space: there the limit is left.
class TAddressSpaceLimit {
public:
    explicit TAddressSpaceLimit(rlim_t headroom) {
#if !defined(__SANITIZE_ADDRESS__)
        std::ifstream status("/proc/self/status");
        std::string key;
        rlim_t kib = 0;
        while (status >> key) {
            if (key == "VmSize:") {
                status >> kib;
                break;
            }
        }
        if (kib == 0 || getrlimit(RLIMIT_AS, &saved_) != 0) return;
        rlimit limited = saved_;
        limited.rlim_cur = kib * 1024 + headroom;
        active_ = setrlimit(RLIMIT_AS, &limited) == 0;
#else
        (void)headroom;
#endif
    }
    ~TAddressSpaceLimit() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
    bool active_ = false;
};

TEST(CutFiles, TheLargestPromisedImageOnATinyFileFailsAtTheEndOfTheFile) {
    TTempDir dir;
    const std::string path = dir.File("gross.oes");
    for (const std::int32_t typ : {4, 9, 32, 34}) {
        SCOPED_TRACE("Typ " + std::to_string(typ));
        // 32767 x 32767 samples would take 2 GiB as samples alone; the file holds 1000 bytes.
        WriteFile(path, OESFileBytes(MakeHeader(32767, 32767, typ),
                                     std::vector<std::uint8_t>(1000, 0x11)));
        TFileViewResult view;
        TRead read;
        {
            const TAddressSpaceLimit limit(rlim_t{256} << 20);
            view = ViewFile(path);
            read = Read(path);
        }
        EXPECT_TRUE(IsEndOfFile(view.Error)) << ErrorMessage(view.Error);
        EXPECT_FALSE(view.PreviewShown);
        EXPECT_TRUE(IsEndOfFile(read.error)) << ErrorMessage(read.error);
        EXPECT_EQ(read.samples.Size(), 0);
        EXPECT_EQ(read.rows, 32767);
    }
}

struct TSizeCase {
    const char* name;
    std::int32_t dx, dy;
    std::string sizeLine;
    std::int32_t width, height;  // of the bitmap
};

TEST(NegativeSizes, SizesWithBit15SetReadNoRowAndShowAnEmptyPreview) {
    // Rows < Columns: FY = Columns / Rows * 0.75; Rows > Columns: FX = Rows / Columns. The cell
    // of the last pixel gives the bitmap's size; its bounds below 1 are lifted to 1.
    const TSizeCase cases[] = {
        // FY = 4 / -32768 * 0.75: line 3 = trunc(-32768 * FY) .. 3 + trunc(FY); columns 4..5.
        {"dy bit 15", 4, 0x8000, "Bildgr\xF6sse: 4 x -32768", 4, 3},
        {"dy 65535", 4, 0xFFFF, "Bildgr\xF6sse: 4 x -1", 4, 1},
        {"dy bits above 16 ignored", 4, 0x18000, "Bildgr\xF6sse: 4 x -32768", 4, 3},
        // FX = 4 / -32768: columns trunc(-32768 * FX) = 4 .. 4 + trunc(FX) = 4; lines 4..5.
        {"dx bit 15", 0x8000, 4, "Bildgr\xF6sse: -32768 x 4", 4, 5},
        // FX = FY = 1: every bound of the cell (-1, -1) is lifted to 1, so W = H = 1 and S = 0.
        {"both -1", 0xFFFF, 0xFFFF, "Bildgr\xF6sse: -1 x -1", 0, 1},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = korimo::testing::WriteOESFile(
            dir, "neg.oes", MakeHeader(c.dx, c.dy, 9), std::vector<std::uint8_t>(64, 0x33));

        const TRead read = Read(path);
        EXPECT_FALSE(read.error);
        EXPECT_FALSE(read.failed);
        EXPECT_EQ(read.samples.Size(), 0);
        EXPECT_EQ(read.minSample, 32766);
        EXPECT_EQ(read.maxSample, 0);

        const TFileViewResult view = ViewFile(path);
        ASSERT_FALSE(view.Error) << ErrorMessage(view.Error);
        ASSERT_TRUE(view.PreviewShown);
        ASSERT_EQ(view.MemoLines.size(), 5u);
        EXPECT_EQ(view.MemoLines[1], c.sizeLine);
        const std::int64_t area = std::int64_t{c.width} * c.height;
        ASSERT_EQ(view.Bitmap.Size(), 1078 + area);
        std::int32_t width = 0, height = 0;
        std::memcpy(&width, view.Bitmap.Data() + 18, 4);
        std::memcpy(&height, view.Bitmap.Data() + 22, 4);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(
            std::vector<std::uint8_t>(view.Bitmap.Data() + 1078, view.Bitmap.Data() + 1078 + area),
            std::vector<std::uint8_t>(static_cast<std::size_t>(area), 0));
    }
}

TEST(NegativeSizes, NoRowsButPositiveColumnsEndInTheDivisionByZero) {
    // dy = 65536 holds 0 in its low 16 bits: the aspect factor divides by zero.
    TTempDir dir;
    const std::string path = korimo::testing::WriteOESFile(dir, "null.oes", MakeHeader(4, 65536, 9),
                                                           std::vector<std::uint8_t>(8, 0));
    const TFileViewResult view = ViewFile(path);
    ASSERT_TRUE(view.Error);
    EXPECT_THROW(std::rethrow_exception(view.Error), korimo::rtl::EZeroDivide);
    EXPECT_FALSE(view.PreviewShown);
    EXPECT_FALSE(view.MemoCleared);
}

}  // namespace
