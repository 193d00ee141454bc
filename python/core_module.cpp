// korimo._core: the binding of the C++ core for the Python package korimo. It stays thin: each
// function hands its work to the routine that korimo-cli uses for the same job (the reader, the
// file view, the FITS writer, the catalogue's records, the header's decoding, the image window's
// statistics and star measurement) and only turns the results into Python objects and the errors
// into Python exceptions, chosen by the error's kind. The interpreter lock is released while
// files are read, converted, written and measured, so threads over files run at once.
//
// An opened exposure is one file: its descriptor stays open until it is closed, and everything is
// read through it (pread, or a path under /proc/self/fd that names the same open file), never
// through the path again and never through the map that `data` shows, so that a file cut shorter
// meanwhile raises TruncatedError instead of ending the process with SIGBUS.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <variant>
#include <vector>

#include "export/catalog.h"
#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/input_files.h"
#include "export/memory_fits.h"
#include "export/oes_input.h"
#include "inspect/inspect_texts.h"
#include "inspect/raw_image.h"
#include "inspect/result_fields.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "korimolib/bitmap_reader.h"
#include "korimolib/file_kind.h"
#include "korimolib/header_values.h"
#include "korimolib/oes_check.h"
#include "korimolib/oes_header.h"
#include "korimolib/oes_reader.h"
#include "korimolib/raw_fields.h"
#include "rtl/atomic_file.h"
#include "rtl/byte_file.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/memory_stream.h"
#include "rtl/messages.h"
#include "rtl/number_text.h"
#include "rtl/system_errors.h"
#include "view/file_view.h"

namespace py = pybind11;

namespace korimo::python {

namespace {

// ---- Errors -------------------------------------------------------------------------------------

// A failure of the core on one file, carrying the file's name (bytes as the file system names it,
// or empty for a file object without one) to the Python exception that reports it.
struct EFileError {
    std::string Path;
    std::exception_ptr Error;  // an rtl::ERtlError
};

// Runs work on the file named path with its core errors turned into EFileError.
template <typename F>
auto OnFile(const std::string& path, F work) {
    try {
        return work();
    } catch (const EFileError&) {
        throw;
    } catch (const rtl::ERtlError&) {
        throw EFileError{path, std::current_exception()};
    }
}

py::str Utf8(const std::string& cp1252) {
    return py::str(rtl::Cp1252ToUtf8(cp1252));
}

py::object FileName(const std::string& path) {
    if (path.empty()) return py::none();
    return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

py::object Call(PyObject* type, std::initializer_list<py::object> args) {
    py::tuple tuple(args.size());
    std::size_t i = 0;
    for (const py::object& arg : args) tuple[i++] = arg;
    return py::reinterpret_borrow<py::object>(type)(*tuple);
}

// An OSError with errno (None when 0), message and filename: the subclass that the errno picks
// (FileNotFoundError for ENOENT, PermissionError for EACCES, ...).
py::object OSErrorOf(int errnum, const std::string& cp1252, const py::object& name) {
    const py::object code = errnum != 0 ? py::object(py::int_(errnum)) : py::object(py::none());
    return Call(PyExc_OSError, {code, Utf8(cp1252), name});
}

// korimo.FormatError, TruncatedError or MeasurementError.
py::object KorimoError(const char* type, const std::string& cp1252, const py::object& name) {
    return py::module_::import("korimo._errors").attr(type)(Utf8(cp1252), name);
}

// The message with what the system said: "Die Datei kann nicht geöffnet werden: Zugriff
// verweigert".
std::string WithReason(const rtl::ERtlError& e) {
    if (e.Errno() != 0) return rtl::SystemErrorMessage(e.Message(), e.Errno());
    if (!e.Reason().empty()) return e.Message() + ": " + e.Reason();
    return e.Message();
}

// The Python exception of an error of the core, chosen by its kind. The messages are the
// program's own texts.
py::object ExceptionOf(const rtl::ERtlError& e, const py::object& name) {
    using rtl::TErrorKind;
    switch (e.Kind()) {
        case TErrorKind::EndOfFile:
            return KorimoError("TruncatedError", e.Message(), name);
        case TErrorKind::NoOESFile:
        case TErrorKind::UnsupportedTyp:
            return KorimoError("FormatError", e.Message(), name);
        case TErrorKind::NothingToMeasure:
            return KorimoError("MeasurementError", e.Message(), name);
        case TErrorKind::CannotOpen:
            return OSErrorOf(e.Errno(), WithReason(e), name);
        case TErrorKind::ReadFault:
            return OSErrorOf(e.Errno() != 0 ? e.Errno() : EIO, WithReason(e), name);
        case TErrorKind::OutputExists:
            return OSErrorOf(EEXIST, e.Message(), name);
        case TErrorKind::OutputIsInput: {
            // shutil's error for copying a file onto itself, its name in the text as shutil has
            // it.
            py::object text = Utf8(e.Message());
            if (!name.is_none()) text = text + py::str(": ") + py::repr(name);
            return py::module_::import("shutil").attr("SameFileError")(text);
        }
        case TErrorKind::CannotWrite:
            return OSErrorOf(e.Errno(), e.Message(), name);
        case TErrorKind::BadSourceDateEpoch:
        case TErrorKind::OutsideImage:
            return Call(PyExc_ValueError, {Utf8(e.Message())});
        case TErrorKind::InvalidOp:
            return Call(PyExc_FloatingPointError, {Utf8(e.Message())});
        case TErrorKind::ZeroDivide:
            return Call(PyExc_ZeroDivisionError, {Utf8(e.Message())});
        case TErrorKind::OutOfMemory:
            return Call(PyExc_MemoryError, {Utf8(e.Message())});
        case TErrorKind::StreamRead:
        case TErrorKind::Unknown:
            break;
    }
    return Call(PyExc_RuntimeError, {Utf8(e.Message())});
}

py::object ExceptionOf(const EFileError& failure) {
    try {
        std::rethrow_exception(failure.Error);
    } catch (const rtl::ERtlError& e) {
        return ExceptionOf(e, FileName(failure.Path));
    }
}

void SetError(const py::object& error) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

// A path as the file system names it; a zero byte in it would name another file.
std::string PathArgument(const py::bytes& path) {
    std::string bytes = path;
    if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return bytes;
}

// ---- An opened exposure -------------------------------------------------------------------------

// Asks for huge pages for the whole 2 MiB pages of a fresh buffer before it is written: a large
// buffer then costs a page fault per 2 MiB instead of per 4 KiB (as numpy's large arrays do).
void AdviseHugePages(void* start, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = (address + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (address + size) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The path under /proc that names the open file of descriptor fd: opening it opens the same file,
// even after its name is gone or names another file.
std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// How the pixel area is shown as `data`: mapped read-only (changes of the file show), mapped
// copy-on-write (writable, the file never changed), or read into memory through the descriptor
// when it is first asked for.
enum class TDataMode { Mapped, CopyOnWrite, Read };

// An OES file as the module takes it: its header passes the recognition test and names a
// supported pixel type, whatever the file's size, and the file holds at least the pixel area that
// the header promises. The file stays open until Close; `data` shows the pixel area mapped or read
// into memory, and stays valid as long as this object lives (every array that shows it keeps the
// object alive).
class TExposureFile {
public:
    // Opens the file at path.
    TExposureFile(std::string path, TDataMode mode) : name_(std::move(path)) {
        OnFile(name_, [&] {
            file_ = std::make_unique<rtl::TByteFile>();
            Take(CheckOESFile(name_, *file_), mode);
            return 0;
        });
    }

    // Takes over the descriptor fd of a file named name (may be empty).
    TExposureFile(int fd, std::string name, TDataMode mode) : name_(std::move(name)) {
        OnFile(name_, [&] {
            file_ = std::make_unique<rtl::TByteFile>();
            if (!file_->Adopt(fd)) {
                TOESCheck check;
                check.OpenError = file_->OpenError();
                check.OpenReason = file_->OpenFailureReason();
                exporter::Refuse(check);
            }
            Take(CheckOpenOESFile(*file_), mode);
            return 0;
        });
    }

    ~TExposureFile() {
        if (map_ != nullptr) ::munmap(map_, mapLength_);
    }
    TExposureFile(const TExposureFile&) = delete;
    TExposureFile& operator=(const TExposureFile&) = delete;

    const std::string& Name() const { return name_; }
    const TOESHeader& Header() const { return header_; }
    const exporter::TPixelAreaSize& Size() const { return size_; }
    TDataMode Mode() const { return mode_; }
    std::pair<std::uint64_t, std::uint64_t> Identity() const { return identity_; }

    // The pixel area that `data` shows: the map, or the values read through the descriptor (at the
    // first call). Not null even when the image has no pixels.
    std::uint8_t* DataPixels() const {
        if (map_ != nullptr) return static_cast<std::uint8_t*>(map_) + kOESHeaderSize;
        return const_cast<std::uint8_t*>(Values());
    }

    // Closes the file; what is read from it afterwards raises. `data` stays as it is.
    void Close() {
        std::unique_lock lock(mutex_);
        file_.reset();
    }
    bool Closed() const {
        std::shared_lock lock(mutex_);
        return !file_;
    }

    // Runs work(file) with the open file, which no Close closes meanwhile; ValueError when it is
    // closed. Runs with the interpreter lock released; errors name the file.
    template <class F>
    auto WithFile(F work) const {
        std::shared_lock lock(mutex_);
        // As Python's files: a ValueError for a closed file.
        if (!file_) throw py::value_error(rtl::Cp1252ToUtf8(rtl::SystemErrorText(EBADF)));
        return OnFile(name_, [&] { return work(*file_); });
    }

    // The pixel values for the computations (and for `data` when it is not mapped), read through
    // the descriptor at the first call and kept: never the map.
    const std::uint8_t* Values() const {
        if (valuesReady_.load()) return values_ ? values_.get() : &empty_;
        return WithFile([&](rtl::TByteFile& file) {
            std::call_once(valuesRead_, [&] { ReadValues(file); });
            return values_ ? values_.get() : &empty_;
        });
    }

    // The image of the values for the image window's statistics and star measurement: a view of
    // them, no copy.
    inspect::TRawImage RawImage() const {
        const std::uint8_t* values = Values();
        inspect::TRawImage image;
        if (!inspect::RawImageView(header_, {values, size_.Bytes()}, image)) {
            throw std::logic_error("RawImage: the header was taken before");
        }
        return image;
    }

    // Reads count bytes of the pixel area at offset into buffer: from the values when they are
    // read, else through the descriptor.
    void ReadPixels(std::size_t offset, void* buffer, std::size_t count) const {
        if (values_ && valuesReady_.load()) {
            std::memcpy(buffer, values_.get() + offset, count);
            return;
        }
        WithFile([&](rtl::TByteFile& file) {
            file.ReadBlockAt(static_cast<std::int64_t>(kOESHeaderSize + offset), buffer, count);
            return 0;
        });
    }

private:
    // Takes the open file that check tells about.
    void Take(const TOESCheck& check, TDataMode mode) {
        if (!check.IsOESFile()) exporter::Refuse(check);
        header_ = check.Header;
        size_ = exporter::PixelAreaSizeOf(header_);
        struct stat info {};
        if (::fstat(file_->Descriptor(), &info) == 0) {
            identity_ = {static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino)};
        }
        // A file shorter than its header promises is refused here, before it is mapped, so
        // that no page of the map lies beyond the end of the file when it is opened.
        const std::size_t length = kOESHeaderSize + size_.Bytes();
        if (file_->Size() < static_cast<std::int64_t>(length)) rtl::RaiseEndOfFile();
        mode_ = mode;
        if (size_.Bytes() == 0) return;
        if (mode != TDataMode::Read) {
            const bool copyOnWrite = mode == TDataMode::CopyOnWrite;
            void* map = ::mmap(nullptr, length, copyOnWrite ? PROT_READ | PROT_WRITE : PROT_READ,
                               copyOnWrite ? MAP_PRIVATE : MAP_SHARED, file_->Descriptor(), 0);
            if (map != MAP_FAILED) {
                map_ = map;
                mapLength_ = length;
                return;
            }
            // A file system that cannot map: read.
            mode_ = TDataMode::Read;
        }
    }

    void ReadValues(rtl::TByteFile& file) const {
        const std::size_t bytes = size_.Bytes();
        if (bytes == 0) {
            valuesReady_.store(true);
            return;
        }
        // Not initialised: every byte is read over.
        std::unique_ptr<std::uint8_t[]> values(new std::uint8_t[bytes]);
        AdviseHugePages(values.get(), bytes);
        file.ReadBlockAt(static_cast<std::int64_t>(kOESHeaderSize), values.get(), bytes);
        values_ = std::move(values);
        valuesReady_.store(true);
    }

    std::string name_;
    mutable std::shared_mutex mutex_;
    std::unique_ptr<rtl::TByteFile> file_;
    TOESHeader header_{};
    exporter::TPixelAreaSize size_;
    std::pair<std::uint64_t, std::uint64_t> identity_{};
    TDataMode mode_ = TDataMode::Read;
    void* map_ = nullptr;
    std::size_t mapLength_ = 0;
    mutable std::once_flag valuesRead_;
    mutable std::unique_ptr<std::uint8_t[]> values_;
    mutable std::atomic<bool> valuesReady_{false};
    static inline std::uint8_t empty_ = 0;
};

py::dtype PixelType(std::int32_t typ) {
    switch (typ) {
        case 4:
            return py::dtype("u1");
        case 9:
            return py::dtype("<i2");
        default:
            return py::dtype("<f4");
    }
}

void MakeReadOnly(py::array& array) {
    array.attr("flags").attr("writeable") = false;
}

// The raw pixels, rows in the file's order, without a copy: the array's base is the file object,
// which keeps the map or the values. Writable only when mapped copy-on-write.
py::array PixelData(py::object self) {
    const auto& file = self.cast<const TExposureFile&>();
    const auto& size = file.Size();
    const py::dtype type = PixelType(file.Header().Typ);
    const auto bytes = static_cast<py::ssize_t>(size.BytesPerSample);
    std::uint8_t* pixels = nullptr;
    {
        py::gil_scoped_release unlocked;
        pixels = file.DataPixels();
    }
    py::array data(type, {py::ssize_t{size.Rows}, py::ssize_t{size.Columns}},
                   {bytes * size.Columns, bytes}, pixels, self);
    if (file.Mode() != TDataMode::CopyOnWrite) MakeReadOnly(data);
    return data;
}

// The 16-bit samples of the viewer: the reader converts the open file again, as the file view
// does.
py::array Samples(const TExposureFile& file) {
    auto samples = std::make_unique<rtl::TMemoryStream>();
    std::int16_t rows = 0;
    std::int16_t columns = 0;
    {
        py::gil_scoped_release unlocked;
        file.WithFile([&](rtl::TByteFile& open) {
            const std::string path = DescriptorPath(open.Descriptor());
            std::int16_t minSample = 0;
            std::int16_t maxSample = 0;
            float yeMoDa = 0;
            float hoMiSe = 0;
            float integration = 0;
            float temperature = 0;
            TRemarks remarks;
            TOESHeader header{};
            bool failed = true;
            ReadOESFile(path, *samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe,
                        integration, temperature, remarks, header, failed);
            // The file changed since it was opened.
            if (failed) exporter::RefuseAfterFailedRead(path);
            return 0;
        });
    }
    // The reader writes no sample when either side is not positive.
    const py::ssize_t height = rows > 0 && columns > 0 ? rows : 0;
    const py::ssize_t width = rows > 0 && columns > 0 ? columns : 0;
    if (samples->Size() < 2 * height * width) throw std::logic_error("samples: stream too short");
    const std::uint8_t* data = samples->Data();
    py::capsule owner(samples.get(),
                      [](void* stream) { delete static_cast<rtl::TMemoryStream*>(stream); });
    samples.release();
    static const std::int16_t none = 0;
    py::array result(py::dtype("<i2"), {height, width}, {py::ssize_t{2} * width, py::ssize_t{2}},
                     data != nullptr ? reinterpret_cast<const std::int16_t*>(data) : &none, owner);
    MakeReadOnly(result);
    return result;
}

// The preview of the file view, as korimo-cli preview writes it: the palette indices of its
// S x H pixels, top line first, and the palette's 256 colours (red, green, blue, 0..252). The
// view reads the open file; its name decides as the main window's kind detection does.
py::tuple Preview(const TExposureFile& file) {
    view::TFileViewResult result;
    {
        py::gil_scoped_release unlocked;
        file.WithFile([&](rtl::TByteFile& open) {
            if (HasProgramExtension(file.Name())) throw exporter::ENoOESFile(rtl::kNotOESLine);
            const std::string path = DescriptorPath(open.Descriptor());
            TOESHeader header{};
            auto table = std::make_unique<TGreyTable>();
            result = view::ViewFile(path, header, *table);
            // The view ends with the summary lines, which may fail after the preview is made;
            // korimo-cli preview writes the preview then all the same.
            if (result.PreviewShown) return 0;
            if (result.Error) std::rethrow_exception(result.Error);
            exporter::RefuseAfterFailedRead(path);
        });
    }
    const TIndexedImage image = OnFile(file.Name(), [&] {
        return ReadPaletteBitmap(result.Bitmap.Data(),
                                 static_cast<std::uint64_t>(result.Bitmap.Size()));
    });
    // A bitmap without a pixel (an image narrower than a preview pixel) is (0, 0).
    const bool any = image.Height > 0 && image.Width > 0;
    py::array_t<std::uint8_t> indices(
        {py::ssize_t{any ? image.Height : 0}, py::ssize_t{any ? image.Width : 0}});
    auto out = indices.mutable_unchecked<2>();
    for (std::int32_t y = 0; any && y < image.Height; ++y) {
        std::memcpy(out.mutable_data(y, 0), image.Line(y), image.Width);
    }
    py::array_t<std::uint8_t> palette({py::ssize_t{256}, py::ssize_t{3}});
    auto colours = palette.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < 256; ++i) {
        const TRgb& colour = image.Colours[static_cast<std::size_t>(i)];
        colours(i, 0) = colour.Red;
        colours(i, 1) = colour.Green;
        colours(i, 2) = colour.Blue;
    }
    return py::make_tuple(indices, palette);
}

// The FITS file that korimo-cli fits writes for the file, built in memory as a Python bytes
// object (the one kind of buffer that astropy's HDUList.fromstring takes): the pixels read through
// the descriptor (or from the values, when read), written once into the object, which holds the
// whole file from the start (the data unit's size is known before its pixels are read) and is cut
// to the file's size at the end.
py::bytes FitsBytes(const TExposureFile& file, std::time_t created) {
    // The data unit, the extension of the 512 header bytes, and room for the headers' cards.
    const std::size_t room = exporter::FitsBlocks(file.Size().Bytes()) + 16 * exporter::kFitsBlock;
    PyObject* object = PyBytes_FromStringAndSize(nullptr, static_cast<py::ssize_t>(room));
    if (object == nullptr) throw py::error_already_set();
    py::bytes result = py::reinterpret_steal<py::bytes>(object);
    auto* bytes = reinterpret_cast<std::uint8_t*>(PyBytes_AS_STRING(object));
    AdviseHugePages(bytes, room);
    std::size_t size = 0;
    {
        py::gil_scoped_release unlocked;
        OnFile(file.Name(), [&] {
            const exporter::TPixelReader read = [&](std::size_t offset, void* buffer,
                                                    std::size_t count) {
                file.ReadPixels(offset, buffer, count);
            };
            const exporter::TFitsSink sink{
                [&](const void* data, std::size_t count) {
                    if (count > room - size) throw std::logic_error("FitsBytes: no room left");
                    std::memcpy(bytes + size, data, count);
                    size += count;
                },
                [&](std::size_t offset, const void* data, std::size_t count) {
                    if (offset + count > size) throw std::logic_error("FitsBytes: beyond the end");
                    std::memcpy(bytes + offset, data, count);
                }};
            exporter::WriteFitsStream(file.Header(), read, sink, created);
            return 0;
        });
    }
    // The object is this function's alone until it is returned: it may still change its size.
    PyObject* resized = result.release().ptr();
    if (_PyBytes_Resize(&resized, static_cast<py::ssize_t>(size)) != 0) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::bytes>(resized);
}

// The primary header alone of the file's FITS file (its 2880-byte blocks of cards), for
// CCDData.read: the range and the checksum of the data come from one pass over the pixel area that
// writes nothing, read through the descriptor a chunk at a time.
py::bytes FitsPrimaryHeader(const TExposureFile& file, std::time_t created) {
    std::vector<std::uint8_t> header;
    {
        py::gil_scoped_release unlocked;
        OnFile(file.Name(), [&] {
            const exporter::TPixelReader read = [&](std::size_t offset, void* buffer,
                                                    std::size_t count) {
                file.ReadPixels(offset, buffer, count);
            };
            header = exporter::BuildFitsPrimaryHeader(file.Header(), read, created);
            return 0;
        });
    }
    return py::bytes(reinterpret_cast<const char*>(header.data()), header.size());
}

// ---- Measurements -------------------------------------------------------------------------------

py::object FieldValue(const inspect::TFieldValue& value) {
    struct TVisitor {
        py::object operator()(std::int64_t n) const { return py::int_(n); }
        py::object operator()(double x) const { return py::float_(x); }
        py::object operator()(const std::array<double, 2>& pair) const {
            return py::make_tuple(pair[0], pair[1]);
        }
    };
    return std::visit(TVisitor{}, value);
}

// The values of result's fields, in the order of the table.
template <class TResult>
py::tuple FieldValues(std::span<const inspect::TResultField<TResult>> fields,
                      const TResult& result) {
    py::tuple values(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        values[i] = FieldValue(fields[i].Value(result));
    }
    return values;
}

// The names of the fields, in the order of the table.
template <class TResult>
py::tuple FieldNames(std::span<const inspect::TResultField<TResult>> fields) {
    py::tuple names(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) names[i] = py::str(fields[i].Name);
    return names;
}

// Runs measure on image with the interpreter lock released; a point or region outside the image
// is raised with the image's size, as korimo-cli prints it.
template <class F>
auto MeasureImage(const inspect::TRawImage& image, F measure) {
    try {
        return measure(image);
    } catch (const rtl::ERtlError& e) {
        if (e.Kind() != rtl::TErrorKind::OutsideImage) throw;
        throw inspect::EOutsideImage(
            rtl::OutsideTheImage(e.Message(), image.Width(), image.Height()));
    }
}

using TRegion = std::optional<std::array<int, 4>>;

inspect::TStatistics StatisticsOf(const inspect::TRawImage& image, const TRegion& region) {
    return MeasureImage(image, [&](const inspect::TRawImage& raw) {
        if (!region) return inspect::ComputeStatistics(raw, raw.Whole());
        const auto& [x0, y0, x1, y1] = *region;
        return inspect::ComputeRegionStatistics(raw, {x0, y0, x1, y1});
    });
}

void CheckRadius(double radius) {
    if (!(radius > 0 && radius <= inspect::kMaxStarRadius)) {
        throw py::value_error(rtl::Cp1252ToUtf8(
            rtl::NotAPositiveNumber(rtl::ShortestText(radius), inspect::kMaxStarRadius)));
    }
}

inspect::TStarResult StarOf(const inspect::TRawImage& image, double x, double y, double radius) {
    return MeasureImage(image, [&](const inspect::TRawImage& raw) {
        return inspect::MeasureStar(raw, x, y, radius);
    });
}

// The statistics of the file's image, or of the region (x0, y0, x1, y1), as korimo-cli stats
// gives them.
py::tuple FileStatistics(const TExposureFile& file, const TRegion& region) {
    inspect::TStatistics result;
    {
        py::gil_scoped_release unlocked;
        result = OnFile(file.Name(), [&] { return StatisticsOf(file.RawImage(), region); });
    }
    return FieldValues(inspect::StatisticsFields(), result);
}

// The star near (x, y) in the file's image, as korimo-cli star measures it.
py::tuple FileStar(const TExposureFile& file, double x, double y, double radius) {
    CheckRadius(radius);
    inspect::TStarResult result;
    {
        py::gil_scoped_release unlocked;
        result = OnFile(file.Name(), [&] { return StarOf(file.RawImage(), x, y, radius); });
    }
    return FieldValues(inspect::StarFields(), result);
}

// A C-contiguous two-dimensional array of uint8, native int16 or native float32 as the image
// window's image, shown without a copy: the type of the OES file that holds such values (4, 9,
// 32). The caller keeps the array (and its buffer) alive while the image is used.
inspect::TRawImage ArrayImage(const py::buffer_info& info) {
    if (info.ndim != 2) throw py::value_error("the array must have two dimensions (rows, columns)");
    const py::ssize_t rows = info.shape[0];
    const py::ssize_t columns = info.shape[1];
    if (rows > 32767 || columns > 32767) {
        throw py::value_error("the array may have at most 32767 rows and 32767 columns");
    }
    std::int32_t typ = 0;
    if (info.format == py::format_descriptor<std::uint8_t>::format()) {
        typ = 4;
    } else if (info.format == py::format_descriptor<std::int16_t>::format()) {
        typ = 9;
    } else if (info.format == py::format_descriptor<float>::format()) {
        typ = 32;
    } else {
        throw py::type_error("the array's type must be uint8, int16 or float32");
    }
    const auto itemsize = static_cast<py::ssize_t>(BytesPerSample(typ));
    if (info.itemsize != itemsize || info.strides[1] != itemsize ||
        info.strides[0] != itemsize * columns) {
        throw std::logic_error("ArrayImage: the array is not C-contiguous");
    }
    TOESHeader header{};
    header.dx = static_cast<std::int32_t>(columns);
    header.dy = static_cast<std::int32_t>(rows);
    header.Typ = typ;
    header.Magic1 = kOESMagic1;
    header.Magic2 = kOESMagic2;
    inspect::TRawImage image;
    const std::size_t bytes = static_cast<std::size_t>(rows * columns * itemsize);
    if (!inspect::RawImageView(header, {static_cast<const std::uint8_t*>(info.ptr), bytes},
                               image)) {
        throw std::logic_error("ArrayImage: the header is refused");
    }
    return image;
}

// The measurement of an array, its errors without a file.
template <class F>
auto OnArray(const py::buffer& array, F measure) {
    const py::buffer_info info = array.request();
    inspect::TRawImage image = ArrayImage(info);
    py::gil_scoped_release unlocked;
    return OnFile(std::string(), [&] { return measure(image); });
}

// ---- The header ---------------------------------------------------------------------------------

const TOESHeader& HeaderOf(const py::bytes& bytes, TOESHeader& header) {
    const std::string_view view = bytes;
    if (view.size() != sizeof header) throw py::value_error("an OES header is 512 bytes");
    std::memcpy(&header, view.data(), sizeof header);
    return header;
}

// Every field of the header raw, in header order: name and value (int, float, or bytes).
py::list RawFields(const py::bytes& bytes) {
    TOESHeader header;
    HeaderOf(bytes, header);
    py::list fields;
    for (const TRawField& field : kRawFields) {
        py::object value;
        switch (field.Kind) {
            case TFieldKind::Int32:
                value = py::int_(Int32Field(header, field));
                break;
            case TFieldKind::Float32:
                value = py::float_(static_cast<double>(Float32Field(header, field)));
                break;
            case TFieldKind::Bytes:
                value =
                    py::bytes(reinterpret_cast<const char*>(FieldBytes(header, field)), field.Size);
                break;
        }
        fields.append(py::make_tuple(field.Name, value));
    }
    return fields;
}

template <typename T, typename F>
py::object Decoded(const TDecoded<T>& decoded, py::dict& problems, const char* name, F value) {
    if (decoded.Value) return value(*decoded.Value);
    problems[name] = decoded.Problem;
    return py::none();
}

// The header's values decoded by the rules of the FITS writer and the catalogue.
py::dict DecodedValues(const py::bytes& bytes) {
    TOESHeader header;
    HeaderOf(bytes, header);
    const THeaderValues values = DecodeHeader(header);
    py::dict problems;
    py::dict result;
    result["start"] = Decoded(values.Start, problems, "start", [](const auto& v) {
        return py::make_tuple(v.Year, v.Month, v.Day, v.Milliseconds);
    });
    result["exposure"] = Decoded(values.Exposure, problems, "exposure",
                                 [](float v) { return py::float_(static_cast<double>(v)); });
    result["temperature"] = Decoded(values.Temperature, problems, "temperature",
                                    [](float v) { return py::float_(static_cast<double>(v)); });
    const auto angle = [](const TAngle& v) { return py::make_tuple(v.Degrees, v.Sexagesimal); };
    result["ra"] = Decoded(values.RightAscension, problems, "ra", angle);
    result["dec"] = Decoded(values.Declination, problems, "dec", angle);
    result["latitude"] =
        Decoded(values.Latitude, problems, "latitude", [](double v) { return py::float_(v); });
    result["longitude"] =
        Decoded(values.Longitude, problems, "longitude", [](const TSiteLongitude& v) {
            return py::make_tuple(v.EastDegrees, v.StoredWestPositive, v.BothSignsAgree,
                                  v.Difference);
        });
    py::list remarks;
    for (int i = 0; i < 4; ++i) remarks.append(Utf8(RemarkText(header, i)));
    result["remarks"] = py::tuple(remarks);
    // The image size as the viewer takes it: the low 16 bits of dx and dy, signed.
    result["columns"] = static_cast<std::int16_t>(header.dx);
    result["rows"] = static_cast<std::int16_t>(header.dy);
    result["problems"] = problems;
    return result;
}

// ---- The catalogue and the FITS file ------------------------------------------------------------

// The catalogue's records of the OES files that paths stand for, as korimo-cli catalog --json
// writes them (JSON texts), walked by its rule (exporter::CollectInputs), in its order: for each
// input either its path and its record, or the exception for what korimo-cli reports on it and
// goes on.
py::list CatalogRecords(const std::vector<std::string>& paths, bool recursive) {
    using TRecord = std::pair<std::string, std::string>;  // path, JSON text
    std::vector<std::variant<TRecord, EFileError>> results;
    {
        py::gil_scoped_release unlocked;
        for (const exporter::TInputFile& input : exporter::CollectInputs(paths, recursive, false)) {
            try {
                if (input.ListingError != 0) {
                    throw rtl::ERtlError(exporter::ListingProblem(input),
                                         rtl::TErrorKind::CannotOpen, input.ListingError);
                }
                if (const auto header = exporter::CatalogHeaderOf(input)) {
                    results.emplace_back(
                        TRecord{input.Path, exporter::JsonRecord(input.Path, *header)});
                }
            } catch (const rtl::ERtlError&) {
                results.emplace_back(EFileError{input.Path, std::current_exception()});
            }
        }
    }
    py::list list;
    for (const auto& result : results) {
        if (const auto* record = std::get_if<TRecord>(&result)) {
            list.append(py::make_tuple(py::bytes(record->first), py::str(record->second)));
        } else {
            list.append(ExceptionOf(std::get<EFileError>(result)));
        }
    }
    return list;
}

// Removes the temporary file of a FITS file in progress when the process is ended by SIGTERM or
// SIGHUP, then ends it by the same signal, as korimo-cli does. Taken only for a signal whose
// handling is still the default: a handler that the program set stays.
void OnEndingSignal(int signal) {
    rtl::RemoveTemporaryFiles();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void RemoveTemporaryFilesOnDefaultSignals() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : {SIGTERM, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0) continue;
            if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction handler {};
            handler.sa_handler = OnEndingSignal;
            sigemptyset(&handler.sa_mask);
            ::sigaction(signal, &handler, nullptr);
        }
    });
}

// The file identity (device, inode) of an existing path, none when it does not exist.
std::optional<std::pair<std::uint64_t, std::uint64_t>> PathIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::pair{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
}

// Writes the FITS file of the exposure's open file to out, as korimo-cli fits does: never over
// the input itself (the same file by device and inode), an existing out only with overwrite.
void WriteFits(const TExposureFile& file, const std::string& out, bool overwrite,
               std::time_t created) {
    RemoveTemporaryFilesOnDefaultSignals();
    py::gil_scoped_release unlocked;
    file.WithFile([&](rtl::TByteFile& open) {
        try {
            if (const auto existing = PathIdentity(out)) {
                if (*existing == file.Identity()) {
                    throw rtl::EOutputError(rtl::kMsgOutputIsInput, rtl::TErrorKind::OutputIsInput);
                }
                // As korimo-cli fits: an output that exists fails before any work (and again,
                // atomically, when the file gets its name).
                if (!overwrite) {
                    throw rtl::EOutputError(rtl::kMsgOutputExists, rtl::TErrorKind::OutputExists,
                                            EEXIST);
                }
            }
            exporter::WriteFits(DescriptorPath(open.Descriptor()), out, overwrite, created);
        } catch (const rtl::EOutputError&) {
            throw EFileError{out, std::current_exception()};
        }
        return 0;
    });
}

// Converts each input to its output as korimo-cli fits converts a batch: each file written and
// synced, each output's folder synced once after its last file. For each input None, or the
// exception of its failure; a folder that cannot be synced fails the files written into it.
py::list WriteFitsMany(const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs, bool overwrite,
                       std::time_t created) {
    if (inputs.size() != outputs.size()) throw py::value_error("one output for each input");
    RemoveTemporaryFilesOnDefaultSignals();
    std::vector<std::optional<EFileError>> failures(inputs.size());
    {
        py::gil_scoped_release unlocked;
        rtl::TFolderSyncs folders;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string& out = outputs[i];
            try {
                rtl::TByteFile file;
                TOESHeader header;
                exporter::OpenOESFile(inputs[i], file, header);
                struct stat info {};
                const auto existing = PathIdentity(out);
                if (existing && ::fstat(file.Descriptor(), &info) == 0 &&
                    *existing == std::pair{static_cast<std::uint64_t>(info.st_dev),
                                           static_cast<std::uint64_t>(info.st_ino)}) {
                    throw EFileError{out,
                                     std::make_exception_ptr(rtl::EOutputError(
                                         rtl::kMsgOutputIsInput, rtl::TErrorKind::OutputIsInput))};
                }
                if (existing && !overwrite) {
                    throw EFileError{
                        out, std::make_exception_ptr(rtl::EOutputError(
                                 rtl::kMsgOutputExists, rtl::TErrorKind::OutputExists, EEXIST))};
                }
                try {
                    exporter::WriteFits(DescriptorPath(file.Descriptor()), out, overwrite, created,
                                        &folders);
                } catch (const rtl::EOutputError&) {
                    throw EFileError{out, std::current_exception()};
                }
            } catch (const EFileError& failure) {
                failures[i] = failure;
            } catch (const rtl::ERtlError&) {
                failures[i] = EFileError{inputs[i], std::current_exception()};
            }
        }
        for (const auto& failure : folders.SyncAll()) {
            const auto error = std::make_exception_ptr(
                rtl::EOutputError(failure.Reason, rtl::TErrorKind::CannotWrite));
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                if (!failures[i] && rtl::FolderOf(outputs[i]) == failure.Folder) {
                    failures[i] = EFileError{failure.Folder, error};
                }
            }
        }
    }
    py::list results;
    for (const auto& failure : failures) {
        results.append(failure ? ExceptionOf(*failure) : py::none());
    }
    return results;
}

TDataMode ModeOf(const std::string& mode) {
    if (mode == "map") return TDataMode::Mapped;
    if (mode == "copy-on-write") return TDataMode::CopyOnWrite;
    if (mode == "read") return TDataMode::Read;
    throw py::value_error("data mode must be 'map', 'copy-on-write' or 'read'");
}

}  // namespace

}  // namespace korimo::python

PYBIND11_MODULE(_core, module) {
    using namespace korimo;
    using namespace korimo::python;

    module.doc() =
        "The C++ core of Korimo, for the package korimo: the reader, the file view, the FITS "
        "writer, the header catalogue and the image window's measurements. Use the package "
        "korimo, not this module.";

    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const EFileError& failure) {
            SetError(ExceptionOf(failure));
        } catch (const rtl::ERtlError& e) {
            SetError(ExceptionOf(e, py::none()));
        }
    });

    py::class_<TExposureFile>(module, "ExposureFile",
                              "An OES file opened, its pixel area mapped or read into memory.")
        .def(py::init([](const py::bytes& path, const std::string& mode) {
                 const std::string bytes = PathArgument(path);
                 const TDataMode dataMode = ModeOf(mode);
                 py::gil_scoped_release unlocked;
                 return std::make_unique<TExposureFile>(bytes, dataMode);
             }),
             py::arg("path"), py::arg("mode") = "map",
             "Opens the file at path (bytes); mode: how data shows the pixels ('map', "
             "'copy-on-write', 'read'). Raises OSError, korimo.FormatError, korimo.TruncatedError.")
        .def_static(
            "from_descriptor",
            [](int fd, const py::bytes& name, const std::string& mode) {
                const std::string bytes = name;
                const TDataMode dataMode = ModeOf(mode);
                py::gil_scoped_release unlocked;
                return std::make_unique<TExposureFile>(fd, bytes, dataMode);
            },
            py::arg("fd"), py::arg("name"), py::arg("mode") = "map",
            "Takes over the open descriptor fd (closed with the object) of a file named name.")
        .def_property_readonly(
            "header_bytes",
            [](const TExposureFile& file) {
                return py::bytes(reinterpret_cast<const char*>(&file.Header()), kOESHeaderSize);
            },
            "The 512 header bytes.")
        .def_property_readonly(
            "shape",
            [](const TExposureFile& file) {
                return py::make_tuple(file.Size().Rows, file.Size().Columns);
            },
            "(rows, columns) of the pixel area: (0, 0) when either is not positive.")
        .def_property_readonly(
            "dtype", [](const TExposureFile& file) { return PixelType(file.Header().Typ); },
            "The pixels' numpy type.")
        .def_property_readonly(
            "mapped", [](const TExposureFile& file) { return file.Mode() != TDataMode::Read; },
            "Whether data shows the file mapped (else the pixels read into memory).")
        .def_property_readonly("closed", &TExposureFile::Closed, "Whether the file is closed.")
        .def("close", &TExposureFile::Close, "Closes the file; data stays.")
        .def_property_readonly("data", &PixelData, "The raw pixels, without a copy.")
        .def("samples", &Samples, "The viewer's 16-bit samples.")
        .def("preview", &Preview, "The preview: (indices, palette).")
        .def("fits_bytes", &FitsBytes, py::arg("created"), "The FITS file in memory.")
        .def("fits_primary_header", &FitsPrimaryHeader, py::arg("created"),
             "The primary header of the FITS file.")
        .def("write_fits", &WriteFits, py::arg("out"), py::arg("overwrite"), py::arg("created"),
             "Converts the file to the FITS file out (bytes), as korimo-cli fits does.")
        .def("statistics", &FileStatistics, py::arg("region"),
             "The values of STATISTICS_FIELDS for the image or the region (x0, y0, x1, y1).")
        .def("star", &FileStar, py::arg("x"), py::arg("y"), py::arg("radius"),
             "The values of STAR_FIELDS for the star near (x, y).");

    module.def(
        "array_statistics",
        [](const py::buffer& array, const TRegion& region) {
            const inspect::TStatistics result = OnArray(
                array,
                [&](const inspect::TRawImage& image) { return StatisticsOf(image, region); });
            return FieldValues(inspect::StatisticsFields(), result);
        },
        py::arg("array"), py::arg("region"),
        "The values of STATISTICS_FIELDS for a C-contiguous 2-d uint8, int16 or float32 array.");
    module.def(
        "array_star",
        [](const py::buffer& array, double x, double y, double radius) {
            CheckRadius(radius);
            const inspect::TStarResult result = OnArray(
                array,
                [&](const inspect::TRawImage& image) { return StarOf(image, x, y, radius); });
            return FieldValues(inspect::StarFields(), result);
        },
        py::arg("array"), py::arg("x"), py::arg("y"), py::arg("radius"),
        "The values of STAR_FIELDS for the star near (x, y) of such an array.");
    module.def("raw_fields", &RawFields, py::arg("header_bytes"),
               "Every header field raw: a list of (name, value).");
    module.def("decoded_values", &DecodedValues, py::arg("header_bytes"),
               "The header's decoded values and why those that are missing are.");
    module.def(
        "is_oes_header",
        [](const py::bytes& bytes) {
            const std::string_view view = bytes;
            return view.size() >= kOESHeaderSize &&
                   IsOESHeader(reinterpret_cast<const std::uint8_t*>(view.data()));
        },
        py::arg("first_bytes"), "Whether the first 512 bytes of a file pass the OES test.");
    module.def(
        "catalog_columns", [] { return exporter::CatalogColumns(); },
        "The catalogue's column names.");
    module.def(
        "catalog_column_types",
        [] {
            std::vector<std::string> types;
            for (const exporter::TCatalogType type : exporter::CatalogColumnTypes()) {
                switch (type) {
                    case exporter::TCatalogType::Text:
                        types.emplace_back("text");
                        break;
                    case exporter::TCatalogType::Integer:
                        types.emplace_back("integer");
                        break;
                    case exporter::TCatalogType::Real:
                        types.emplace_back("real");
                        break;
                    case exporter::TCatalogType::Time:
                        types.emplace_back("time");
                        break;
                }
            }
            return types;
        },
        "The type of each column: 'text', 'integer', 'real' or 'time'.");
    module.def(
        "catalog_records",
        [](const std::vector<py::bytes>& paths, bool recursive) {
            std::vector<std::string> bytes;
            for (const py::bytes& path : paths) bytes.push_back(PathArgument(path));
            return CatalogRecords(bytes, recursive);
        },
        py::arg("paths"), py::arg("recursive"),
        "For each input that paths (bytes) stand for, (its path, its record as a JSON text), or "
        "the exception of its failure.");
    module.def(
        "write_fits_many",
        [](const std::vector<py::bytes>& inputs, const std::vector<py::bytes>& outputs,
           bool overwrite, std::int64_t created) {
            std::vector<std::string> in;
            std::vector<std::string> out;
            for (const py::bytes& path : inputs) in.push_back(PathArgument(path));
            for (const py::bytes& path : outputs) out.push_back(PathArgument(path));
            return WriteFitsMany(in, out, overwrite, static_cast<std::time_t>(created));
        },
        py::arg("inputs"), py::arg("outputs"), py::arg("overwrite"), py::arg("created"),
        "Converts each input (bytes) to its output as korimo-cli fits converts a batch; for "
        "each None or the exception of its failure.");
    module.attr("STATISTICS_FIELDS") = FieldNames(inspect::StatisticsFields());
    module.attr("STAR_FIELDS") = FieldNames(inspect::StarFields());
    module.attr("DEFAULT_STAR_RADIUS") = inspect::kDefaultStarRadius;
    module.attr("MAX_STAR_RADIUS") = inspect::kMaxStarRadius;
    module.def(
        "creation_time",
        [] {
            try {
                return static_cast<std::int64_t>(exporter::CreationTime());
            } catch (const rtl::ERtlError& e) {
                throw py::value_error(rtl::Cp1252ToUtf8(e.Message()));
            }
        },
        "DATE of a FITS file written now, in seconds since 1970: $SOURCE_DATE_EPOCH when it is "
        "set (ValueError when it is malformed), else the clock, as korimo-cli fits takes it.");
    module.attr("LATEST_CREATION_TIME") = static_cast<std::int64_t>(exporter::kLatestCreationTime);
}
