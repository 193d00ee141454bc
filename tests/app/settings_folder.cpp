/*
 * Creates a uniquely named temporary folder, points XDG_CONFIG_HOME at it and registers its
 * removal at exit; if the folder cannot be created, the environment stays as it was.
 */
#include "settings_folder.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korimo::testing {

namespace {

std::string folder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void UseOwnSettingsFolder() {
    folder = (std::filesystem::temp_directory_path() / "korimo-settings-XXXXXX").native();
    if (::mkdtemp(folder.data()) == nullptr) return;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder));
    std::atexit(RemoveFolder);
}

}  // namespace korimo::testing
