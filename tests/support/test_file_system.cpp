/*
 * Keeps the files a test writes in memory. A test_file_system hands out memory_file objects, whose
 * open, write and dispose record into the host's memory_files, so the record outlives each object.
 * Files read their file system's settings by reference at each call, so a test can change them
 * between runs.
 */
#include "tests/support/test_file_system.h"

#include <new>

namespace vantory::testing {

namespace {

class memory_file final : public player_object<file_object> {
public:
    memory_file(reference_ledger& ledger, memory_files& files, const test_file_system_settings& settings)
        : player_object(ledger), files_(files), settings_(settings) {
        ++files_.open_objects;
    }

    bool open(const char* path, int32_t mode) override {
        if (settings_.refuse_open || mode != 3) return false;
        path_ = path;
        // Indexing makes the entry, so a file opened but never written still shows up, with empty
        // content.
        files_.contents[path_].clear();
        files_.opened.push_back(path_);
        is_open_ = true;
        return true;
    }

    bool write(const void* data, int32_t length) override {
        if (!is_open_ || failed_ || length < 0) return false;
        std::string& content = files_.contents[path_];
        int64_t take = length;
        // With a limit of 10 and 8 bytes written, a write of 5 keeps 2 and answers false, as does
        // every write after it. A write ending exactly at the limit succeeds.
        if (settings_.fail_after_bytes >= 0 && written_ + take > settings_.fail_after_bytes) {
            take = settings_.fail_after_bytes - written_;
            failed_ = true;
        }
        content.append(static_cast<const char*>(data), size_t(take));
        written_ += take;
        return !failed_;
    }

    // The bytes stay, so that tests see what was written before the run gave up.
    void dispose() override {
        // Clearing is_open_ logs an opened file once, however often it is disposed of.
        if (is_open_) files_.disposed.push_back(path_);
        is_open_ = false;
    }

private:
    ~memory_file() override { --files_.open_objects; }

    memory_files& files_;
    const test_file_system_settings& settings_;
    std::string path_;
    int64_t written_ = 0;
    bool is_open_ = false;
    bool failed_ = false;
};

}  // namespace

int32_t test_file_system::canonicalize(const char* path, string_buffer& out) {
    if (settings_.canonical_prefix.empty()) return 0;
    out.set(settings_.canonical_prefix.c_str(), -1);
    out.append(path, -1);
    return 1;
}

int32_t test_file_system::claims_path(const char* path) {
    // Searching backwards from position 0 can match only at the start, so an empty prefix claims
    // every path.
    return std::string(path).rfind(settings_.claimed_prefix, 0) == 0 ? 1 : 0;
}

file_object* test_file_system::create_file(const char*) {
    if (settings_.refuse_create) return nullptr;
    auto* file = new (std::nothrow) memory_file(ledger(), files_, settings_);
    return file ? file->hand_out() : nullptr;
}

test_file_system& test_host::add_test_file_system(test_file_system_settings settings) {
    auto* file_system = new test_file_system(ledger(), files_, std::move(settings));
    add_file_system(file_system);
    return *file_system;
}

}  // namespace vantory::testing
