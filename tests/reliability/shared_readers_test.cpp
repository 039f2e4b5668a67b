// Eight threads reading one bag at once (SharedReaders.h), on the classes
// compiled in: under ThreadSanitizer in the tsan preset, which fails on any
// data race, and under Wine in the Windows builds. The inspector checks what
// the slots cannot show: that the flood did switch the bag, under the
// readers, and that its chains are whole afterwards.
#include "reliability/SharedReaders.h"
#include "shared/BagInspector.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {

using shared_readers::Keys;
using shared_readers::Plan;

constexpr int kWatchdogSeconds = 60;

void STDAPICALLTYPE NewBagInProcess(iTermhoard** variable) { com::CreateByName(variable, "cTermhoard", IID_iTermhoard); }

// Rounds of the flood, each on a new bag; the loop that repeats the switch
// a thousand times (repeat-switching.sh) asks for more.
int FloodRounds() {
    const char* asked = std::getenv("TERMHOARD_FLOOD_ROUNDS");
    return asked != nullptr ? std::max(1, std::atoi(asked)) : 4;
}

// Not leak-checked: the strings Item hands out are freed as a client frees
// them, with SysFreeString, which the allocation seam does not see.
class SharedReaders : public testing::Test {};

TEST_F(SharedReaders, EightReadersOfRandomKeysAllAnswerExactly) {
    const Keys keys = Keys::Random(20000, 30);
    com::InterfacePtr<iTermhoard3> bag(shared_readers::Fill(&NewBagInProcess, keys));
    ASSERT_TRUE(bag);
    EXPECT_EQ(shared_readers::ReadTogether(bag.get(), keys, Plan::kAllRead, 2, kWatchdogSeconds), 0);
    EXPECT_FALSE(BagInspector(bag.get()).Keyed()) << "random keys switched the bag";
}

// Adds leave the crafted chains within the budget; the lookups of their
// deepest keys then switch the bag while the other threads read.
TEST_F(SharedReaders, AFloodOfLookupsSwitchesTheBagUnderEightReaders) {
    const Keys keys = Keys::Flood(100);
    for (const Plan plan : {Plan::kOneFloods, Plan::kAllFlood}) {
        for (int round = 0; round < FloodRounds(); ++round) {
            SCOPED_TRACE(testing::Message() << shared_readers::NameOf(plan) << ", round " << round);
            com::InterfacePtr<iTermhoard3> bag(shared_readers::Fill(&NewBagInProcess, keys));
            ASSERT_TRUE(bag);
            const BagInspector inspect(bag.get());
            ASSERT_FALSE(inspect.Keyed()) << "the Adds alone switched the bag";
            ASSERT_EQ(shared_readers::ReadTogether(bag.get(), keys, plan, 1, kWatchdogSeconds), 0);
            ASSERT_TRUE(inspect.Keyed()) << "the lookups never switched the bag";
            ASSERT_TRUE(inspect.HasValidLayout());
            ASSERT_EQ(shared_readers::WrongAnswersAlone(bag.get(), keys), 0);
        }
    }
}

}  // namespace
