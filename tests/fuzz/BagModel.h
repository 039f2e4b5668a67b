// What a bag must answer, kept the simplest way: the strings by index and
// an index by string.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BagModel {
public:
    int32_t Add(const std::string& text) {
        const auto [place, added] = indices_.emplace(text, static_cast<int32_t>(strings_.size()));
        if (added) strings_.push_back(text);
        return place->second;
    }

    int32_t Find(const std::string& text) const {
        const auto place = indices_.find(text);
        return place == indices_.end() ? -1 : place->second;
    }

    int32_t Count() const { return static_cast<int32_t>(strings_.size()); }

    // The empty string outside 0 .. Count() - 1.
    std::string Item(int32_t index) const {
        if (index < 0 || index >= Count()) return {};
        return strings_[static_cast<std::size_t>(index)];
    }

    void Clear() {
        strings_.clear();
        indices_.clear();
    }

private:
    std::vector<std::string> strings_;
    std::unordered_map<std::string, int32_t> indices_;
};
