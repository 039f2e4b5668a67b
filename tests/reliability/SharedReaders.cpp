#include "reliability/SharedReaders.h"

#include "shared/CollidingKeys.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>

namespace shared_readers {

namespace {

constexpr uint32_t kGroupSize = 6;
constexpr uint32_t kFillersPerGroup = 40;
constexpr std::size_t kFloodKeyLength = 128;
constexpr uint32_t kAbsentPerGroup = 2;
constexpr int32_t kBatch = 64;
constexpr int kMostPrinted = 5;

std::string RandomBytes(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

// Key k of group g: alike but for its last 8 bytes, the group's spread.
std::string AimedKey(uint32_t g, uint32_t k) {
    return KeyOfSpread(std::string(kFloodKeyLength - 8, 'q'), g * 1000u + k, SpreadApart(g));
}

std::string BytesOf(const void* bytes, int32_t length) {
    return length <= 0 ? std::string() : std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// A reader's count of wrong answers, and the first few printed.
class Verdicts {
public:
    explicit Verdicts(std::atomic<int>& printed) : printed_(printed) {}
    void Expect(bool right, const char* slot, const Key& key, long long got) {
        if (right) return;
        ++wrong_;
        if (printed_.fetch_add(1) < kMostPrinted)
            std::fprintf(stderr, "%s of the %zu-byte key of index %d answered %lld\n", slot, key.bytes.size(),
                         static_cast<int>(key.index), got);
    }
    int64_t Wrong() const { return wrong_; }

private:
    std::atomic<int>& printed_;
    int64_t wrong_ = 0;
};

// One lookup of key through slot number slot, of the seven that read one string.
void LookUp(iTermhoard3* bag, const Key& key, int slot, int32_t stored, Verdicts& verdicts) {
    const auto length = static_cast<int32_t>(key.bytes.size());
    const bool present = key.index >= 0;
    switch (slot) {
        case 0: {
            const int32_t got = bag->Find(&key.handle);
            verdicts.Expect(got == key.index, "Find", key, got);
            break;
        }
        case 1: {
            const int32_t got = bag->Contains(&key.handle);
            verdicts.Expect(got == (present ? -1 : 0), "Contains", key, got);
            break;
        }
        case 2: {
            const int32_t got = bag->FindBytes(key.bytes.data(), length);
            verdicts.Expect(got == key.index, "FindBytes", key, got);
            break;
        }
        case 3: {
            const int32_t got = bag->ContainsBytes(key.bytes.data(), length);
            verdicts.Expect(got == (present ? -1 : 0), "ContainsBytes", key, got);
            break;
        }
        case 4: {
            if (!present) break;
            BSTR text = bag->Item(&key.index);
            verdicts.Expect(BytesOf(text, static_cast<int32_t>(SysStringByteLen(text))) == key.bytes, "Item", key,
                            static_cast<long long>(SysStringByteLen(text)));
            SysFreeString(text);
            break;
        }
        case 5: {
            if (!present) break;
            const void* bytes = nullptr;
            int32_t got = 0;
            const int32_t answer = bag->ItemBytes(key.index, &bytes, &got);
            verdicts.Expect(answer == -1 && BytesOf(bytes, got) == key.bytes, "ItemBytes", key, got);
            break;
        }
        default: {
            const int32_t got = bag->Count();
            verdicts.Expect(got == stored, "Count", key, got);
            break;
        }
    }
}
constexpr int kSlots = 7;

// The keys of a batch back to back, and one FindMany for all of them.
void LookUpMany(iTermhoard3* bag, const std::vector<const Key*>& batch, Verdicts& verdicts) {
    std::string bytes;
    std::vector<int32_t> lengths;
    for (const Key* key : batch) {
        bytes += key->bytes;
        lengths.push_back(static_cast<int32_t>(key->bytes.size()));
    }
    std::vector<int32_t> indices(batch.size(), -2);
    const int32_t answered = bag->FindMany(bytes.data(), lengths.data(), static_cast<int32_t>(batch.size()), indices.data());
    verdicts.Expect(answered == static_cast<int32_t>(batch.size()), "FindMany's count", *batch[0], answered);
    for (std::size_t i = 0; i < batch.size(); ++i) verdicts.Expect(indices[i] == batch[i]->index, "FindMany", *batch[i], indices[i]);
}

// What one thread looks up, in order: every key (from an offset of its own,
// so that threads meet on different chains), or the deepest keys, or both.
std::vector<const Key*> ListOf(const Keys& keys, bool reads, bool floods, int thread) {
    std::vector<const Key*> list;
    const std::vector<Key>& all = keys.All();
    const std::size_t offset = all.size() * static_cast<std::size_t>(thread) / kReaders;
    for (std::size_t i = 0; reads && i < all.size(); ++i) {
        if (floods && i < keys.Deepest().size()) list.push_back(&all[keys.Deepest()[i]]);
        list.push_back(&all[(offset + i) % all.size()]);
    }
    for (std::size_t i = 0; !reads && floods && i < keys.Deepest().size(); ++i) list.push_back(&all[keys.Deepest()[i]]);
    return list;
}

// Single lookups through each slot in turn, then the same keys through FindMany.
int64_t Read(iTermhoard3* bag, const std::vector<const Key*>& list, int32_t stored, int passes, int thread,
             std::atomic<int>& printed) {
    Verdicts verdicts(printed);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < list.size(); ++i) LookUp(bag, *list[i], static_cast<int>((i + static_cast<std::size_t>(thread)) % kSlots), stored, verdicts);
        for (std::size_t at = 0; at < list.size(); at += kBatch) {
            const std::size_t end = std::min(list.size(), at + kBatch);
            LookUpMany(bag, std::vector<const Key*>(list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(end)), verdicts);
        }
    }
    return verdicts.Wrong();
}

}  // namespace

Keys::~Keys() {
    for (Key& key : all_) SysFreeString(key.handle);
}

void Keys::Put(std::string bytes, bool stored) {
    Key key;
    key.handle = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
    key.bytes = std::move(bytes);
    if (stored) key.index = stored_++;
    all_.push_back(std::move(key));
}

Keys Keys::Random(std::size_t stored, uint32_t seed) {
    Keys keys;
    std::mt19937 random(seed);
    std::unordered_set<std::string> seen;
    while (keys.all_.size() < 2 * stored) {
        std::string text = RandomBytes(random, 12);
        if (seen.insert(text).second) keys.Put(std::move(text), keys.all_.size() < stored);
    }
    return keys;
}

Keys Keys::Flood(uint32_t groups) {
    Keys keys;
    for (uint32_t g = 0; g < groups; ++g) {
        keys.deepest_.push_back(keys.all_.size());
        for (uint32_t k = 0; k < kGroupSize; ++k) keys.Put(AimedKey(g, k), true);
        for (uint32_t i = 0; i < kFillersPerGroup; ++i) keys.Put("filler " + std::to_string(g * kFillersPerGroup + i), true);
    }
    for (uint32_t g = 0; g < groups; ++g)
        for (uint32_t k = 0; k < kAbsentPerGroup; ++k) keys.Put(AimedKey(g, kGroupSize + k), false);
    return keys;
}

iTermhoard3* Fill(NewTermhoardFunction make, const Keys& keys) {
    iTermhoard* first = nullptr;
    make(&first);
    if (first == nullptr) {
        std::fprintf(stderr, "no bag made\n");
        return nullptr;
    }
    iTermhoard3* bag = nullptr;
    const HRESULT asked = first->QueryInterface(IID_iTermhoard3, reinterpret_cast<void**>(&bag));
    first->Release();
    if (asked != S_OK) {
        std::fprintf(stderr, "no batch face: 0x%08lx\n", static_cast<unsigned long>(asked));
        return nullptr;
    }
    for (const Key& key : keys.All()) {
        if (key.index < 0) continue;
        const int32_t got = bag->Add(&key.handle);
        if (got != key.index) {
            std::fprintf(stderr, "Add of the string for index %d answered %d\n", static_cast<int>(key.index), static_cast<int>(got));
            bag->Release();
            return nullptr;
        }
    }
    return bag;
}

int64_t ReadTogether(iTermhoard3* bag, const Keys& keys, Plan plan, int passes, int watchdogSeconds) {
    std::atomic<bool> go{false};
    std::atomic<int64_t> wrong{0};
    std::atomic<int> printed{0};
    std::mutex mutex;
    std::condition_variable ended;
    int running = kReaders;
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t) {
        const bool floods = plan == Plan::kAllFlood || (plan == Plan::kOneFloods && t == 0);
        const bool reads = plan != Plan::kOneFloods || t != 0;
        threads.emplace_back([&, t, floods, reads] {
            const std::vector<const Key*> list = ListOf(keys, reads, floods, t);
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            wrong += Read(bag, list, keys.StoredCount(), passes, t, printed);
            const std::lock_guard<std::mutex> lock(mutex);
            --running;
            ended.notify_one();
        });
    }
    go.store(true, std::memory_order_release);
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(watchdogSeconds), [&] { return running == 0; })) {
            // The threads cannot be stopped, nor the bag released under them.
            std::fprintf(stderr, "%s: %d of %d readers still inside lookups after %d s: hung\n", NameOf(plan), running,
                         kReaders, watchdogSeconds);
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
    for (std::thread& thread : threads) thread.join();
    return wrong.load();
}

int64_t WrongAnswersAlone(iTermhoard3* bag, const Keys& keys) {
    std::atomic<int> printed{0};
    Verdicts verdicts(printed);
    for (const Key& key : keys.All()) LookUp(bag, key, 2, keys.StoredCount(), verdicts);
    return verdicts.Wrong();
}

const char* NameOf(Plan plan) {
    switch (plan) {
        case Plan::kAllRead: return "eight readers";
        case Plan::kOneFloods: return "one flooding, seven reading";
        default: return "eight flooding";
    }
}

}  // namespace shared_readers
