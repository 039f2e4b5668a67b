/*
 * Passes a key set to the bag in batches: a pass copies up to batch_ strings into one shared
 * buffer, notes their lengths, and makes one call for them all. Load has to come first because it
 * sizes the buffers, and Create because it makes the bag. The key set is only pointed at, so it
 * must stay alive until Unload or the next Load.
 */
#include "BatchPeer.h"

#include "TermhoardPeer.h"

#include <algorithm>
#include <numeric>

// Gathered from the caller's strings themselves, as a caller of the batch
// face would.
void BatchPeer::Load(const KeySet& keys, const KeyViews&) {
    keys_ = &keys;
    inOrder_.resize(keys.present.size());
    std::iota(inOrder_.begin(), inOrder_.end(), 0u);
    std::size_t longest = 0;
    for (const auto* list : {&keys.present, &keys.absent}) {
        for (const std::string& text : *list) longest = std::max(longest, text.size());
    }
    // Room for the worst batch, every string as long as the longest of either list: with a longest
    // of 12 and a batch of 16, 192 bytes. Sum copies without a bounds check because of this.
    bytes_.assign(longest * static_cast<std::size_t>(batch_), '\0');
    lengths_.assign(static_cast<std::size_t>(batch_), 0);
    indices_.assign(static_cast<std::size_t>(batch_), 0);
}

void BatchPeer::Unload() {
    keys_ = nullptr;
    bytes_.clear();
    inOrder_.clear();
    lengths_.clear();
    indices_.clear();
}

void BatchPeer::Create() {
    Destroy();
    iTermhoard* first = nullptr;
    TermhoardFactory(Build::Current)(&first);
    first->QueryInterface(IID_iTermhoard3, reinterpret_cast<void**>(&bag_));
    // QueryInterface took a reference of its own, so bag_ is left holding the one that Destroy
    // gives back.
    first->Release();
}

void BatchPeer::Destroy() {
    if (bag_ != nullptr) bag_->Release();
    bag_ = nullptr;
}

const std::vector<uint32_t>& BatchPeer::OrderOf(KeyList list) const {
    return list == KeyList::Present ? inOrder_ : list == KeyList::Lookups ? keys_->lookupOrder : keys_->missOrder;
}

int64_t BatchPeer::ReadKeys(KeyList list) {
    const std::vector<std::string>& texts = list == KeyList::Absent ? keys_->absent : keys_->present;
    int64_t sum = 0;
    for (const uint32_t k : OrderOf(list)) sum += LengthAndFirstByte(texts[k].data(), texts[k].size());
    return sum;
}

int64_t BatchPeer::Sum(KeyList list, Call call) {
    const std::vector<std::string>& texts = list == KeyList::Absent ? keys_->absent : keys_->present;
    const std::vector<uint32_t>& order = OrderOf(list);
    int64_t sum = 0;
    for (std::size_t first = 0; first < order.size(); first += static_cast<std::size_t>(batch_)) {
        // The last batch may be short: 100 keys in batches of 16 make six full calls and one of 4.
        const std::size_t count = std::min(order.size() - first, static_cast<std::size_t>(batch_));
        char* end = bytes_.data();
        for (std::size_t j = 0; j < count; ++j) {
            const std::string& text = texts[order[first + j]];
            std::memcpy(end, text.data(), text.size());
            end += text.size();
            lengths_[j] = static_cast<int32_t>(text.size());
        }
        const auto strings = static_cast<int32_t>(count);
        if (call == Call::AddMany) {
            bag_->AddMany(bytes_.data(), lengths_.data(), strings, indices_.data());
        } else {
            bag_->FindMany(bytes_.data(), lengths_.data(), strings, indices_.data());
        }
        // Only the first count entries belong to this call; a short batch leaves older answers
        // behind them.
        for (std::size_t j = 0; j < count; ++j) sum += indices_[j];
    }
    return sum;
}
