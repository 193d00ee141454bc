// korimo-thumbnailer -s SIZE INPUT OUTPUT: the thumbnail of an OES file for the desktop's file
// managers, which find it through share/thumbnailers/korimo.thumbnailer. It writes the image in its
// true proportions (square pixels, the viewer's greys) scaled down to fit SIZE x SIZE (never
// scaled up) as an 8-bit RGB PNG to OUTPUT, through a temporary file beside OUTPUT that is renamed
// when complete, so that no half PNG is ever seen (not synced to the disk: the file manager's
// cache makes a lost thumbnail again). No Qt: it starts in milliseconds and needs
// nothing but the C++ run time and libpng, as inside GNOME's thumbnailer sandbox (only /usr
// visible, no home, no display, no network).
//
// Which files get a thumbnail: every file that passes the OES test of Korimo's own commands
// (CheckOESFile: the two magic numbers at bytes 248..255), whatever its size and its name. GNOME's
// sandbox hands the file over as /tmp/gnome-desktop-file-to-thumbnail plus the original's
// extension; the name plays no part. (The viewer's kind detection gives files of four sizes to
// other kinds first; such an OES file gets a thumbnail although the main window does not show it.)
//
// Exit status: 0 written; 1 no thumbnail (a file that cannot be opened, not an OES file, a pixel
// type not shown, a damaged file, an output that cannot be written), with one line on stderr and
// no output file; 2 wrong usage.
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "export/preview_png.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/messages.h"

namespace {

// The usage in UTF-8 on stream.
void PrintUsage(std::FILE* stream) {
    std::fputs(korimo::rtl::Cp1252ToUtf8(korimo::rtl::kThumbnailerUsage).c_str(), stream);
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

// SIZE: decimal digits only, 1 or more.
bool ParseSize(std::string_view text, int& size) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    return error == std::errc() && end == text.data() + text.size() && size >= 1 &&
           text.front() != '-' && text.front() != '+';
}

// One line on stderr; the message as the message box shows it, with a full stop.
int Fail(const std::string& cp1252) {
    const std::string line = "korimo-thumbnailer: " + korimo::rtl::Cp1252ToUtf8(cp1252) + ".\n";
    std::fputs(line.c_str(), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::puts(
            korimo::rtl::Cp1252ToUtf8(korimo::rtl::VersionLine("korimo-thumbnailer")).c_str());
        return 0;
    }
    int size = 0;
    if (argc != 5 || std::string_view(argv[1]) != "-s" || !ParseSize(argv[2], size) ||
        argv[3][0] == '\0' || argv[4][0] == '\0') {
        return Usage();
    }
    try {
        // GNOME's factory, when it runs without a sandbox, hands over a fresh empty file as
        // OUTPUT: an existing output is replaced. A thumbnail lies in a cache that the file
        // manager owns and can make again: it is written without the syncs to the disk.
        korimo::exporter::WritePreviewPng(argv[3], argv[4], size, true, nullptr,
                                          korimo::rtl::TDurability::Remakeable);
    } catch (...) {
        return Fail(korimo::rtl::ErrorMessage(std::current_exception()));
    }
    return 0;
}
