#pragma once
// Reference accounting for the player's own service objects, so that a test (or the player's
// test mode) can check that every reference handed out was given back.
#include <atomic>
#include <cstdint>
#include <utility>

#include "kit/service.h"

namespace vantory::player {

// Counts references to player objects that are held outside the player.
class reference_ledger {
public:
    void took() { ++outstanding_; }
    void gave_back() { --outstanding_; }
    // References handed out and not yet given back.
    int64_t outstanding() const { return outstanding_; }

private:
    std::atomic<int64_t> outstanding_{0};
};

// A player object implementing `Interface` with a reference count. Made either as the
// player's own (its creator's reference is not counted, and goes with `release_own`) or as
// handed out (the one reference belongs to the caller and is counted).
template <class Interface>
class player_object : public Interface {
public:
    explicit player_object(reference_ledger& ledger) : ledger_(ledger) {}

    int32_t add_ref() override {
        ledger_.took();
        return ++count_;
    }
    int32_t release() override {
        ledger_.gave_back();
        return drop();
    }
    service_base* query(const class_id&) override { return nullptr; }

    // Gives up the player's own reference.
    void release_own() { drop(); }
    // Marks the creator's reference as handed out, and answers the object.
    Interface* hand_out() {
        ledger_.took();
        return this;
    }
    reference_ledger& ledger() const { return ledger_; }

protected:
    virtual ~player_object() = default;
    // Called when the last reference goes; objects kept in a block of many go back to it instead.
    virtual void last_reference_gone() { delete this; }

private:
    int32_t drop() {
        const int32_t left = --count_;
        if (left == 0) last_reference_gone();
        return left;
    }

    reference_ledger& ledger_;
    std::atomic<int32_t> count_{1};
};

}  // namespace vantory::player
