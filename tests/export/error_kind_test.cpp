// The errors of the exporters carry their kind and the system's errno, so that korimo-cli's exit
// status and the Python package's exception are chosen by them, never by the message's text; the
// messages stay those that korimo-cli prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/oes_input.h"
#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

namespace t = korimo::testing;
using korimo::rtl::TErrorKind;

// One refused input. Make prepares it in a fresh folder and returns its path, which need not
// exist; the other fields are what the caught ERefusedFile must report.
struct TKindCase {
    const char* Name;
    std::function<std::string(const t::TTempDir&)> Make;  // the input's path
    TErrorKind Kind;
    // 0 where the refusal is a judgement about the file and no system error stands behind it.
    int Errno;
    std::string Message;  // Windows-1252, as korimo-cli prints it
    std::string Reason;   // beyond the message, when there is no errno
};

TEST(ErrorKind, RefusedInputsCarryTheirKindErrnoAndReason) {
    // The messages are cut after \xF6 because a hex escape runs on through every hex digit that
    // follows, and the f of "ffnet" is one. "\xFCtzt" needs no cut, since t is no hex digit.
    const TKindCase cases[] = {
        {"missing", [](const auto& d) { return d.File("fehlt.oes"); }, TErrorKind::CannotOpen,
         ENOENT,
         "Die Datei kann nicht ge\xF6"
         "ffnet werden",
         ""},
        {"folder", [](const auto& d) { return d.File(""); }, TErrorKind::CannotOpen, EISDIR,
         "Die Datei kann nicht ge\xF6"
         "ffnet werden",
         ""},
        {"pipe",
         [](const auto& d) {
             const std::string path = d.File("pipe");
             // A blocking open of a FIFO for reading waits for a writer, and none comes here, so a
             // plain open would hang the test instead of failing it.
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         TErrorKind::CannotOpen, 0,
         "Die Datei kann nicht ge\xF6"
         "ffnet werden",
         "Das ist eine Pipe (FIFO)"},
        {"a zero byte in the name, which would name the file before it",
         [](const auto& d) {
             // The file "a" is a complete 1 x 1 image. A path handed on as a C string would end at
             // the zero byte and open it, and the case would fail as "taken".
             t::WriteOESFile(d, "a", t::MakeHeader(1, 1, 4), {7});
             return d.File("a") + std::string(1, '\0') + "b.oes";
         },
         TErrorKind::CannotOpen, EINVAL,
         "Die Datei kann nicht ge\xF6"
         "ffnet werden",
         ""},
        {"text",
         [](const auto& d) {
             // 600 bytes are more than the 512 of a header, so the refusal must rest on the
             // content and not on the length.
             t::WriteFile(d.File("notiz.txt"), std::string(600, 'x'));
             return d.File("notiz.txt");
         },
         TErrorKind::NoOESFile, 0, "Dies ist keine OES-Datei", ""},
        {"typ 16",
         [](const auto& d) { return t::WriteOESFile(d, "t.oes", t::MakeHeader(1, 1, 16), {}); },
         TErrorKind::UnsupportedTyp, 0, "Pixeltyp 16 wird nicht unterst\xFCtzt", ""},
    };
    for (const TKindCase& c : cases) {
        const t::TTempDir dir;
        const std::string path = c.Make(dir);
        korimo::rtl::TByteFile file;
        korimo::TOESHeader header;
        try {
            korimo::exporter::OpenOESFile(path, file, header);
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.Name << ": taken";
        } catch (const korimo::exporter::ERefusedFile& e) {
            EXPECT_EQ(e.Kind(), c.Kind) << c.Name;
            EXPECT_EQ(e.Errno(), c.Errno) << c.Name;
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
            EXPECT_EQ(e.Reason(), c.Reason) << c.Name;
        }
    }
}

// One failing export. Output returns the target path and first puts into the folder whatever
// stands in its way.
struct TWriteCase {
    const char* Name;
    std::function<std::string(const t::TTempDir&)> Input;
    std::function<std::string(const t::TTempDir&)> Output;
    TErrorKind Kind;
    int Errno;
};

TEST(ErrorKind, TheFitsWritersErrorsCarryTheirKind) {
    // 2 x 1 pixels of 2 bytes are exactly the 4 bytes given, so an error with this input can come
    // only from the output side.
    const auto whole = [](const t::TTempDir& d) {
        return t::WriteOESFile(d, "a.oes", t::MakeHeader(2, 1, 9), t::Bytes16({1, 2}));
    };
    const TWriteCase cases[] = {
        {"cut short",
         [](const auto& d) {
             // The header promises 2 x 2 x 2 = 8 bytes and 4 follow. A read that meets the end is
             // no system error, hence errno 0.
             return t::WriteOESFile(d, "cut.oes", t::MakeHeader(2, 2, 9), t::Bytes16({1, 2}));
         },
         [](const auto& d) { return d.File("out.fits"); }, TErrorKind::EndOfFile, 0},
        {"the output exists", whole,
         [](const auto& d) {
             t::WriteFile(d.File("out.fits"), std::string("alt"));
             return d.File("out.fits");
         },
         TErrorKind::OutputExists, EEXIST},
        {"no such folder", whole, [](const auto& d) { return d.File("fehlt/out.fits"); },
         TErrorKind::CannotWrite, ENOENT},
        {"a folder where the output goes", whole,
         [](const auto& d) {
             ::mkdir(d.File("ordner").c_str(), 0700);
             ::mkdir(d.File("ordner/out.fits").c_str(), 0700);
             // A folder of that name counts as an existing output, so EEXIST is expected here and
             // not EISDIR.
             return d.File("ordner/out.fits");
         },
         TErrorKind::OutputExists, EEXIST},
    };
    for (const TWriteCase& c : cases) {
        const t::TTempDir dir;
        const std::string input = c.Input(dir);
        const std::string output = c.Output(dir);
        try {
            korimo::exporter::WriteFits(input, output, false, 0);
            // The handler below takes the base ERtlError because the table mixes an error of
            // reading with errors of the output.
            ADD_FAILURE() << c.Name << ": written";
        } catch (const korimo::rtl::ERtlError& e) {
            EXPECT_EQ(e.Kind(), c.Kind) << c.Name << ": " << e.Message();
            EXPECT_EQ(e.Errno(), c.Errno) << c.Name << ": " << e.Message();
        }
    }
}

}  // namespace
