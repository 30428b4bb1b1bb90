#include "cli/stylesheet.h"

#include <filesystem>
#include <system_error>

#include "cli/platform.h"

namespace vantory::cli {

namespace fs = std::filesystem;

std::string installed_stylesheet() {
    const std::string folder = executable_folder();
    if (folder.empty()) return {};
    return folder + "/../" VANTORY_INSTALL_DATADIR "/vantory/" + stylesheet_name;
}

stylesheet_copy copy_stylesheet_beside(const std::string& page, const std::string& source, std::string& problem) {
    const fs::path target = fs::u8path(page).parent_path() / stylesheet_name;
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) return stylesheet_copy::already_there;
    if (!fs::is_regular_file(fs::u8path(source), error)) {
        problem = "the installed stylesheet " + source + " is missing";
        return stylesheet_copy::failed;
    }
    // copy_options::none refuses to replace a file that appeared in the meantime.
    if (fs::copy_file(fs::u8path(source), target, fs::copy_options::none, error)) return stylesheet_copy::copied;
    if (error == std::errc::file_exists) return stylesheet_copy::already_there;
    problem = error.message();
    return stylesheet_copy::failed;
}

}  // namespace vantory::cli
