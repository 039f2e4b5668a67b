// Collects the measurements of one run and prints them: a table of ns per
// string for each key set and N, each peer's ratio to Termhoard, the heap use
// per string, the goals met or missed, and a CSV for the plot.
#pragma once

#include "ChainCensus.h"
#include "Workload.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

class ResultTable {
public:
    explicit ResultTable(std::vector<std::string> peers) : peers_(std::move(peers)) {}

    void Record(const std::string& keys, std::size_t n, const std::string& peer, const Timings& timings,
                const MemoryUse& memory);
    // The entries Termhoard's lookups read in one workload.
    void RecordVisits(const std::string& keys, std::size_t n, const ChainVisits& visits);
    // A peer left out of one workload, with the reason.
    void Skip(const std::string& keys, std::size_t n, const std::string& peer, const std::string& reason);

    void PrintTables(std::ostream& out) const;
    void PrintMemory(std::ostream& out) const;
    void PrintVisits(std::ostream& out) const;
    // Answers whether every goal was met.
    bool PrintGoals(std::ostream& out) const;
    void WriteCsv(std::ostream& out) const;

private:
    struct Row {
        std::string keys;
        std::size_t n;
        std::string peer;
        Timings timings;
        MemoryUse memory;
        std::string skipped;  // why the peer did not run, or empty
    };
    struct Workload {
        std::string keys;
        std::size_t n;
    };
    struct Visits {
        std::string keys;
        std::size_t n;
        ChainVisits visits;
    };

    const Row* Find(const std::string& keys, std::size_t n, const std::string& peer) const;
    std::vector<Workload> Workloads() const;

    std::vector<std::string> peers_;  // the first is Termhoard, the reference
    std::vector<Row> rows_;
    std::vector<Visits> visits_;
};
