// korimo-float-check [--exhaustive] [DIR]: checks that the reader's samples of the float types
// (Typ 32 and 34) are those of the reference model of the rule (tests/support), computed value
// by value in extended precision, for a set of value ranges (Minimum, Maximum): random bit
// patterns, values next to every place where the rule's truncation changes, and the special
// values. A value on which the rule raises must raise at that value, with the samples before it
// kept. --exhaustive goes through all 2^32 bit patterns for each range (in rows of 16000)
// instead of the random ones. Prints what it checked; exit status 1 on the first difference.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "korimolib/oes_header.h"
#include "korimolib/oes_reader.h"
#include "reference_models.h"
#include "rtl/errors.h"

namespace {

struct TRange {
    std::int32_t typ;
    float maximum;
    float minimum;
};

constexpr TRange kRanges[] = {
    {34, 0.0f, 0.0f},      {34, 0.0f, -3.7f},     {32, 1000.0f, -20.0f},
    {32, 100.0f, -100.0f}, {32, -100.0f, 100.0f}, {32, 3e38f, -3e38f},
    {32, 1.0f, 1.0005f},   {32, 0.0011f, 0.0f},   {32, 7.25f, 2.5f},
};

using korimo::testing::TReferenceFloatRule;

TReferenceFloatRule RuleOf(const TRange& range) {
    return TReferenceFloatRule(range.typ, range.maximum, range.minimum);
}

class TChecker {
public:
    TChecker(std::string dir) : path_(std::move(dir) + "/float-check.oes") {}

    // Reads values (one row of up to 16383) through the reader and compares every sample; when
    // raiseAt is set the read must raise there.
    bool Check(const TRange& range, const std::vector<float>& values, std::int32_t columns) {
        const TReferenceFloatRule rule = RuleOf(range);
        korimo::TOESHeader header{};
        header.dx = columns;
        header.dy = static_cast<std::int32_t>(values.size() / static_cast<std::size_t>(columns));
        header.Typ = range.typ;
        header.Maximum = range.maximum;
        header.Minimum = range.minimum;
        header.Magic1 = korimo::kOESMagic1;
        header.Magic2 = korimo::kOESMagic2;
        const std::size_t count = static_cast<std::size_t>(header.dx) * header.dy;
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(&header), sizeof header);
            out.write(reinterpret_cast<const char*>(values.data()),
                      static_cast<std::streamsize>(count * 4));
        }
        std::size_t raiseAt = count;
        for (std::size_t i = 0; i < count; ++i) {
            if (!rule.Sample(values[i])) {
                raiseAt = i;
                break;
            }
        }

        korimo::rtl::TMemoryStream samples;
        std::int16_t rows = 0, cols = 0, lo = 0, hi = 0;
        float a = 0, b = 0, c = 0, d = 0;
        korimo::TRemarks remarks;
        korimo::TOESHeader read{};
        bool failed = true;
        bool raised = false;
        try {
            korimo::ReadOESFile(path_, samples, rows, cols, lo, hi, a, b, c, d, remarks, read,
                                failed);
        } catch (const korimo::rtl::EInvalidOp&) {
            raised = true;
        }
        if (raised != (raiseAt < count) ||
            samples.Size() != static_cast<std::int64_t>(raiseAt * 2)) {
            std::printf("Typ %d max %a min %a: raise at %zu expected, got %s with %lld bytes\n",
                        range.typ, range.maximum, range.minimum, raiseAt,
                        raised ? "a raise" : "none", static_cast<long long>(samples.Size()));
            return false;
        }
        std::int16_t smallest = 32766, largest = 0;
        for (std::size_t i = 0; i < raiseAt; ++i) {
            const std::int16_t expected = *rule.Sample(values[i]);
            std::int16_t got;
            std::memcpy(&got, samples.Data() + 2 * i, 2);
            if (got != expected) {
                std::printf("Typ %d max %a min %a: v = %a (bits %08x) gives %d, the rule %d\n",
                            range.typ, range.maximum, range.minimum, values[i],
                            std::bit_cast<std::uint32_t>(values[i]), got, expected);
                return false;
            }
            smallest = std::min(smallest, expected);
            largest = std::max(largest, expected);
        }
        if (lo != smallest || hi != largest) {
            std::printf("Typ %d max %a min %a: smallest/largest %d/%d, expected %d/%d\n", range.typ,
                        range.maximum, range.minimum, lo, hi, smallest, largest);
            return false;
        }
        checked_ += raiseAt + (raiseAt < count ? 1 : 0);
        return true;
    }

    std::uint64_t Checked() const { return checked_; }

private:
    std::string path_;
    std::uint64_t checked_ = 0;
};

// Rows of 16000 values go through the reader's eight-at-a-time path; rows of 15 send nearly half
// of the values through the value-by-value path that ends each row.
constexpr std::int32_t kLayouts[] = {16000, 15};
constexpr std::size_t kBlockRows = 256;

// Values next to each place where trunc(x) reaches a whole number k, a few steps either side.
std::vector<float> NearWholeNumbers(const TRange& range, std::mt19937_64& random) {
    const TReferenceFloatRule rule = RuleOf(range);
    std::vector<float> values;
    std::uniform_int_distribution<int> steps(-4, 4);
    for (int k = -3; k <= 11000; ++k) {
        const long double v = k / rule.Factor() - rule.AbsMinimum();
        if (!std::isfinite(v) || std::fabs(v) > 3.4e38L) continue;
        const float near = static_cast<float>(v);
        for (int s = 0; s < 6; ++s) {
            auto bits = std::bit_cast<std::int32_t>(near) + steps(random);
            values.push_back(std::bit_cast<float>(bits));
        }
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    bool exhaustive = false;
    std::string dir = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--exhaustive")
            exhaustive = true;
        else
            dir = arg;
    }
    TChecker checker(dir);
    std::mt19937_64 random(20240611);

    for (const TRange& range : kRanges) {
        const TReferenceFloatRule rule = RuleOf(range);
        std::vector<float> raising;
        for (const std::int32_t columns : kLayouts) {
            // Values on which the rule does not raise, in blocks of whole rows.
            const std::size_t blockSize =
                kBlockRows * static_cast<std::size_t>(columns) * (columns < 100 ? 100 : 1);
            std::vector<float> block;
            block.reserve(blockSize);
            const auto flush = [&] {
                if (block.empty()) return true;
                block.resize(block.size() + (columns - block.size() % columns) % columns, 0.0f);
                const bool same = checker.Check(range, block, columns);
                block.clear();
                return same;
            };
            const auto add = [&](float v) {
                if (rule.Sample(v))
                    block.push_back(v);
                else if (raising.size() < 200)
                    raising.push_back(v);
                return block.size() < blockSize || flush();
            };
            for (const float v : NearWholeNumbers(range, random)) {
                if (!add(v)) return 1;
            }
            if (exhaustive && columns == kLayouts[0]) {
                for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; ++bits) {
                    if (!add(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))) return 1;
                }
            } else {
                for (int i = 0; i < 1 << 21; ++i) {
                    if (!add(std::bit_cast<float>(static_cast<std::uint32_t>(random())))) return 1;
                }
            }
            for (const float v : {0.0f, -0.0f, 1e-45f, -1e-45f, 3.4e38f, -3.4e38f}) {
                if (!add(v)) return 1;
            }
            if (!flush()) return 1;
        }

        // Each raising value (and the special ones) at a few places in a short image.
        for (const float special : {INFINITY, -INFINITY, NAN, -NAN}) raising.push_back(special);
        for (const float bad : raising) {
            for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{299},
                                         std::size_t{300}, std::size_t{1234}}) {
                std::vector<float> values(300 * 5);
                for (auto& v : values) {
                    do {
                        v = static_cast<float>(
                            std::uniform_real_distribution<double>(-50, 3000)(random));
                    } while (!rule.Sample(v));
                }
                values[at] = bad;
                if (!checker.Check(range, values, 300)) return 1;
            }
        }
        std::printf("Typ %d, Maximum %g, Minimum %g: the same samples as the reference rule\n",
                    range.typ, range.maximum, range.minimum);
    }
    std::printf("%llu values checked\n", static_cast<unsigned long long>(checker.Checked()));
    std::filesystem::remove(dir + "/float-check.oes");
    return 0;
}
