/*
 * Takes message lines from one thread and writes them to a stream on another, using two buffers
 * that change places. add() packs lines into queued_, hand_over() swaps it with the emptied
 * handed_, and run() writes that out. handed_full_ says whose turn it is with handed_, and one
 * condition variable announces changes both ways. When no thread can be started, the same
 * write_lines() runs on the calling thread, so the order of lines stays the same.
 */
#include "player/services/echo_writer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "player/services/messages.h"

namespace vantory::player {

namespace {

// The thread writes lines in batches of about a stream buffer: the stream writes what it holds
// at that size anyway.
constexpr std::size_t batch_size = std::size_t(1) << 16;
// What this thread queues before it hands it over: waking the other thread costs more than
// a few thousand lines are worth.
constexpr std::size_t hand_over_size = std::size_t(1) << 20;

// Sizes lie at any offset between the packed bytes, so they are copied out with memcpy rather than
// read through a possibly misaligned pointer.
std::size_t take_size(const char* from, std::size_t& at) {
    std::size_t size = 0;
    std::memcpy(&size, from + at, sizeof size);
    at += sizeof size;
    return size;
}

}  // namespace

std::string text_in_pieces::joined() const {
    std::string text;
    text.reserve(size());
    text.append(first);
    for (std::string_view piece : rest) text.append(piece);
    return text;
}

void echo_writer::add(std::string_view source, const text_in_pieces& text) {
    const std::size_t text_size = text.size();
    const std::size_t source_size = source.size();
    // A record is two sizes, then the bytes: with 8-byte sizes, source "ab" and text "cde" take 16
    // + 5 = 21.
    const std::size_t needed = queued_.size + 2 * sizeof(std::size_t) + source_size + text_size;
    if (needed > queued_.capacity) {
        // The first buffer gets 1048576 + 65536 = 1114112 bytes. As the queue is handed over at
        // 1048576, it need not grow while records stay within 65536 bytes; a larger one at least
        // doubles it or gets exactly what it needs.
        const std::size_t capacity = std::max({needed, 2 * queued_.capacity, hand_over_size + batch_size});
        // Allocated before queued_ is touched, so a std::bad_alloc leaves the earlier lines as
        // they were.
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (queued_.size > 0) std::memcpy(bytes.get(), queued_.bytes.get(), queued_.size);
        queued_.bytes = std::move(bytes);
        queued_.capacity = capacity;
    }
    char* out = queued_.bytes.get() + queued_.size;
    const auto put = [&out](const void* bytes, std::size_t size) {
        // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
        if (size == 0) return;
        std::memcpy(out, bytes, size);
        out += size;
    };
    put(&source_size, sizeof source_size);
    put(&text_size, sizeof text_size);
    put(source.data(), source_size);
    put(text.first.data(), text.first.size());
    for (std::string_view piece : text.rest) put(piece.data(), piece.size());
    queued_.size = needed;
    if (queued_.size >= hand_over_size) hand_over();
}

void echo_writer::write_lines(queue& queued, std::string& line) const {
    line.clear();
    const char* const bytes = queued.bytes.get();
    for (std::size_t at = 0; at < queued.size;) {
        const std::size_t source_size = take_size(bytes, at);
        const std::size_t text_size = take_size(bytes, at);
        const std::string_view source(bytes + at, source_size);
        const std::string_view text(bytes + at + source_size, text_size);
        // Moved on before the line is built, so the `continue` in the catch goes to the next
        // record, not to this one again.
        at += source_size + text_size;
        try {
            append_message_line(line, source, {text, {}});
            line += '\n';
        } catch (const std::bad_alloc&) {
            // No room for more of the line: what is in it goes first, then this line in
            // pieces, as a log short of memory writes it.
            std::fwrite(line.data(), 1, line.size(), stream_);
            line.clear();
            echo_without_memory(stream_, source, {text, {}});
            continue;
        }
        if (line.size() >= batch_size) {
            std::fwrite(line.data(), 1, line.size(), stream_);
            line.clear();
        }
    }
    std::fwrite(line.data(), 1, line.size(), stream_);
    line.clear();
    // Only the size is reset: the storage stays for the next lines once the buffers are swapped
    // back.
    queued.size = 0;
}

void echo_writer::hand_over() {
    if (!thread_.joinable() && !without_thread_) {
        try {
            thread_ = start_thread([this] { run(); });
        } catch (const std::system_error&) {
            // Lasting: after one failed start, later calls write directly and do not try again.
            without_thread_ = true;
        } catch (const std::bad_alloc&) {
            without_thread_ = true;
        }
    }
    if (without_thread_) {
        write_lines(queued_, line_);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Holds the caller back while the previous buffer is being written, so no more than two
    // buffers exist and lines cannot pile up without limit.
    changed_.wait(lock, [this] { return !handed_full_; });
    std::swap(handed_, queued_);
    handed_full_ = true;
    lock.unlock();
    changed_.notify_all();
}

void echo_writer::run() {
    std::string line;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return handed_full_ || stopping_; });
        // Reached with nothing handed over only when stopping_ is set, so a buffer handed over
        // just before the stop is still written.
        if (!handed_full_) return;
        // Unlocked for the slow writing, so that hand_over() can take the mutex and wait on the
        // condition instead.
        lock.unlock();
        // handed_ is this thread's until handed_full_ is false again.
        write_lines(handed_, line);
        lock.lock();
        handed_full_ = false;
        changed_.notify_all();
    }
}

void echo_writer::finish() {
    // Must come before stopping_ is set: the thread may leave as soon as it sees that flag and an
    // empty handed_.
    if (queued_.size > 0) hand_over();
    if (!thread_.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // Reset for the next thread, which would otherwise return at its first wait. No lock is
    // needed, as join() has ended the only other user.
    stopping_ = false;
}

}  // namespace vantory::player
