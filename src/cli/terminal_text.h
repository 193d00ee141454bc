// Texts for the terminal: nothing that a file name or a remark holds may reach it as a control
// sequence.
#pragma once

#include <string>
#include <string_view>

namespace korimo::cli {

// A UTF-8 text with its control characters shown as escapes: C0 controls and DEL as \xNN, the C1
// controls U+0080..U+009F as \u00NN, and "\" as "\\".
std::string TerminalText(std::string_view utf8);

}  // namespace korimo::cli
