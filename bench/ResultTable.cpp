/*
 * Collects the figures of a benchmark run and turns them into Markdown tables, a list of goals met
 * or missed, and CSV. Record and Skip append one row per workload and peer, RecordVisits one per
 * workload, and the printing methods look rows up again by key kind, N and peer name. The first
 * entry of peers_ is the reference that ratios and goals are measured from, so that list must not
 * be empty when tables or goals are printed.
 */
#include "ResultTable.h"

#include <cstdio>

namespace {

// Judged against the interner and the ordered set at each N, and against the dictionary at N =
// 100000 only.
const Operation kSpeedGoalOperations[] = {Operation::AddNew, Operation::AddPresent, Operation::FindHit,
                                          Operation::FindMiss};
// Find compares names exactly, so these must equal the names the peers are recorded under. With a
// name that matches no row, its goals drop out of the list instead of showing as missed.
const char* const kHandInterner = "unordered_map+vector";
const char* const kOrderedSet = "tsl::ordered_set";
const char* const kDictionary = "Scripting.Dictionary";

// The pattern must take exactly one double: "%.2fx" with 1.5 gives "1.50x". Text beyond 63
// characters is cut off.
std::string Format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

double Ns(const Timings& timings, Operation operation) {
    return timings.nsPerString[static_cast<std::size_t>(operation)];
}

}  // namespace

void ResultTable::Record(const std::string& keys, std::size_t n, const std::string& peer, const Timings& timings,
                         const MemoryUse& memory) {
    // The empty last field is the reason for skipping; being empty, it marks the row as one that
    // ran.
    rows_.push_back({keys, n, peer, timings, memory, {}});
}

void ResultTable::RecordVisits(const std::string& keys, std::size_t n, const ChainVisits& visits) {
    visits_.push_back({keys, n, visits});
}

// The reason must not be empty, or Find would take the row's default figures for measured ones.
void ResultTable::Skip(const std::string& keys, std::size_t n, const std::string& peer, const std::string& reason) {
    rows_.push_back({keys, n, peer, Timings(), MemoryUse(), reason});
}

// Answers the first matching row that ran, and null for a peer that was skipped or never recorded.
// The pointer leads into rows_, so use it before the next Record or Skip.
const ResultTable::Row* ResultTable::Find(const std::string& keys, std::size_t n, const std::string& peer) const {
    for (const Row& row : rows_) {
        if (row.keys == keys && row.n == n && row.peer == peer && row.skipped.empty()) return &row;
    }
    return nullptr;
}

// Each pair of key kind and N once, in the order first recorded. Skipped rows count too, so a
// workload that no peer ran still gets its table, filled with dashes.
std::vector<ResultTable::Workload> ResultTable::Workloads() const {
    std::vector<Workload> workloads;
    for (const Row& row : rows_) {
        bool known = false;
        for (const Workload& workload : workloads) known = known || (workload.keys == row.keys && workload.n == row.n);
        if (!known) workloads.push_back({row.keys, row.n});
    }
    return workloads;
}

void ResultTable::PrintTables(std::ostream& out) const {
    out << "ns per string (ratio: peer time / Termhoard time, above 1 means Termhoard is faster)\n";
    for (const Workload& workload : Workloads()) {
        out << "\n" << workload.keys << ", N = " << workload.n << "\n\n| operation |";
        for (const std::string& peer : peers_) out << " " << peer << " |";
        out << "\n|---|";
        for (std::size_t i = 0; i < peers_.size(); ++i) out << "---:|";
        out << "\n";
        // Null when the reference peer did not run this workload; the other peers' times are then
        // printed without a ratio.
        const Row* reference = Find(workload.keys, workload.n, peers_.front());
        for (std::size_t op = 0; op < kOperationCount; ++op) {
            const auto operation = static_cast<Operation>(op);
            out << "| " << OperationName(operation) << " |";
            for (const std::string& peer : peers_) {
                const Row* row = Find(workload.keys, workload.n, peer);
                if (row == nullptr) {
                    out << " - |";
                    continue;
                }
                const double ns = Ns(row->timings, operation);
                // One decimal below 100 ns and none from there on: 12.34 prints as 12.3, and 256.7
                // as 257.
                out << " " << Format(ns < 100 ? "%.1f" : "%.0f", ns);
                // The reference gets no ratio to itself. A peer at 50 ns beside a reference at 20
                // ns shows 2.50x.
                if (row != reference && reference != nullptr)
                    out << " (" << Format("%.2fx", ns / Ns(reference->timings, operation)) << ")";
                out << " |";
            }
            out << "\n";
        }
        // Held back until the table is complete, because a line between its rows would break the
        // Markdown.
        for (const std::string& peer : peers_) {
            const Row* row = Find(workload.keys, workload.n, peer);
            if (row != nullptr && !row->timings.correct)
                out << "\nWRONG RESULT: " << peer << " " << row->timings.mismatch << "\n";
        }
    }
    for (const Row& row : rows_) {
        if (!row.skipped.empty())
            out << "\n" << row.peer << " not run for " << row.keys << ", N = " << row.n << ": " << row.skipped << "\n";
    }
}

void ResultTable::PrintMemory(std::ostream& out) const {
    out << "\nPeak heap per distinct string, from an empty count to the last Add (bytes asked for / with block "
           "headers and rounding / heap blocks)\n\n| keys | N | peer | bytes | footprint | blocks |\n|---|---:|---|---:|---:|---:|\n";
    for (const Row& row : rows_) {
        // A row whose memory was not counted is left out, so that its figures are not read as a
        // measured cost.
        if (!row.skipped.empty() || !row.memory.counted) continue;
        out << "| " << row.keys << " | " << row.n << " | " << row.peer << " | "
            << Format("%.1f", row.memory.bytesPerString) << " | " << Format("%.1f", row.memory.footprintPerString)
            << " | " << Format("%.2f", row.memory.blocksPerString) << " |\n";
    }
}

void ResultTable::PrintVisits(std::ostream& out) const {
    out << "\nEntries Termhoard reads per lookup, mean over the stored keys (hit) and over the misses\n\n"
           "| keys | N | per hit | per miss |\n|---|---:|---:|---:|\n";
    for (const Visits& row : visits_) {
        out << "| " << row.keys << " | " << row.n << " | " << Format("%.2f", row.visits.perHit) << " | "
            << Format("%.2f", row.visits.perMiss) << " |\n";
    }
}

// True when no judged goal was missed. A goal whose peer has no row is not judged and does not
// count against the result, so a table without rows answers true.
bool ResultTable::PrintGoals(std::ostream& out) const {
    bool allMet = true;
    // Prints each goal as it is judged and carries on after a miss, so the list shows all the
    // misses; once allMet is false it stays false.
    auto verdict = [&](bool met, const std::string& what) {
        allMet = allMet && met;
        out << (met ? "met:    " : "MISSED: ") << what << "\n";
    };
    out << "\nGoals\n\n";
    for (const Workload& workload : Workloads()) {
        const std::string where = workload.keys + " N=" + std::to_string(workload.n);
        const Row* termhoard = Find(workload.keys, workload.n, peers_.front());
        // Every goal compares with the reference peer's own row, so without one the workload has
        // nothing to judge.
        if (termhoard == nullptr) continue;
        verdict(termhoard->timings.correct, where + " Termhoard answers correctly");
        const Row* interner = Find(workload.keys, workload.n, kHandInterner);
        const Row* ordered = Find(workload.keys, workload.n, kOrderedSet);
        for (const Operation operation : kSpeedGoalOperations) {
            const double own = Ns(termhoard->timings, operation);
            const std::string name = where + " " + OperationName(operation);
            if (interner != nullptr)
                verdict(own <= Ns(interner->timings, operation),
                        name + ": " + Format("%.1f", own) + " ns <= " + kHandInterner + " " +
                            Format("%.1f", Ns(interner->timings, operation)));
            if (ordered != nullptr)
                verdict(own <= Ns(ordered->timings, operation),
                        name + ": " + Format("%.1f", own) + " ns <= " + kOrderedSet + " " +
                            Format("%.1f", Ns(ordered->timings, operation)));
        }
        if (ordered != nullptr) {
            for (const Operation operation : {Operation::ClearRefill, Operation::Destroy}) {
                const double own = Ns(termhoard->timings, operation);
                verdict(own <= Ns(ordered->timings, operation),
                        where + " " + OperationName(operation) + ": " + Format("%.1f", own) + " ns <= " +
                            kOrderedSet + " " + Format("%.1f", Ns(ordered->timings, operation)));
            }
        }
        // A new bag in place of a full one means releasing that one too.
        const double clear = Ns(termhoard->timings, Operation::ClearRefill);
        verdict(clear <= Ns(termhoard->timings, Operation::NewBagRefill),
                where + " Clear+refill " + Format("%.1f", clear) + " ns <= release+new+refill " +
                    Format("%.1f", Ns(termhoard->timings, Operation::NewBagRefill)) + " (a new bag beside the full one: " +
                    Format("%.1f", Ns(termhoard->timings, Operation::AddNew)) + ")");
        // The footprint is judged at a million keys only, and only between peers whose memory was
        // both counted.
        if (workload.n == 1000000 && termhoard->memory.counted) {
            for (const Row* peer : {interner, ordered}) {
                if (peer == nullptr || !peer->memory.counted) continue;
                verdict(termhoard->memory.footprintPerString <= peer->memory.footprintPerString,
                        where + " heap footprint " + Format("%.1f", termhoard->memory.footprintPerString) + " <= " +
                            peer->peer + " " + Format("%.1f", peer->memory.footprintPerString));
            }
        }
        for (const Visits& row : visits_) {
            if (row.keys != workload.keys || row.n != workload.n) continue;
            // The unrounded mean is judged but two decimals are printed: 1.504 is missed although
            // it shows as 1.50.
            verdict(row.visits.perHit <= 1.5,
                    where + " entries read per hit " + Format("%.2f", row.visits.perHit) + " <= 1.5");
        }
        const Row* dictionary = Find(workload.keys, workload.n, kDictionary);
        if (workload.n == 100000 && dictionary != nullptr) {
            for (const Operation operation : kSpeedGoalOperations) {
                // The dictionary's time goes on top, so larger is better: 5000 ns against 40 ns is
                // 125 and meets the goal. The text is rounded, so 99.6 is missed while it shows as
                // 100x.
                const double ratio = Ns(dictionary->timings, operation) / Ns(termhoard->timings, operation);
                verdict(ratio >= 100, where + " " + OperationName(operation) + " " + Format("%.0fx", ratio) +
                                          " faster than " + kDictionary);
            }
        }
    }
    return allMet;
}

// One line per measure, so a new measure adds lines and leaves the columns as they are. Fields are
// written without quotes, which means that no key kind, peer or operation name may contain a
// comma. Skipped rows leave no line here; their reasons appear only below the tables.
void ResultTable::WriteCsv(std::ostream& out) const {
    out << "keys,n,peer,measure,value\n";
    for (const Row& row : rows_) {
        if (!row.skipped.empty()) continue;
        for (std::size_t op = 0; op < kOperationCount; ++op)
            out << row.keys << "," << row.n << "," << row.peer << "," << OperationName(static_cast<Operation>(op))
                << "," << row.timings.nsPerString[op] << "\n";
        if (row.memory.counted) {
            out << row.keys << "," << row.n << "," << row.peer << ",heap bytes," << row.memory.bytesPerString << "\n";
            out << row.keys << "," << row.n << "," << row.peer << ",heap footprint," << row.memory.footprintPerString
                << "\n";
        }
    }
    // Visits are recorded without a peer; they belong to the reference container and go out under
    // its name.
    for (const Visits& row : visits_) {
        out << row.keys << "," << row.n << "," << peers_.front() << ",visits per hit," << row.visits.perHit << "\n";
        out << row.keys << "," << row.n << "," << peers_.front() << ",visits per miss," << row.visits.perMiss << "\n";
    }
}
