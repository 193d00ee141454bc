/*
 * Turns an OES header and its pixel area into a FITS file of two HDUs, the image and the byte
 * extension OESHEAD. WriteFitsStream alone fixes the order of the output; BuildFits and WriteFits
 * only supply it with a pixel reader and a sink, over memory or over files. Headers are built in
 * short-lived cfitsio memory files, while the pixels go from reader to sink without passing
 * through those. The primary header depends on the range and the sum of the data unit, so it is
 * made last and put in front.
 */
#include "export/fits_writer.h"

#include <fitsio.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "export/export_errors.h"
#include "export/fits_checksum.h"
#include "export/fits_keywords.h"
#include "export/memory_fits.h"
#include "export/oes_input.h"
#include "rtl/atomic_file.h"
#include "rtl/errors.h"
#include "rtl/messages.h"

namespace korimo::exporter {

namespace {

// The primary header, CHECKSUM computed for a data unit that sums to dataSum.
std::vector<std::uint8_t> PrimaryHeader(const TOESHeader& header, const TPixelAreaSize& size,
                                        int bitpix, const TValueRange& range, std::time_t created,
                                        std::uint32_t dataSum) {
    TMemoryFits fits;
    TKeywordWriter keys(fits);
    // FITS names the fastest-running axis first, so the columns become NAXIS1. A picture without a
    // positive size arrives here as 0 x 0.
    long axes[2] = {size.Columns, size.Rows};
    fits_create_img(fits.File(), bitpix, 2, axes, fits.Status());
    WriteStandardKeywords(keys, header, range, bitpix, created);
    WriteRawKeywords(keys, header);
    WriteChecksumKeywords(keys, dataSum);
    // The CHECKSUM card counts towards the sum it records, so the header is summed with that card
    // already in place and the card is then changed where it stands. The "&" tells cfitsio to
    // leave the card's comment as it is.
    TFitsChecksum sum;
    const std::vector<std::uint8_t> open = fits.HeaderBytes();
    sum.Add(open.data(), open.size());
    fits_modify_key_str(fits.File(), "CHECKSUM",
                        ChecksumText(TFitsChecksum::Combine(sum.Sum(), dataSum)).c_str(), "&",
                        fits.Status());
    // Taken before NAXIS is set to 0 below: that change serves only the closing of the memory file
    // and must not reach the returned header.
    std::vector<std::uint8_t> bytes = fits.HeaderBytes();
    // Without data the file closes without growing to the size the header announces.
    fits_update_key_lng(fits.File(), "NAXIS", 0, "&", fits.Status());
    // Errors of the steps before the NAXIS update have already been raised by HeaderBytes, which
    // checks the same status under its own step name.
    fits.Check("primary header");
    return bytes;
}

// The IMAGE extension OESHEAD: the 512 header bytes verbatim, with its checksums.
std::vector<std::uint8_t> HeaderExtension(const TOESHeader& header) {
    TMemoryFits fits;
    TKeywordWriter keys(fits);
    // An extension cannot stand first in a FITS file, so an empty primary HDU goes ahead of it.
    // HduBytes returns the current HDU only, which leaves that one behind.
    fits_create_img(fits.File(), BYTE_IMG, 0, nullptr, fits.Status());
    long axes[1] = {static_cast<long>(kOESHeaderSize)};
    fits_create_img(fits.File(), BYTE_IMG, 1, axes, fits.Status());
    keys.String("EXTNAME", "OESHEAD", "the OES header, 512 bytes verbatim");
    TFitsChecksum data;
    // The 512 bytes give the sum of the whole 2880-byte data unit, because the zeros that fill the
    // block add nothing to it.
    data.Add(reinterpret_cast<const std::uint8_t*>(&header), kOESHeaderSize);
    WriteChecksumKeywords(keys, data.Sum());
    fits_write_img(fits.File(), TBYTE, 1, kOESHeaderSize, const_cast<TOESHeader*>(&header),
                   fits.Status());
    // DATASUM is right, so cfitsio's routine only fills in CHECKSUM, keeping its comment.
    fits_write_chksum(fits.File(), fits.Status());
    fits.Check("header extension");
    return fits.HduBytes();
}

void CheckCreationTime(std::time_t created) {
    if (created < 0 || created > kLatestCreationTime) {
        throw std::logic_error("FITS writer: creation time outside 1970 to 9999");
    }
}

}  // namespace

// The sink must take an Overwrite of bytes appended long before and still append at the end
// afterwards, as the extension follows the overwritten header. If anything raises before the
// Overwrite, the sink is left with blanks where the header belongs.
void WriteFitsStream(const TOESHeader& header, const TPixelReader& read, const TFitsSink& sink,
                     std::time_t created) {
    CheckCreationTime(created);
    const TPixelAreaSize size = PixelAreaSizeOf(header);
    const int bitpix = BitpixOf(header.Typ);
    // The pixels are read once: the data unit goes out behind room for the header, which is
    // written when the range and the checksum of the data are known. Its size does not depend on
    // them.
    const TValueRange unknown{{"0", {}}, {"0", {}}};
    // Range and sum are placeholders here; only the size counts, and that comes in whole blocks of
    // 36 cards. With 50 cards, END makes 51 * 80 = 4080 bytes, rounded up to 5760, and up to 71
    // cards would fit the same room.
    const std::size_t headerSize = PrimaryHeader(header, size, bitpix, unknown, created, 0).size();
    const std::vector<std::uint8_t> room(headerSize, ' ');
    sink.Append(room.data(), room.size());
    const TDataUnit data = WriteDataUnit(bitpix, size, read, sink);
    const std::vector<std::uint8_t> primary =
        PrimaryHeader(header, size, bitpix, data.Range, created, data.Sum);
    // A larger header would run over the first pixels and a smaller one would leave blanks ahead
    // of them, so neither is written.
    if (primary.size() != headerSize) {
        throw std::logic_error("WriteFitsStream: the header changed its size");
    }
    sink.Overwrite(0, primary.data(), primary.size());
    const std::vector<std::uint8_t> extension = HeaderExtension(header);
    sink.Append(extension.data(), extension.size());
}

std::vector<std::uint8_t> BuildFits(const TOESHeader& header, const std::uint8_t* pixels,
                                    std::time_t created) {
    std::vector<std::uint8_t> bytes;
    // No bounds are checked here: pixels must hold all the bytes of PixelAreaSizeOf(header).
    const TPixelReader read = [&](std::size_t offset, void* buffer, std::size_t count) {
        std::memcpy(buffer, pixels + offset, count);
    };
    const TFitsSink sink{[&](const void* data, std::size_t count) {
                             const auto* from = static_cast<const std::uint8_t*>(data);
                             bytes.insert(bytes.end(), from, from + count);
                         },
                         [&](std::size_t offset, const void* data, std::size_t count) {
                             // Overwrites only what has been appended and never grows the vector.
                             // The address is taken anew at each call, since an insert may have
                             // moved the bytes.
                             std::memcpy(bytes.data() + offset, data, count);
                         }};
    WriteFitsStream(header, read, sink, created);
    return bytes;
}

std::vector<std::uint8_t> BuildFitsPrimaryHeader(const TOESHeader& header, const TPixelReader& read,
                                                 std::time_t created) {
    CheckCreationTime(created);
    const TPixelAreaSize size = PixelAreaSizeOf(header);
    const int bitpix = BitpixOf(header.Typ);
    // Fills the same two fields that WriteFitsStream takes from WriteDataUnit; the two must agree
    // for this header to equal the one in the file.
    const TDataUnit data = SummarizeDataUnit(bitpix, size, read);
    return PrimaryHeader(header, size, bitpix, data.Range, created, data.Sum);
}

void WriteFits(const std::string& inputPath, const std::string& outputPath, bool overwrite,
               std::time_t created, rtl::TFolderSyncs* folders) {
    rtl::TByteFile input;
    TOESHeader header;
    OpenOESFile(inputPath, input, header);
    // Tested before the output is opened, so a short input starts no output. Typ 9 with 2048 x
    // 2048 pixels needs 512 + 8388608 = 8389120 bytes; a longer file passes.
    if (input.Size() <
        static_cast<std::int64_t>(kOESHeaderSize + PixelAreaSizeOf(header).Bytes())) {
        rtl::RaiseEndOfFile();
    }
    // Offsets count from the start of the pixel area, hence the shift by the header's size.
    const TPixelReader read = [&](std::size_t offset, void* buffer, std::size_t count) {
        input.ReadBlockAt(static_cast<std::int64_t>(kOESHeaderSize + offset), buffer, count);
    };
    rtl::TAtomicFile output(outputPath);
    output.Open();
    const TFitsSink sink{[&](const void* data, std::size_t count) { output.Write(data, count); },
                         [&](std::size_t offset, const void* data, std::size_t count) {
                             output.WriteAt(offset, data, count);
                         }};
    WriteFitsStream(header, read, sink, created);
    // Must stay behind the whole stream: by now the blank room has been replaced by the real
    // header, and an exception on the way skips the commit.
    output.Commit(overwrite, folders);
}

std::time_t CreationTime() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr) return std::time(nullptr);
    const std::string_view text(epoch);
    // Digits only: no sign, no blanks, no fraction or exponent, as `date +%s` writes it.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == text.npos;
    long long seconds = 0;
    // from_chars alone would take "-5", and would read "12x" as 12; the digits test rules out
    // both. A number too large for long long leaves seconds at 0, so error has to be tested beside
    // the upper limit. A variable that is set but empty is refused too, not read as now.
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (!digits || error != std::errc() || seconds > kLatestCreationTime) {
        throw EBadSourceDateEpoch(rtl::BadSourceDateEpoch(epoch, kLatestCreationTime));
    }
    return static_cast<std::time_t>(seconds);
}

}  // namespace korimo::exporter
