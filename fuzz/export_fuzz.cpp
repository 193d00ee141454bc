// The FITS writer and the catalogue on arbitrary bytes taken as an OES file. The file is written
// to an in-memory file that the exporters open by path. What the header predicts is checked:
// a file that fails the OES test (at least 512 bytes with the two magic numbers, whatever the
// size), has a pixel type that is not shown, or is shorter than its header promises, leaves no
// output at all (neither the final nor a temporary file); any other gives a FITS file that
// cfitsio opens, whose checksums hold, whose image has the viewer's size with the rows reversed
// and the values bit for bit, and whose extension holds the header verbatim. The catalogue record
// of a file that passes the OES test is a CSV line with every column and a JSON object that
// parses. The scaled picture (png --size, the thumbnailer) of a complete file with pixels is a PNG
// of the image's proportions whatever its float values; every other file leaves nothing.
#include <fitsio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/catalog.h"
#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/preview_png.h"
#include "fuzz_support.h"
#include "korimolib/oes_reader.h"
#include "oes_fixture.h"

namespace {

using namespace korimo::fuzz;

// A folder of its own for the outputs, on a file system in memory where there is one.
const std::filesystem::path& OutputFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "korimo-export-fuzz-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

bool FolderIsEmpty() {
    return std::filesystem::directory_iterator(OutputFolder()) ==
           std::filesystem::directory_iterator();
}

// Opens the FITS file with cfitsio and checks it against the OES file's header and pixels.
void CheckFits(const std::vector<std::uint8_t>& bytes, const korimo::TOESHeader& h,
               const std::uint8_t* pixels) {
    Check(bytes.size() % 2880 == 0, "FITS size is not whole blocks");
    void* memory = const_cast<std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size();
    fitsfile* file = nullptr;
    int status = 0;
    fits_open_memfile(&file, "fuzz.fits", READONLY, &memory, &size, 0, nullptr, &status);
    Check(status == 0, "cfitsio cannot open the FITS file");

    int hdus = 0;
    fits_get_num_hdus(file, &hdus, &status);
    Check(status == 0 && hdus == 2, "FITS: not two HDUs");
    int dataOk = 0, hduOk = 0;
    fits_verify_chksum(file, &dataOk, &hduOk, &status);
    Check(status == 0 && dataOk == 1 && hduOk == 1, "FITS: primary checksums");

    const int bps = korimo::BytesPerSample(h.Typ);
    const auto rows16 = static_cast<std::int16_t>(h.dy);
    const auto columns16 = static_cast<std::int16_t>(h.dx);
    const long rows = rows16 > 0 && columns16 > 0 ? rows16 : 0;
    const long columns = rows16 > 0 && columns16 > 0 ? columns16 : 0;
    int bitpix = 0, naxis = 0;
    long axes[2] = {-1, -1};
    fits_get_img_param(file, 2, &bitpix, &naxis, axes, &status);
    Check(status == 0 && naxis == 2 && axes[0] == columns && axes[1] == rows, "FITS: image size");
    Check(bitpix == (bps == 1 ? 8 : bps == 2 ? 16 : -32), "FITS: BITPIX");
    // Every card can be read and parsed.
    int cards = 0, room = 0;
    fits_get_hdrspace(file, &cards, &room, &status);
    for (int i = 1; i <= cards && status == 0; ++i) {
        char card[FLEN_CARD], name[FLEN_KEYWORD], value[FLEN_VALUE], comment[FLEN_COMMENT];
        int length = 0;
        fits_read_record(file, i, card, &status);
        fits_get_keyname(card, name, &length, &status);
        fits_parse_value(card, value, comment, &status);
    }
    Check(status == 0, "FITS: a card that does not parse");

    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(file, &headStart, &dataStart, &dataEnd, &status);
    const std::size_t rowBytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(bps);
    for (long r = 0; r < rows; ++r) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(rows - 1 - r) * rowBytes;
        const std::uint8_t* out = bytes.data() + dataStart + static_cast<std::size_t>(r) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; i += static_cast<std::size_t>(bps)) {
            for (int b = 0; b < bps; ++b) {
                Check(out[i + static_cast<std::size_t>(b)] ==
                          in[i + static_cast<std::size_t>(bps - 1 - b)],
                      "FITS: a pixel differs from the OES file's");
            }
        }
    }

    int type = 0;
    fits_movabs_hdu(file, 2, &type, &status);
    fits_verify_chksum(file, &dataOk, &hduOk, &status);
    Check(status == 0 && dataOk == 1 && hduOk == 1, "FITS: extension checksums");
    fits_get_hduaddrll(file, &headStart, &dataStart, &dataEnd, &status);
    Check(std::memcmp(bytes.data() + dataStart, &h, 512) == 0, "FITS: OESHEAD differs");
    fits_close_file(file, &status);
}

void CheckCatalog(const std::string& path, const korimo::TOESHeader& h) {
    const korimo::TOESHeader read = korimo::exporter::ReadCatalogHeader(path);
    Check(std::memcmp(&read, &h, 512) == 0, "catalogue: header differs");
    const std::string line = korimo::exporter::CsvRecord(path, read);
    Check(line.size() >= 2 && line.substr(line.size() - 2) == "\r\n", "CSV: no CR LF");
    // Fields outside quotes are separated by commas: one fewer than the columns.
    std::size_t commas = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) ++commas;
    }
    Check(!quoted && commas + 1 == korimo::exporter::CatalogColumns().size(), "CSV: columns");
    const auto record = nlohmann::json::parse(korimo::exporter::JsonRecord(path, read));
    Check(record.is_object() && record.size() == korimo::exporter::CatalogColumns().size(),
          "JSON: columns");
}

// The scaled picture at 64: refused, cut short or without pixels as the header predicts, else a
// PNG of FitWithin(columns, rows, 64); no output is left behind but that PNG.
void CheckScaledPng(const std::string& path, bool oes, int bps, std::int16_t rows,
                    std::int16_t columns, bool complete) {
    const std::string output = (OutputFolder() / "out.png").string();
    enum class TOutcome { Written, Refused, EndOfFile, NoPixels, Other };
    TOutcome outcome = TOutcome::Written;
    try {
        korimo::exporter::WritePreviewPng(path, output, 64, true);
    } catch (const korimo::exporter::ERefusedFile&) {
        outcome = TOutcome::Refused;
    } catch (const korimo::exporter::EEmptyPreview&) {
        outcome = TOutcome::NoPixels;
    } catch (const korimo::rtl::EInOutError& e) {
        outcome = e.Message() == korimo::rtl::kMsgEndOfFile ? TOutcome::EndOfFile : TOutcome::Other;
    } catch (...) {
        outcome = TOutcome::Other;
    }
    const bool pixels = rows > 0 && columns > 0;
    const TOutcome expected = !oes || bps == 0 ? TOutcome::Refused
                              : !complete      ? TOutcome::EndOfFile
                              : !pixels        ? TOutcome::NoPixels
                                               : TOutcome::Written;
    Check(outcome == expected, "scaled PNG: wrong outcome");
    if (outcome == TOutcome::Written) {
        const std::vector<std::uint8_t> png = korimo::testing::ReadFile(output);
        const auto size = korimo::exporter::FitWithin(columns, rows, 64);
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        Check(png.size() > 24, "scaled PNG: too short");
        for (int k = 0; k < 4; ++k) {
            width = width << 8 | png[16 + static_cast<std::size_t>(k)];
            height = height << 8 | png[20 + static_cast<std::size_t>(k)];
        }
        Check(static_cast<std::int32_t>(width) == size.Width &&
                  static_cast<std::int32_t>(height) == size.Height,
              "scaled PNG: not the image's proportions");
        std::filesystem::remove(output);
    }
    Check(FolderIsEmpty(), "scaled PNG: a file is left behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = InMemoryFile(data, size);
    const std::string output = (OutputFolder() / "out.fits").string();
    const auto fileSize = static_cast<std::int64_t>(size);

    korimo::TOESHeader h{};
    const bool oes = PassesOESTest(data, size, h);
    const int bps = korimo::BytesPerSample(h.Typ);
    const auto rows = static_cast<std::int16_t>(h.dy);
    const auto columns = static_cast<std::int16_t>(h.dx);
    const std::int64_t area =
        rows > 0 && columns > 0 ? std::int64_t{rows} * columns * bps : std::int64_t{0};
    const bool complete = oes && bps != 0 && fileSize >= 512 + area;

    bool refused = false;
    bool endOfFile = false;
    try {
        korimo::exporter::WriteFits(path, output, true, 0);
    } catch (const korimo::exporter::ERefusedFile&) {
        refused = true;
    } catch (const korimo::rtl::EInOutError& e) {
        endOfFile = e.Message() == korimo::rtl::kMsgEndOfFile;
    }
    if (!complete) {
        Check(oes && bps != 0 ? endOfFile : refused,
              "a file that cannot be converted: wrong error");
        Check(FolderIsEmpty(), "an output is left behind");
    } else {
        Check(!refused && !endOfFile, "a complete OES file was not converted");
        const std::vector<std::uint8_t> written = korimo::testing::ReadFile(output);
        Check(written == korimo::exporter::BuildFits(h, data + 512, 0),
              "the file differs from the FITS built in memory");
        CheckFits(written, h, data + 512);
        std::filesystem::remove(output);
        Check(FolderIsEmpty(), "a temporary file is left behind");
    }

    CheckScaledPng(path, oes, bps, rows, columns, complete);

    if (oes) {
        CheckCatalog(path, h);
    } else {
        bool catalogRefused = false;
        try {
            korimo::exporter::ReadCatalogHeader(path);
        } catch (const korimo::exporter::ERefusedFile&) {
            catalogRefused = true;
        }
        Check(catalogRefused, "catalogue: a file that is no OES file was listed");
    }
    return 0;
}
