// Eight threads of one client reading a bag of Termhoard.dll at once
// (SharedReaders.h): a bag of random keys, then rounds of bags flooded with
// keys that collide on the unkeyed spread, which a lookup switches to the
// keyed hash while the others read. Every answer is checked; a watchdog
// fails the run when the readers hang.
//
//   readers_client [ROUNDS]   (rounds of each flood, 3 by default)
#include "reliability/SharedReaders.h"
// The plain C clients' loader, whose header is C's alone.
extern "C" {
#include "LoadedLibrary.h"
}

#include <cstdio>
#include <cstdlib>

namespace {

using shared_readers::Keys;
using shared_readers::Plan;

constexpr int kWatchdogSeconds = 60;

// The plan on a new bag of keys; the wrong answers under it and after it.
int64_t WrongAnswers(NewTermhoardFunction make, const Keys& keys, Plan plan, int passes) {
    iTermhoard3* bag = shared_readers::Fill(make, keys);
    if (bag == nullptr) return 1;
    const int64_t wrong = shared_readers::ReadTogether(bag, keys, plan, passes, kWatchdogSeconds) +
                          shared_readers::WrongAnswersAlone(bag, keys);
    bag->Release();
    return wrong;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    LoadedLibrary library = LoadTermhoard();
    if (library.newTermhoard == nullptr) {
        std::fprintf(stderr, "Termhoard.dll or its export not found\n");
        return 1;
    }
    int64_t wrong = WrongAnswers(library.newTermhoard, Keys::Random(20000, 30), Plan::kAllRead, 2);
    std::printf("%s on random keys: %lld wrong\n", shared_readers::NameOf(Plan::kAllRead), static_cast<long long>(wrong));
    const Keys flood = Keys::Flood(100);
    for (const Plan plan : {Plan::kOneFloods, Plan::kAllFlood}) {
        int64_t wrongOfPlan = 0;
        for (int round = 0; round < rounds; ++round) wrongOfPlan += WrongAnswers(library.newTermhoard, flood, plan, 1);
        std::printf("%s, %d rounds of a flood: %lld wrong\n", shared_readers::NameOf(plan), rounds,
                    static_cast<long long>(wrongOfPlan));
        wrong += wrongOfPlan;
    }
    UnloadTermhoard(&library);
    std::printf(wrong == 0 ? "every answer right\n" : "wrong answers\n");
    return wrong == 0 ? 0 : 1;
}
