// Per-request objects whose references are added and dropped from several threads at once.
// Under ThreadSanitizer (the `tsan` preset) a count that is not changed atomically, or a last
// release that does not see the other threads' work before the object goes, is a report.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "export/output_format.h"
#include "formats/built_in_formats.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/service_factory.h"
#include "kit/service.h"

namespace vantory {
namespace {

constexpr int thread_count = 8;
constexpr int rounds = 2000;

// Runs `work(thread_index)` on `thread_count` threads started together.
template <class Work>
void on_threads(Work work) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < thread_count; ++index) {
        threads.emplace_back([&go, &work, index] {
            while (!go.load()) std::this_thread::yield();
            work(index);
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
}

// An object whose threads each write a slot of their own before dropping their reference;
// the destructor reads every slot, so it must come after all the writes.
class probe : public service_base {
public:
    explicit probe(std::atomic<int>& destroyed) : destroyed_(destroyed) {}
    service_base* query(const class_id&) override { return nullptr; }
    int32_t slots[thread_count] = {};

protected:
    ~probe() {
        int32_t sum = 0;
        for (int32_t slot : slots) sum += slot;
        destroyed_ += sum == thread_count ? 1 : 1000;
    }

private:
    std::atomic<int>& destroyed_;
};

TEST(reference_count_threads, the_last_release_from_any_thread_frees_the_object_once_after_all_work) {
    for (int round = 0; round < rounds / 10; ++round) {
        std::atomic<int> destroyed{0};
        per_request_object<probe>* object = per_request_object<probe>::create(destroyed);
        ASSERT_NE(object, nullptr);
        for (int index = 1; index < thread_count; ++index) object->add_ref();  // one per thread
        on_threads([object](int index) {
            object->slots[index] = 1;
            object->release();
        });
        EXPECT_EQ(destroyed.load(), 1) << "round " << round;
    }
}

// The component's two formats, as their factories make them.
std::vector<service_factory*> format_factories() {
    std::vector<service_factory*> factories;
    for (service_factory* factory = ambrel_get_interface(nullptr, 0)->get_factory_list(); factory;
         factory = factory->get_next()) {
        if (same_class(factory->get_class_id(), output_format::id)) factories.push_back(factory);
    }
    return factories;
}

TEST(reference_count_threads, formats_shared_between_threads_count_every_reference) {
    const std::vector<service_factory*> factories = format_factories();
    ASSERT_EQ(factories.size(), 2u);
    for (service_factory* factory : factories) {
        auto* format = static_cast<output_format*>(factory->create());
        ASSERT_NE(format, nullptr);
        std::atomic<int32_t> low_answers{0};
        on_threads([format, &low_answers](int) {
            for (int round = 0; round < rounds; ++round) {
                // The creator's reference is held throughout, so every answer is at least 2
                // after an add_ref and at least 1 after a release.
                if (format->add_ref() < 2) ++low_answers;
                growable_string line("A & B\t1:00");
                format->format_line(line, 5, 9);
                if (format->release() < 1) ++low_answers;
            }
        });
        EXPECT_EQ(low_answers.load(), 0);
        EXPECT_EQ(format->add_ref(), 2) << "a reference was lost or gained";
        EXPECT_EQ(format->release(), 1);
        EXPECT_EQ(format->release(), 0);
    }
}

TEST(reference_count_threads, formats_made_on_one_thread_and_released_on_others) {
    const std::vector<service_factory*> factories = format_factories();
    std::vector<output_format*> made;
    for (int index = 0; index < rounds; ++index) {
        auto* format = static_cast<output_format*>(factories[size_t(index) % factories.size()]->create());
        ASSERT_NE(format, nullptr);
        for (int extra = 1; extra < thread_count; ++extra) format->add_ref();
        made.push_back(format);
    }
    // Every thread drops one reference of every object, in its own order; whichever is last
    // frees it.
    std::atomic<int> freed{0};
    on_threads([&made, &freed](int index) {
        for (size_t at = 0; at < made.size(); ++at) {
            output_format* format = made[(at * 7 + size_t(index) * 131) % made.size()];
            if (format->release() == 0) ++freed;
        }
    });
    EXPECT_EQ(freed.load(), rounds);
}

}  // namespace
}  // namespace vantory
