#include "Goals.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Goal {
    const char* peer;       // whose figure is judged
    const char* measure;    // an operation's name or another measure
    const char* reference;  // the peer whose same figure it is divided by; null: the figure itself
    double atMost;
    const char* keys = nullptr;  // the one key set it applies to; null: all
    std::size_t n = 0;           // the one N it applies to; 0: all
    const char* arch = nullptr;  // the one build it applies to; null: all
};

constexpr const char* kBag = "Termhoard";
constexpr const char* kBytesFace = "Termhoard bytes";
constexpr const char* kSet = "tsl::ordered_set";
constexpr const char* kSetFromBytes = "tsl from bytes";
constexpr const char* kInterner = "unordered_map+vector";
constexpr std::size_t kMillion = 1000000;

const Goal kGoals[] = {
    {kBag, "Add new", kSet, 0.85},
    {kBag, "Add present", kSet, 0.8},
    {kBag, "Find hit", kSet, 0.8},
    {kBag, "Find miss", kSet, 0.85},
    {kBag, "Clear", kSet, 0.6},
    {kBag, "Refill after Clear", kSet, 0.85},
    {kBag, "Destroy full", kSet, 0.5},
    {kBag, "Add new", kInterner, 1},
    {kBag, "Add present", kInterner, 1},
    {kBag, "Find hit", kInterner, 1},
    {kBag, "Find miss", kInterner, 1},
    {kBag, "Clear", kInterner, 1},
    {kBag, "Refill after Clear", kInterner, 1},
    {kBag, "Destroy full", kInterner, 1},
    {kBag, "records read per hit", nullptr, 1.5},
    {kBag, "heap B per string", kSet, 1, nullptr, kMillion},
    {kBag, "committed B per string", nullptr, 40, "len12", kMillion, "x86"},
    {kBag, "committed B per string", kSet, 1, "len12", kMillion, "x64"},
    {kBytesFace, "Find hit", kSetFromBytes, 1},
    {kBytesFace, "Add new", kSetFromBytes, 0.85},
    {kBytesFace, "Item", kSetFromBytes, 2},
};

bool AppliesTo(const Goal& goal, const std::string& keys, std::size_t n) {
    return (goal.keys == nullptr || keys == goal.keys) && (goal.n == 0 || n == goal.n);
}

std::string Describe(const Goal& goal) {
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", goal.atMost);
    std::string text = std::string(goal.peer) + " " + goal.measure;
    text += goal.reference == nullptr ? std::string(" <= ") + bound
                                      : std::string(" / ") + goal.reference + " <= " + bound;
    if (goal.keys != nullptr) text += std::string(", ") + goal.keys;
    if (goal.n != 0) text += ", N = " + std::to_string(goal.n);
    return text;
}

// The goal's figure on one workload, when the run has it.
std::optional<double> FigureOf(const Goal& goal, const Results& results, const std::string& keys, std::size_t n) {
    const std::optional<double> own = results.Get(keys, n, goal.peer, goal.measure);
    if (!own || goal.reference == nullptr) return own;
    const std::optional<double> other = results.Get(keys, n, goal.reference, goal.measure);
    if (!other) return std::nullopt;
    return *own / *other;
}

}  // namespace

bool JudgeGoals(const Results& results, const std::string& arch, std::ostream& out) {
    std::vector<std::string> keySets;
    std::vector<std::size_t> sizes;
    for (const auto& [keys, n] : results.Workloads()) {
        if (std::find(keySets.begin(), keySets.end(), keys) == keySets.end()) keySets.push_back(keys);
        if (std::find(sizes.begin(), sizes.end(), n) == sizes.end()) sizes.push_back(n);
    }
    std::sort(sizes.begin(), sizes.end());
    int met = 0;
    int missed = 0;
    std::string tables;
    // A table per goal: a row per key set, a column per N.
    for (const Goal& goal : kGoals) {
        if (goal.arch != nullptr && arch != goal.arch) continue;
        std::string rows;
        for (const std::string& keys : keySets) {
            std::string row = "| " + keys + " |";
            bool any = false;
            for (const std::size_t n : sizes) {
                const std::optional<double> value =
                    AppliesTo(goal, keys, n) ? FigureOf(goal, results, keys, n) : std::nullopt;
                if (!value) {
                    row += " |";
                    continue;
                }
                any = true;
                const bool ok = *value <= goal.atMost;
                (ok ? met : missed) += 1;
                char cell[48];
                std::snprintf(cell, sizeof cell, ok ? " %.2f |" : " **%.2f missed** |", *value);
                row += cell;
            }
            if (any) rows += row + "\n";
        }
        if (rows.empty()) continue;
        tables += "\n" + Describe(goal) + "\n\n| keys |";
        for (const std::size_t n : sizes) tables += " N = " + std::to_string(n) + " |";
        tables += "\n|---|";
        for (std::size_t i = 0; i < sizes.size(); ++i) tables += "---:|";
        tables += "\n" + rows;
    }
    out << "\n## Goals: " << met << " met, " << missed << " missed\n" << tables;
    return missed == 0;
}
