#pragma once
// The bytes of an export on their way to the file: header, lines and footer gather in one large
// buffer that goes to the file a chunk at a time, rather than one write per line.
#include <cstddef>
#include <cstdint>

#include "host/interfaces/file_system_service.h"
#include "kit/string_buffer.h"

namespace vantory {

// Between `start_piece` and `end_piece` the buffer shows one piece alone (a line, the header),
// as a string_buffer that a format rewrites in place; the bytes before it are not its text.
// Allocation failure leaves the piece as it was and is counted (see `allocation_failures`).
// Nothing here throws.
class output_buffer final : public string_buffer {
public:
    // Bytes gathered before they go to the file in one write; until a chunk has gone, a small
    // chunk's worth.
    static constexpr std::size_t chunk_size = std::size_t(1) << 20;
    static constexpr std::size_t small_chunk_size = std::size_t(1) << 16;

    explicit output_buffer(file_object& file) : file_(file) {}
    output_buffer(const output_buffer&) = delete;
    output_buffer& operator=(const output_buffer&) = delete;
    ~output_buffer();

    // Starts the next piece with a copy of the `length` bytes of `text`; answers false when
    // memory ran out.
    bool start_piece(const char* text, int32_t length);
    // Ends the piece: its bytes as they are now follow those before it to the file, written
    // once a chunk is full. Answers false when a write failed; nothing more is written then.
    bool end_piece();
    // Writes every byte gathered so far; answers false when the file did not take them all.
    bool flush();

    const char* get_text() const override;
    void append(const char* text, int32_t max_length) override;
    void set(const char* text, int32_t max_length) override;
    void truncate(int32_t length) override;
    int32_t get_length() const override { return int32_t(used_ - piece_start_); }

    using string_buffer::append;

private:
    // Makes room for a piece of `length` bytes (and a NUL); answers false, counted, when memory
    // cannot be had.
    bool make_room(int64_t length);

    file_object& file_;
    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;  // the bytes `bytes_` holds, the NUL's included
    std::size_t used_ = 0;      // gathered and not yet written, the piece included
    std::size_t piece_start_ = 0;
    std::size_t flush_at_ = small_chunk_size;  // the bytes gathered that go to the file
    std::size_t written_ = 0;                  // bytes that went to the file, up to a chunk
    bool failed_ = false;
};

}  // namespace vantory
