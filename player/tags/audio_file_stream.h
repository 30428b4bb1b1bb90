#pragma once
// An audio file as TagLib reads it: opened once, read-only, its head read in one call when it
// is opened, every later read served from that head or read at its offset. TagLib's own file
// stream asks the system for the file's size before most reads and seeks before each one; a
// folder of ten thousand files makes that a good part of a run.
#include <tiostream.h>

#include <string>
#include <vector>

namespace vantory::player {

class audio_file_stream final : public TagLib::IOStream {
public:
    audio_file_stream() = default;
    ~audio_file_stream() override;
    audio_file_stream(const audio_file_stream&) = delete;
    audio_file_stream& operator=(const audio_file_stream&) = delete;

    // Opens the UTF-8 path `path` read-only (so that watchers of its folder see no write) and
    // reads its head. Answers false with `problem` set when it cannot: "cannot open: <the
    // system's reason>", or "not a regular file (a FIFO)" when what was opened is none: a
    // device or FIFO is never read. Call once.
    bool open(const std::string& path, std::string& problem);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    // Read-only: what would change the file does nothing.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return descriptor_ >= 0; }
    void seek(long offset, Position from = Beginning) override;
    void clear() override {}
    long tell() const override { return position_; }
    long length() override { return size_; }

private:
    // Copies what the file holds at [at, at + count) into `into`, from the head where it can;
    // answers the bytes copied (fewer at the end of the file, or when reading fails).
    std::size_t read_at(long at, std::size_t count, char* into);

    int descriptor_ = -1;
#if defined(_WIN32)
    std::wstring name_;
#else
    std::string name_;
#endif
    long size_ = 0;
    long position_ = 0;
    std::vector<char> head_;  // the first bytes of the file
};

}  // namespace vantory::player
