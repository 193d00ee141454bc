// korimo._core: the binding of the C++ core for the Python package korimo. It stays thin: each
// function hands its work to the routine that korimo-cli uses for the same job (the reader, the
// file view, the FITS writer, the catalogue's records, the header's decoding, the image window's
// statistics and star measurement) and only turns the results into Python objects and the errors
// into Python exceptions. The interpreter lock is released while files are read, converted,
// written and measured, so threads over files run at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "export/catalog.h"
#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/input_files.h"
#include "export/oes_input.h"
#include "inspect/inspect_texts.h"
#include "inspect/raw_image.h"
#include "inspect/result_fields.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "korimolib/bitmap_reader.h"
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
#include "view/file_view.h"

namespace py = pybind11;

namespace korimo::python {

namespace {

// Why a file cannot be taken: not opened (an errno), or not an OES file of a supported pixel type
// (the main window's line for it).
struct TFileProblem {
    int Errno = 0;        // not 0: the file cannot be opened
    std::string Message;  // Windows-1252
};

// A failure of the core on one file, carrying the file's path (bytes as the file system names
// it) to the Python exception that reports it.
struct EFileError {
    std::string Path;
    std::exception_ptr Error;  // an rtl::ERtlError, or the refusal below
    TFileProblem Refusal;      // when Error is empty
};

// The refusal of a file with its line: with the errno of a file that cannot be opened.
[[noreturn]] void Refuse(const std::string& path, std::string line) {
    TFileProblem problem{0, std::move(line)};
    if (rtl::TByteFile file; !file.Open(path)) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            problem.Errno = errno;
        } else {
            problem.Errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        }
    }
    throw EFileError{path, nullptr, problem};
}

// Runs work on the file at path with its core errors turned into EFileError.
template <typename F>
auto OnFile(const std::string& path, F work) {
    try {
        return work();
    } catch (const EFileError&) {
        throw;
    } catch (const rtl::ERtlError&) {
        throw EFileError{path, std::current_exception(), {}};
    }
}

py::object Utf8(const std::string& cp1252) {
    return py::str(rtl::Cp1252ToUtf8(cp1252));
}

py::object FileName(const std::string& path) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

// Sets an OSError with errno, message and filename: the subclass that errnum picks
// (FileNotFoundError for ENOENT, ...), or a plain OSError with errno None when errnum is 0.
void SetOSError(int errnum, const std::string& cp1252, const py::object& name) {
    const py::object code = errnum != 0 ? py::object(py::int_(errnum)) : py::object(py::none());
    const py::object error = py::reinterpret_steal<py::object>(PyObject_CallFunctionObjArgs(
        PyExc_OSError, code.ptr(), Utf8(cp1252).ptr(), name.ptr(), nullptr));
    if (!error) throw py::error_already_set();
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

// Sets korimo.FormatError, korimo.TruncatedError or korimo.MeasurementError.
void SetFormatError(const char* type, const std::string& cp1252, const py::object& name) {
    const py::object error = py::module_::import("korimo._errors").attr(type);
    PyErr_SetObject(error.ptr(), error(Utf8(cp1252), name).ptr());
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The Python exception of a failure on a file. The messages are the program's own texts.
void SetPythonError(const EFileError& failure) {
    const py::object name = FileName(failure.Path);
    if (!failure.Error) {
        if (failure.Refusal.Errno != 0) {
            SetOSError(failure.Refusal.Errno, failure.Refusal.Message, name);
        } else {
            SetFormatError("FormatError", failure.Refusal.Message, name);
        }
        return;
    }
    try {
        std::rethrow_exception(failure.Error);
    } catch (const rtl::EInOutError& e) {
        // A file shorter than its header promises, or a read that failed.
        if (e.Message() == rtl::kMsgEndOfFile) {
            SetFormatError("TruncatedError", e.Message(), name);
        } else {
            SetOSError(EIO, e.Message(), name);
        }
    } catch (const exporter::ERefusedFile& e) {
        SetFormatError("FormatError", e.Message(), name);
    } catch (const rtl::EOutputError& e) {
        // The output's errors keep no errno, only their text, which tells an existing output.
        SetOSError(EndsWith(e.Message(), rtl::kMsgOutputExists) ? EEXIST : 0, e.Message(), name);
    } catch (const inspect::EOutsideImage& e) {
        PyErr_SetString(PyExc_ValueError, rtl::Cp1252ToUtf8(e.Message()).c_str());
    } catch (const inspect::EMeasurement& e) {
        SetFormatError("MeasurementError", e.Message(), name);
    } catch (const rtl::EInvalidOp& e) {
        PyErr_SetString(PyExc_FloatingPointError, rtl::Cp1252ToUtf8(e.Message()).c_str());
    } catch (const rtl::EZeroDivide& e) {
        PyErr_SetString(PyExc_ZeroDivisionError, rtl::Cp1252ToUtf8(e.Message()).c_str());
    } catch (const rtl::EOutOfMemory&) {
        PyErr_NoMemory();
    } catch (const rtl::ERtlError& e) {
        PyErr_SetString(PyExc_RuntimeError, rtl::Cp1252ToUtf8(e.Message()).c_str());
    }
}

// An OES file as the module takes it: its header passes the recognition test and names a
// supported pixel type, whatever the file's size, and the file holds at least the pixel area that
// the header promises. The pixel area is mapped into memory, read-only, and stays mapped as long
// as this object lives (every array that shows it keeps the object alive).
class TExposureFile {
public:
    // whileOpen: work on the open file once it is taken, before it is closed (the map stays).
    using TWhileOpen = std::function<void(const TExposureFile& self, rtl::TByteFile& file)>;

    explicit TExposureFile(std::string path, const TWhileOpen& whileOpen = nullptr)
        : path_(std::move(path)) {
        OnFile(path_, [&] {
            rtl::TByteFile file;
            const TOESCheck check = CheckOESFile(path_, file);
            if (!check.IsOESFile()) Refuse(path_, RefusalLine(check));
            header_ = check.Header;
            size_ = exporter::PixelAreaSizeOf(header_);
            // A file shorter than its header promises is refused here, before it is mapped, so
            // that no page of the map lies beyond the end of the file.
            const std::size_t length = kOESHeaderSize + size_.Bytes();
            if (file.Size() < static_cast<std::int64_t>(length)) rtl::RaiseEndOfFile();
            if (size_.Bytes() > 0) TakePixels(file, length);
            if (whileOpen) {
                try {
                    whileOpen(*this, file);
                } catch (...) {
                    // The destructor of an object not made does not run.
                    if (map_ != nullptr) ::munmap(map_, mapLength_);
                    throw;
                }
            }
            return 0;
        });
    }

    ~TExposureFile() {
        if (map_ != nullptr) ::munmap(map_, mapLength_);
    }
    TExposureFile(const TExposureFile&) = delete;
    TExposureFile& operator=(const TExposureFile&) = delete;

    const std::string& Path() const { return path_; }
    const TOESHeader& Header() const { return header_; }
    const exporter::TPixelAreaSize& Size() const { return size_; }
    bool Mapped() const { return map_ != nullptr; }
    // The pixel area; not null even when the image has no pixels.
    const std::uint8_t* Pixels() const { return pixels_ != nullptr ? pixels_ : &empty_; }

    // The raw values for the image window's statistics and star measurement: read from the
    // mapped file at the first call (a copy, which the measurements' core holds in memory) and
    // kept while this object lives. Safe from several threads at once.
    const inspect::TRawImage& RawImage() const {
        std::call_once(rawImageLoaded_, [&] {
            inspect::TRawImage image;
            if (size_.Bytes() == 0) {
                // No pixel area mapped: the header alone.
                const auto* header = reinterpret_cast<const std::uint8_t*>(&header_);
                if (!inspect::RawImageFromBytes({header, kOESHeaderSize}, image)) {
                    throw std::logic_error("RawImage: the header was taken before");
                }
            } else {
                const std::uint8_t* start = Pixels() - kOESHeaderSize;
                if (!inspect::RawImageFromBytes({start, kOESHeaderSize + size_.Bytes()}, image)) {
                    throw std::logic_error("RawImage: the header was taken before");
                }
            }
            rawImage_ = std::move(image);
        });
        return rawImage_;
    }

private:
    // Maps the file's first length bytes, or where the file system cannot map it reads its pixel
    // area behind a copy of the header, as the file holds them.
    void TakePixels(rtl::TByteFile& file, std::size_t length) {
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file.Descriptor(), 0);
        if (map != MAP_FAILED) {
            map_ = map;
            mapLength_ = length;
            pixels_ = static_cast<const std::uint8_t*>(map) + kOESHeaderSize;
        } else {
            copy_.resize(length);
            std::memcpy(copy_.data(), &header_, kOESHeaderSize);
            file.ReadBlock(copy_.data() + kOESHeaderSize, size_.Bytes());
            pixels_ = copy_.data() + kOESHeaderSize;
        }
    }

    std::string path_;
    TOESHeader header_{};
    exporter::TPixelAreaSize size_;
    void* map_ = nullptr;
    std::size_t mapLength_ = 0;
    std::vector<std::uint8_t> copy_;
    const std::uint8_t* pixels_ = nullptr;
    static constexpr std::uint8_t empty_ = 0;
    mutable std::once_flag rawImageLoaded_;
    mutable inspect::TRawImage rawImage_;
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
// which keeps the map.
py::array PixelData(py::object self) {
    const auto& file = self.cast<const TExposureFile&>();
    const auto& size = file.Size();
    const py::dtype type = PixelType(file.Header().Typ);
    const auto bytes = static_cast<py::ssize_t>(size.BytesPerSample);
    py::array data(type, {py::ssize_t{size.Rows}, py::ssize_t{size.Columns}},
                   {bytes * size.Columns, bytes}, file.Pixels(), self);
    MakeReadOnly(data);
    return data;
}

// The 16-bit samples of the viewer: the reader converts the file again, as the file view does.
py::array Samples(const TExposureFile& file) {
    auto samples = std::make_unique<rtl::TMemoryStream>();
    std::int16_t rows = 0;
    std::int16_t columns = 0;
    {
        py::gil_scoped_release unlocked;
        OnFile(file.Path(), [&] {
            std::int16_t minSample = 0;
            std::int16_t maxSample = 0;
            float yeMoDa = 0;
            float hoMiSe = 0;
            float integration = 0;
            float temperature = 0;
            TRemarks remarks;
            TOESHeader header{};
            bool failed = true;
            ReadOESFile(file.Path(), *samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe,
                        integration, temperature, remarks, header, failed);
            // The file changed since it was opened.
            if (failed) Refuse(file.Path(), RefusalLineAfterFailedRead(file.Path()));
            return 0;
        });
    }
    // The reader writes no sample when either side is not positive.
    const py::ssize_t height = rows > 0 && columns > 0 ? rows : 0;
    const py::ssize_t width = rows > 0 && columns > 0 ? columns : 0;
    if (samples->Size() < 2 * height * width) throw std::logic_error("samples: stream too short");
    const std::uint8_t* data = samples->Data() != nullptr ? samples->Data() : nullptr;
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
// S x H pixels, top line first, and the palette's 256 colours (red, green, blue, 0..252).
py::tuple Preview(const TExposureFile& file) {
    view::TFileViewResult result;
    {
        py::gil_scoped_release unlocked;
        OnFile(file.Path(), [&] {
            TOESHeader header{};
            auto table = std::make_unique<TGreyTable>();
            result = view::ViewFile(file.Path(), header, *table);
            // The view ends with the summary lines, which may fail after the preview is made;
            // korimo-cli preview writes the preview then all the same.
            if (result.PreviewShown) return 0;
            if (result.Error) std::rethrow_exception(result.Error);
            Refuse(file.Path(),
                   result.MemoLines.empty() ? rtl::kNotOESLine : result.MemoLines.front());
        });
    }
    const TIndexedImage image = OnFile(file.Path(), [&] {
        return ReadPaletteBitmap(result.Bitmap.Data(),
                                 static_cast<std::uint64_t>(result.Bitmap.Size()));
    });
    py::array_t<std::uint8_t> indices({py::ssize_t{image.Height}, py::ssize_t{image.Width}});
    auto out = indices.mutable_unchecked<2>();
    for (std::int32_t y = 0; y < image.Height; ++y) {
        if (image.Width > 0) std::memcpy(out.mutable_data(y, 0), image.Line(y), image.Width);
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

// The FITS file that korimo-cli fits writes for the file, built in memory from the mapped pixels.
py::bytes FitsBytes(const TExposureFile& file, std::time_t created) {
    std::vector<std::uint8_t> bytes;
    {
        py::gil_scoped_release unlocked;
        OnFile(file.Path(), [&] {
            bytes = exporter::BuildFits(file.Header(), file.Pixels(), created);
            return 0;
        });
    }
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Opens the file as an Exposure and makes the primary header of its FITS file alone (its
// 2880-byte blocks of cards), for CCDData.read: the range and the checksum of the data come from
// one pass over the pixel area that writes nothing, read from the open file a chunk at a time
// (cheaper than the page faults of the fresh map, whose pages the caller may never touch).
py::tuple OpenWithFitsHeader(const std::string& path, std::time_t created) {
    std::vector<std::uint8_t> header;
    std::unique_ptr<TExposureFile> file;
    {
        py::gil_scoped_release unlocked;
        file = std::make_unique<TExposureFile>(path, [&](const TExposureFile& self,
                                                         rtl::TByteFile& open) {
            const exporter::TPixelReader read = [&](std::size_t offset, void* buffer,
                                                    std::size_t count) {
                open.ReadBlockAt(static_cast<std::int64_t>(kOESHeaderSize + offset), buffer, count);
            };
            header = exporter::BuildFitsPrimaryHeader(self.Header(), read, created);
        });
    }
    return py::make_tuple(py::cast(std::move(file)),
                          py::bytes(reinterpret_cast<const char*>(header.data()), header.size()));
}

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

// Runs measure on the file's raw values with the interpreter lock released; a point or region
// outside the image is raised with the image's size, as korimo-cli prints it.
template <class F>
auto MeasureOn(const TExposureFile& file, F measure) {
    py::gil_scoped_release unlocked;
    return OnFile(file.Path(), [&] {
        const inspect::TRawImage& image = file.RawImage();
        try {
            return measure(image);
        } catch (const inspect::EOutsideImage& e) {
            throw inspect::EOutsideImage(
                rtl::OutsideTheImage(e.Message(), image.Width(), image.Height()));
        }
    });
}

// The statistics of the image, or of the region (x0, y0, x1, y1), as korimo-cli stats gives them.
py::tuple Statistics(const TExposureFile& file, const std::optional<std::array<int, 4>>& region) {
    const inspect::TStatistics result = MeasureOn(file, [&](const inspect::TRawImage& image) {
        if (!region) return inspect::ComputeStatistics(image, image.Whole());
        const auto& [x0, y0, x1, y1] = *region;
        return inspect::ComputeRegionStatistics(image, {x0, y0, x1, y1});
    });
    return FieldValues(inspect::StatisticsFields(), result);
}

// The star near (x, y), as korimo-cli star measures it.
py::tuple Star(const TExposureFile& file, double x, double y, double radius) {
    if (!(radius > 0 && radius <= inspect::kMaxStarRadius)) {
        throw py::value_error(rtl::Cp1252ToUtf8(
            rtl::NotAPositiveNumber(rtl::ShortestText(radius), inspect::kMaxStarRadius)));
    }
    const inspect::TStarResult result = MeasureOn(file, [&](const inspect::TRawImage& image) {
        return inspect::MeasureStar(image, x, y, radius);
    });
    return FieldValues(inspect::StarFields(), result);
}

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

// The catalogue's records of the OES files that paths stand for, as korimo-cli catalog --json
// writes them (JSON texts), walked by its rule (exporter::CollectInputs). Where korimo-cli reports
// an input and goes on, this raises, at the first such input in the catalogue's order.
std::vector<std::string> CatalogRecords(const std::vector<std::string>& paths, bool recursive) {
    py::gil_scoped_release unlocked;
    std::vector<std::string> records;
    for (const exporter::TInputFile& input : exporter::CollectInputs(paths, recursive, false)) {
        if (input.ListingError != 0) {
            throw EFileError{
                input.Path, nullptr, {input.ListingError, exporter::ListingProblem(input)}};
        }
        OnFile(input.Path, [&] {
            std::optional<TOESHeader> header;
            try {
                header = exporter::CatalogHeaderOf(input);
            } catch (const exporter::ERefusedFile& e) {
                Refuse(input.Path, e.Message());
            }
            if (header) records.push_back(exporter::JsonRecord(input.Path, *header));
            return 0;
        });
    }
    return records;
}

void WriteFits(const std::string& path, const std::string& out, bool overwrite,
               std::time_t created) {
    py::gil_scoped_release unlocked;
    OnFile(path, [&] {
        try {
            // As korimo-cli fits: an output that exists fails before any work (and again,
            // atomically, when the file gets its name).
            if (!overwrite && rtl::PathExists(out)) {
                throw rtl::EOutputError(rtl::kMsgOutputExists);
            }
            exporter::WriteFits(path, out, overwrite, created);
        } catch (const exporter::ERefusedFile& e) {
            // The writer's refusal names no errno; a file that cannot be opened gets one here.
            Refuse(path, e.Message());
        } catch (const rtl::EOutputError&) {
            throw EFileError{out, std::current_exception(), {}};
        }
        return 0;
    });
}

}  // namespace

}  // namespace korimo::python

PYBIND11_MODULE(_core, module) {
    using namespace korimo;
    using namespace korimo::python;

    module.doc() =
        "The C++ core of Korimo, for the package korimo: the reader, the file view, the FITS "
        "writer and the header catalogue. Use the package korimo, not this module.";

    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const EFileError& failure) {
            SetPythonError(failure);
        }
    });

    py::class_<TExposureFile>(module, "ExposureFile",
                              "An OES file opened and its pixel area mapped into memory.")
        .def(py::init([](const py::bytes& path) {
                 const std::string bytes = path;
                 py::gil_scoped_release unlocked;
                 return std::make_unique<TExposureFile>(bytes);
             }),
             py::arg("path"),
             "Opens the file at path (bytes). Raises OSError, korimo.FormatError, "
             "korimo.TruncatedError.")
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
        .def_property_readonly("mapped", &TExposureFile::Mapped,
                               "Whether the pixel area is mapped (else it was read).")
        .def_property_readonly("data", &PixelData, "The raw pixels, read-only, without a copy.")
        .def("samples", &Samples, "The viewer's 16-bit samples.")
        .def("preview", &Preview, "The preview: (indices, palette).")
        .def("fits_bytes", &FitsBytes, py::arg("created"), "The FITS file in memory.")
        .def("statistics", &Statistics, py::arg("region"),
             "The values of STATISTICS_FIELDS for the image or the region (x0, y0, x1, y1).")
        .def("star", &Star, py::arg("x"), py::arg("y"), py::arg("radius"),
             "The values of STAR_FIELDS for the star near (x, y).");

    module.def(
        "open_with_fits_header",
        [](const py::bytes& path, std::int64_t created) {
            return OpenWithFitsHeader(path, static_cast<std::time_t>(created));
        },
        py::arg("path"), py::arg("created"),
        "(ExposureFile, the primary header of its FITS file), for CCDData.read.");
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
        "catalog_records",
        [](const std::vector<py::bytes>& paths, bool recursive) {
            std::vector<std::string> bytes(paths.begin(), paths.end());
            py::list records;
            for (const std::string& record : CatalogRecords(bytes, recursive)) {
                records.append(py::str(record));
            }
            return records;
        },
        py::arg("paths"), py::arg("recursive"),
        "The catalogue's records of the OES files that paths (bytes) stand for, as JSON texts.");
    module.def(
        "write_fits",
        [](const py::bytes& path, const py::bytes& out, bool overwrite, std::int64_t created) {
            WriteFits(path, out, overwrite, static_cast<std::time_t>(created));
        },
        py::arg("path"), py::arg("out"), py::arg("overwrite"), py::arg("created"),
        "Converts the OES file to the FITS file out, as korimo-cli fits does.");
    module.attr("STATISTICS_FIELDS") = FieldNames(inspect::StatisticsFields());
    module.attr("STAR_FIELDS") = FieldNames(inspect::StarFields());
    module.attr("DEFAULT_STAR_RADIUS") = inspect::kDefaultStarRadius;
    module.def(
        "creation_time",
        [] {
            try {
                return static_cast<std::int64_t>(exporter::CreationTime());
            } catch (const exporter::EBadSourceDateEpoch& e) {
                throw py::value_error(rtl::Cp1252ToUtf8(e.Message()));
            }
        },
        "DATE of a FITS file written now, in seconds since 1970: $SOURCE_DATE_EPOCH when it is "
        "set (ValueError when it is malformed), else the clock, as korimo-cli fits takes it.");
    module.attr("LATEST_CREATION_TIME") = static_cast<std::int64_t>(exporter::kLatestCreationTime);
}
