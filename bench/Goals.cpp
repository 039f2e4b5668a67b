#include "Goals.h"

#include "Median.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Goal {
    const char* peer;       // whose figure is judged
    const char* measure;    // an operation's name or another measure
    const char* reference;  // the peer whose figure it is divided by; null: the figure itself
    double atMost;
    const char* keys = nullptr;  // the one key set it applies to; null: all
    std::size_t n = 0;           // the one N it applies to; 0: all
    // The reference's measure when it is not the same as the judged one.
    const char* referenceMeasure = nullptr;
    // Judged once, on the median over every workload, rather than on each:
    // for two builds of one library, whose figures differ by the machine's
    // noise alone where the code is the same.
    bool onMedian = false;
};

constexpr const char* kBag = "Termhoard";
constexpr const char* kBaseline = "Termhoard baseline";
constexpr const char* kBytesFace = "Termhoard bytes";
constexpr const char* kSet = "tsl::ordered_set";
constexpr const char* kSetOnVector = "tsl on vector";
constexpr const char* kInterner = "unordered_map+vector";
constexpr const char* kRobin = "tsl::robin_set+vector";
constexpr const char* kBaselineBytes = "Termhoard baseline bytes";
constexpr std::size_t kMillion = 1000000;

const char* const kLookups[] = {"Add new", "Add present", "Find hit", "Find miss"};
const char* const kHandleFace[] = {"Add new", "Add present", "Find hit", "Find miss", "Item",
                                   "Clear", "Refill after Clear", "Clear+refill", "Destroy full"};

std::vector<Goal> MakeGoals() {
    std::vector<Goal> goals;
    goals.push_back({kBag, "committed B per string", nullptr, 32, "len12", kMillion});
    // A few long strings among many short ones cost their bytes and the
    // short ones' own figure, after the fill and after Clear and a refill.
    goals.push_back({kBag, "mix committed / its parts", nullptr, 1.1});
    goals.push_back({kBag, "mix committed after Clear+refill / its parts", nullptr, 1.1});
    // The bytes face against the peers given the same plain bytes.
    for (const char* set : {kSet, kSetOnVector}) {
        for (const char* operation : kLookups) goals.push_back({kBytesFace, operation, set, 0.8});
    }
    for (const char* operation : kLookups) goals.push_back({kBytesFace, operation, kInterner, 1});
    // The fastest open-addressing set here, with the strings in a vector.
    for (const char* operation : kLookups) goals.push_back({kBytesFace, operation, kRobin, 1});
    goals.push_back({kBytesFace, "Clear+refill", kRobin, 1});
    goals.push_back({kBytesFace, "Clear+refill", kSet, 0.7});
    goals.push_back({kBytesFace, "Clear+refill", kSetOnVector, 0.7});
    goals.push_back({kBytesFace, "Clear+refill", kInterner, 0.8});
    goals.push_back({kBytesFace, "Destroy full", kSet, 0.5});
    goals.push_back({kBytesFace, "Destroy full", kSetOnVector, 0.5});
    // Reading a string back, against the least its call can cost.
    goals.push_back({kBytesFace, "Item", kBytesFace, 2, nullptr, 0, "Count (empty slot call)"});
    goals.push_back({kBag, "Item", kBag, 1.1, nullptr, 0, "SysAllocStringByteLen+SysFreeString"});
    // Both faces against the baseline build, in the same process: no slower
    // on the median over the workloads, and no workload beyond the noise of
    // a shared machine.
    for (const auto& [face, baseline] : {std::pair{kBag, kBaseline}, std::pair{kBytesFace, kBaselineBytes}}) {
        for (const char* operation : kHandleFace) {
            goals.push_back({face, operation, baseline, 1.00, nullptr, 0, nullptr, true});
            goals.push_back({face, operation, baseline, 1.05});
        }
    }
    // Many strings a call, each batch gathered from where the caller keeps
    // them, against one call per string.
    for (const char* batch : {"Termhoard batch 16", "Termhoard batch 256", "Termhoard batch 4096"}) {
        for (const char* operation : kLookups) goals.push_back({batch, operation, kBytesFace, 1});
    }
    goals.push_back({kBag, "records read per hit", nullptr, 1.5});
    goals.push_back({kBag, "keyed hash switches", nullptr, 0});
    return goals;
}

bool AppliesTo(const Goal& goal, const std::string& keys, std::size_t n) {
    return (goal.keys == nullptr || keys == goal.keys) && (goal.n == 0 || n == goal.n);
}

std::string Describe(const Goal& goal) {
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", goal.atMost);
    std::string text = std::string(goal.peer) + " " + goal.measure;
    if (goal.reference != nullptr) {
        text += std::string(" / ") + goal.reference;
        if (goal.referenceMeasure != nullptr) text += std::string(" ") + goal.referenceMeasure;
    }
    text += std::string(" <= ") + bound;
    if (goal.keys != nullptr) text += std::string(", ") + goal.keys;
    if (goal.n != 0) text += ", N = " + std::to_string(goal.n);
    if (goal.onMedian) text += ", on the median over the workloads";
    return text;
}

// The goal's figure on one workload, when the run has it.
std::optional<double> FigureOf(const Goal& goal, const Results& results, const std::string& keys, std::size_t n) {
    const std::optional<double> own = results.Get(keys, n, goal.peer, goal.measure);
    if (!own || goal.reference == nullptr) return own;
    const char* measure = goal.referenceMeasure != nullptr ? goal.referenceMeasure : goal.measure;
    const std::optional<double> other = results.Get(keys, n, goal.reference, measure);
    if (!other) return std::nullopt;
    return *own / *other;
}

}  // namespace

bool JudgeGoals(const Results& results, std::ostream& out) {
    std::vector<std::string> keySets;
    std::vector<std::size_t> allSizes;
    for (const auto& [keys, n] : results.Workloads()) {
        if (std::find(keySets.begin(), keySets.end(), keys) == keySets.end()) keySets.push_back(keys);
        if (std::find(allSizes.begin(), allSizes.end(), n) == allSizes.end()) allSizes.push_back(n);
    }
    std::sort(allSizes.begin(), allSizes.end());
    int met = 0;
    int missed = 0;
    std::string tables;
    // A table per goal: a row per key set, a column per N that has a figure.
    for (const Goal& goal : MakeGoals()) {
        const auto figure = [&](const std::string& keys, std::size_t n) {
            return AppliesTo(goal, keys, n) ? FigureOf(goal, results, keys, n) : std::nullopt;
        };
        std::vector<std::size_t> sizes;
        for (const std::size_t n : allSizes) {
            if (std::any_of(keySets.begin(), keySets.end(), [&](const std::string& keys) { return figure(keys, n); }))
                sizes.push_back(n);
        }
        if (sizes.empty()) continue;
        std::string rows;
        std::vector<double> values;
        for (const std::string& keys : keySets) {
            std::string row = "| " + keys + " |";
            bool any = false;
            for (const std::size_t n : sizes) {
                const std::optional<double> value = figure(keys, n);
                if (!value) {
                    row += " |";
                    continue;
                }
                any = true;
                values.push_back(*value);
                const bool ok = goal.onMedian || *value <= goal.atMost;
                if (!goal.onMedian) (ok ? met : missed) += 1;
                char cell[48];
                std::snprintf(cell, sizeof cell, ok ? " %.2f |" : " **%.2f missed** |", *value);
                row += cell;
            }
            if (any) rows += row + "\n";
        }
        tables += "\n" + Describe(goal) + "\n\n| keys |";
        for (const std::size_t n : sizes) tables += " N = " + std::to_string(n) + " |";
        tables += "\n|---|";
        for (std::size_t i = 0; i < sizes.size(); ++i) tables += "---:|";
        tables += "\n" + rows;
        if (goal.onMedian) {
            const double median = Median(values);
            const bool ok = median <= goal.atMost;
            (ok ? met : missed) += 1;
            char line[64];
            std::snprintf(line, sizeof line, ok ? "\nmedian %.2f\n" : "\nmedian **%.2f missed**\n", median);
            tables += line;
        }
    }
    out << "\n## Goals: " << met << " met, " << missed << " missed\n" << tables;
    return missed == 0;
}
