#pragma once
// A test player with a playlist of scripted entries, wired to the component, with an
// in-memory file system and call logging off: what the export benchmarks run against.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "export/output_format.h"
#include "export/output_line.h"
#include "tests/support/test_file_system.h"

namespace vantory::bench {

// What a `copy_format` measures when asked for its header, once every line has been collected.
struct lines_probe {
    const output_line_list* lines = nullptr;
    std::size_t entries = 0;
    std::size_t held_bytes = 0;  // output_line_list::held_bytes()
    std::size_t text_bytes = 0;  // the bytes of the lines' texts
    std::size_t heap_bytes = 0;  // heap in use then, less the heap in use before the first entry
    std::size_t heap_at_start = 0;
};

// The simple format: no spec, no header or footer, each line written as it is with "\n".
// With a probe, get_default_format (called once the file is open, before the first entry)
// notes the heap in use, and get_header measures the lines; both still answer false.
class copy_format : public output_format {
public:
    explicit copy_format(lines_probe* probe) : probe_(probe) {}
    service_base* query(const class_id&) override { return nullptr; }
    void get_name(string_buffer& out) override { out.replace("Copy"); }
    bool get_description(string_buffer&) override { return false; }
    void get_file_types(string_buffer& out) override { out.replace("Text|*.txt"); }
    bool get_default_format(string_buffer&) override;
    bool get_header(string_buffer& out) override;
    bool get_footer(string_buffer&) override { return false; }
    void format_line(string_buffer& line, int32_t, int32_t) override { line.append("\n", 1); }

protected:
    ~copy_format() = default;

private:
    lines_probe* probe_;
};

// Heap bytes in use, from the allocator's own count.
std::size_t heap_in_use();

class bench_playlist {
public:
    // A playlist of `entries` lines like "Artist 17 - Title 17\t3:45", lengths of 100 to 400 s.
    explicit bench_playlist(std::size_t entries);
    ~bench_playlist();
    bench_playlist(const bench_playlist&) = delete;
    bench_playlist& operator=(const bench_playlist&) = delete;

    // Registers the only output format, made by `make` for every request.
    void use_format(player::registry::factory make);
    // The bytes the last export wrote.
    const std::string& written() { return host_.files().contents["out.txt"]; }
    // A new file object open for writing at the export's path; the caller releases it.
    file_object* open_output();
    const std::vector<std::string>& texts() const { return texts_; }

private:
    testing::test_host host_;
    std::vector<std::string> texts_;
};

}  // namespace vantory::bench
