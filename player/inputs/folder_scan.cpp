#include "player/inputs/folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "player/text/natural_order.h"
#include "player/files/path_status.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

std::string joined_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

class folder_walk {
public:
    folder_walk(const std::string& folder, std::string_view name, file_choice (*choose)(std::string_view),
                diagnostics& report, const std::function<void()>& found)
        : folder_(folder), name_(name), choose_(choose), report_(report), found_(found) {}

    folder_listing run() {
        inside_.push_back({examine_path(folder_), std::string()});
        walk(std::string());
        return std::move(listing_);
    }

private:
    struct open_folder {
        path_status status;
        std::string relative;
    };

    std::string shown(std::string_view relative) const {
        return relative.empty() ? std::string(name_) : joined_path(name_, relative);
    }

    // Lists the folder `relative` (below `folder_`), whose status is last in `inside_`.
    void walk(const std::string& relative) {
        std::vector<natural_sort_key> names;
        std::error_code error;
        fs::directory_iterator entry(fs::u8path(joined_path(folder_, relative)), error);
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            std::string child = entry->path().filename().u8string();
            if (!child.empty() && child.front() != '.') names.emplace_back(std::move(child));
        }
        if (error) report_.warning(shown(relative), "folder not read further: " + error.message());
        std::sort(names.begin(), names.end(), [](const natural_sort_key& a, const natural_sort_key& b) { return compare(a, b) < 0; });
        for (const natural_sort_key& child_name : names) visit(joined_path(relative, child_name.text()));
    }

    void visit(std::string child) {
        const std::string path = joined_path(folder_, child);
        path_status status = examine_path(path);
        switch (status.kind) {
        case path_kind::folder:
            for (const open_folder& outer : inside_) {
                if (outer.status.same_file(status)) {
                    report_.warning(shown(child), "skipped: a link back to the folder \"" + shown(outer.relative) +
                                                      "\" that holds it (a loop)");
                    return;
                }
            }
            inside_.push_back({std::move(status), child});
            walk(child);
            inside_.pop_back();
            return;
        case path_kind::regular:
            switch (choose_(child)) {
            case file_choice::take:
                listing_.taken.push_back(std::move(child));
                listing_.taken_status.push_back(std::move(status));
                if (found_) found_();
                return;
            case file_choice::pass_over:
                listing_.passed_over.push_back(std::move(child));
                return;
            case file_choice::ignore:
                return;
            }
            return;
        case path_kind::missing:
            if (is_symbolic_link(path)) report_.warning(shown(child), "skipped: a dangling link");
            return;
        case path_kind::other:
            if (choose_(child) == file_choice::take) report_.warning(shown(child), "skipped: not a regular file (" + status.description + ")");
            return;
        case path_kind::unknown:
            report_.warning(shown(child), "skipped: " + status.description);
            return;
        }
    }

    const std::string& folder_;
    std::string_view name_;
    file_choice (*choose_)(std::string_view);
    diagnostics& report_;
    const std::function<void()>& found_;
    std::vector<open_folder> inside_;  // the folders the walk is in, outermost first
    folder_listing listing_;
};

}  // namespace

folder_listing list_files_below(const std::string& folder, std::string_view name,
                                file_choice (*choose)(std::string_view path), diagnostics& report,
                                const std::function<void()>& found) {
    return folder_walk(folder, name, choose, report, found).run();
}

}  // namespace vantory::player
