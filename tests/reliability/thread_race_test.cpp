// Threads of one process sharing the library's classes: counts changed by
// several threads at once through every slot that changes them, and first
// bags made by racing threads after the ladder was reset as a fresh load
// leaves it. The tsan preset runs these under ThreadSanitizer, which also
// reports any data race among them.
#include "core/Primes.h"
#include "shared/BagInspector.h"
#include "support/TestSupport.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 20000;
constexpr int kLoads = 10;
constexpr int32_t kWordsPerBag = 400;    // three growths: 53, 97, 193, 389, then 769
constexpr int32_t kTableAfterFill = 769;

// Runs work(i) for i in 0 .. kThreads - 1, each on a thread of its own, all
// let go at once so that their calls overlap.
template <class Work>
void RunTogether(Work work) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&go, &work, i] {
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            work(i);
        });
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads) thread.join();
}

class Threads : public LeakCheckedTest {};

TEST_F(Threads, CountsStayExactWhileThreadsChangeThemAtOnce) {
    com::InterfacePtr<iTermhoard> bag = MakeBag();
    ASSERT_TRUE(bag);
    std::vector<iTermhoard*> references(kThreads, bag.get());
    for (iTermhoard* reference : references) reference->AddRef();  // one for each thread, which ends it
    std::atomic<int> wrongAnswers{0};

    RunTogether([&](int i) {
        com::InterfacePtr<iTermhoard> mine(references[static_cast<std::size_t>(i)]);
        com::InterfacePtr<IClassFactory> factory;
        if (mine->QueryInterface(IID_IClassFactory, factory.put_void()) != S_OK) {
            ++wrongAnswers;
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            // This thread holds two references, so no answer may drop below 2.
            void* unknown = nullptr;
            const bool right = mine->AddRef() >= 3 && mine->Release() >= 2 &&
                               mine->QueryInterface(IID_IUnknown, &unknown) == S_OK &&
                               static_cast<IUnknown*>(unknown)->Release() >= 2 && factory->LockServer(1) == S_OK &&
                               factory->LockServer(0) == S_OK;
            if (!right) ++wrongAnswers;
        }
    });

    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_REF(bag.get(), 1);
}

TEST_F(Threads, RacingFirstBagsAfterAFreshLoadAllClimbTheLadder) {
    std::vector<com::UniqueString> words;
    for (int32_t i = 0; i < kWordsPerBag; ++i) words.push_back(MakeString("word" + std::to_string(i)));

    for (int load = 0; load < kLoads; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ResetPrimes();
        std::vector<int32_t> tableSizes(kThreads, 0);
        std::atomic<int> wrongIndices{0};
        RunTogether([&](int i) {
            com::InterfacePtr<iTermhoard> bag = MakeBag();
            if (!bag) return;
            for (int32_t n = 0; n < kWordsPerBag; ++n) {
                if (bag->Add(words[static_cast<std::size_t>(n)].address()) != n) ++wrongIndices;
            }
            tableSizes[static_cast<std::size_t>(i)] = BagInspector(bag.get()).TableSize();
        });
        EXPECT_EQ(wrongIndices.load(), 0);
        EXPECT_EQ(tableSizes, std::vector<int32_t>(kThreads, kTableAfterFill));
    }
}

}  // namespace
