/*
 * Runs whole key lists through an insertion-ordered hash set and sums the index of each answer as
 * a checksum. Create must come before the other calls that use the set, since Destroy leaves a
 * null pointer.
 */
#include "OrderedSetPeer.h"

void OrderedSetPeer::Create() {
    Destroy();
    set_ = new Set();
}

int64_t OrderedSetPeer::AddAll(KeyList list) {
    int64_t sum = 0;
    for (const std::string& key : Keys(list)) {
        // A key already stored yields its old position: adding a, b, a sums 0 + 1 + 0 = 1.
        const auto where = set_->insert(key).first;
        sum += where - set_->begin();
    }
    return sum;
}

int64_t OrderedSetPeer::FindAll(KeyList list) {
    int64_t sum = 0;
    for (const std::string& key : Keys(list)) {
        const auto where = set_->find(key);
        sum += where == set_->end() ? -1 : where - set_->begin();
    }
    return sum;
}

int64_t OrderedSetPeer::ItemAll(int32_t count) {
    int64_t bytes = 0;
    for (int32_t k = 0; k < count; ++k) {
        const std::string& text = *set_->nth(static_cast<std::size_t>(k));
        // For an empty string text[0] is the terminating zero, so it adds nothing.
        bytes += static_cast<int64_t>(text.size()) + static_cast<unsigned char>(text[0]);
    }
    return bytes;
}

void OrderedSetPeer::Clear() { set_->clear(); }

void OrderedSetPeer::Destroy() {
    delete set_;
    set_ = nullptr;
}
