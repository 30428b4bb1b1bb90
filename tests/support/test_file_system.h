#pragma once
// File system services for tests: record bytes in memory, refuse to open, fail after N bytes,
// claim only some paths, canonicalize by a prefix. One class with settings covers them all;
// `test_host` is a player host that registers them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/interfaces/file_system_service.h"
#include "player/services/player_host.h"
#include "player/services/player_object.h"

namespace vantory::testing {

using player::player_object;
using player::reference_ledger;

struct memory_files {
    std::map<std::string, std::string> contents;  // by canonical path
    std::vector<std::string> opened;              // canonical paths, in the order opened
    std::vector<std::string> disposed;            // canonical paths of files disposed of once open
    int32_t open_objects = 0;                     // file objects not yet released
};

struct test_file_system_settings {
    std::string claimed_prefix;       // claims paths that begin with it; empty: every path
    std::string canonical_prefix;     // canonicalize prepends it; empty: answers 0
    bool refuse_open = false;         // create_file succeeds, open answers false
    bool refuse_create = false;       // create_file answers null
    int64_t fail_after_bytes = -1;    // a write that would pass this many bytes takes only up
                                      // to them and answers false; -1: never fails
};

class test_file_system final : public player_object<file_system_service> {
public:
    test_file_system(reference_ledger& ledger, memory_files& files, test_file_system_settings settings)
        : player_object(ledger), files_(files), settings_(std::move(settings)) {}

    int32_t canonicalize(const char* path, string_buffer& out) override;
    int32_t claims_path(const char* path) override;
    file_object* create_file(const char* path) override;

    test_file_system_settings& settings() { return settings_; }

private:
    memory_files& files_;
    test_file_system_settings settings_;
};

// A player host with the in-memory files that its test file systems write.
class test_host : public player::player_host {
public:
    memory_files& files() { return files_; }

    // Registers a file system service with `settings` after those already registered, and
    // answers it (the player keeps its own reference).
    test_file_system& add_test_file_system(test_file_system_settings settings = {});

private:
    // Goes before the base releases the file systems, which do not touch it as they go.
    memory_files files_;
};

}  // namespace vantory::testing
