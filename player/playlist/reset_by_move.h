#pragma once
// A value that a move of its owner takes along and sets back to its first value in the owner
// moved from: for what points into, numbers or counts what the move took, so that the owner
// moved from works as a new one would.
#include <utility>

namespace vantory::player {

template <class T>
class reset_by_move {
public:
    reset_by_move() = default;
    explicit reset_by_move(T value) : value_(value) {}
    reset_by_move(const reset_by_move&) = default;
    reset_by_move& operator=(const reset_by_move&) = default;
    reset_by_move(reset_by_move&& other) noexcept : value_(std::exchange(other.value_, T())) {}
    reset_by_move& operator=(reset_by_move&& other) noexcept {
        value_ = std::exchange(other.value_, T());
        return *this;
    }
    reset_by_move& operator=(T value) {
        value_ = value;
        return *this;
    }

    operator T&() { return value_; }              // NOLINT: read and changed as the value itself
    operator const T&() const { return value_; }  // NOLINT

private:
    T value_ = T();
};

}  // namespace vantory::player
