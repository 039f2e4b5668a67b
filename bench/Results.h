// Every figure of one run, each named by its key set, N, peer and measure
// (an operation's ns per string, a memory figure per string, records read
// per hit); printed as tables and written as CSV.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct Figure {
    std::string keys;
    std::size_t n;
    std::string peer;
    std::string measure;
    double value;
};

class Results {
public:
    void Put(Figure figure) { figures_.push_back(std::move(figure)); }
    std::optional<double> Get(const std::string& keys, std::size_t n, const std::string& peer,
                              const std::string& measure) const;
    // A failure that makes the run's figures suspect (a wrong answer, a probe
    // that did not report); printed first.
    void Fail(std::string what) { failures_.push_back(std::move(what)); }
    // A workload that this process's address space could not hold; printed
    // first too, and it makes no figure suspect.
    void LeaveOut(std::string what) { leftOut_.push_back(std::move(what)); }
    bool Failed() const { return !failures_.empty(); }

    // The key sets and N that have figures, in the order they were measured.
    std::vector<std::pair<std::string, std::size_t>> Workloads() const;

    void PrintFailures(std::ostream& out) const;
    // One table of ns per string for each workload, a column per peer.
    void PrintTimes(std::ostream& out, const std::vector<std::string>& peers,
                    const std::vector<std::string>& operations) const;
    // The figures of one measure, a row per workload and a column per peer.
    void PrintMeasure(std::ostream& out, const std::string& measure, const std::vector<std::string>& peers) const;
    void WriteCsv(std::ostream& out) const;

private:
    std::vector<Figure> figures_;
    std::vector<std::string> failures_;
    std::vector<std::string> leftOut_;
};

// A figure as the tables print it: two decimals below 10, one below 100, none above.
std::string FormatFigure(double value);
