/*
 * Turns a flat list of figures into Markdown tables and CSV. Nothing is indexed: the table
 * printers take their rows from Workloads and look up each cell with Get, so the order of the Put
 * calls sets the order of the output. A cell without a figure prints as a dash, while the CSV
 * simply has no line for it.
 */
#include "Results.h"

#include <algorithm>
#include <cstdio>

// The precision is chosen before rounding, so 9.996 prints as 10.00 and 99.96 as 100.0.
std::string FormatFigure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f" : value < 100 ? "%.1f" : "%.0f", value);
    return text;
}

// The first match wins: a second figure put under the same four names never reaches a table,
// though WriteCsv still writes it.
std::optional<double> Results::Get(const std::string& keys, std::size_t n, const std::string& peer,
                                   const std::string& measure) const {
    for (const Figure& figure : figures_) {
        if (figure.keys == keys && figure.n == n && figure.peer == peer && figure.measure == measure)
            return figure.value;
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::size_t>> Results::Workloads() const {
    std::vector<std::pair<std::string, std::size_t>> workloads;
    for (const Figure& figure : figures_) {
        const std::pair<std::string, std::size_t> workload{figure.keys, figure.n};
        // A linear search keeps first-seen order, which a sorted set would lose.
        if (std::find(workloads.begin(), workloads.end(), workload) == workloads.end()) workloads.push_back(workload);
    }
    return workloads;
}

void Results::PrintFailures(std::ostream& out) const {
    for (const std::string& failure : failures_) out << "FAILED: " << failure << "\n";
    if (!failures_.empty()) out << "\n";
    for (const std::string& what : leftOut_) out << "Left out: " << what << "\n";
    if (!leftOut_.empty()) out << "\n";
}

void Results::PrintTimes(std::ostream& out, const std::vector<std::string>& peers,
                         const std::vector<std::string>& operations) const {
    for (const auto& [keys, n] : Workloads()) {
        // The first peer's first operation decides whether a workload gets a table, so one with
        // only memory figures gets none. Both lists must be non-empty for front().
        if (!Get(keys, n, peers.front(), operations.front())) continue;
        out << "\n" << keys << ", N = " << n << ", ns per string\n\n| operation |";
        for (const std::string& peer : peers) out << " " << peer << " |";
        out << "\n|---|";
        for (std::size_t i = 0; i < peers.size(); ++i) out << "---:|";
        out << "\n";
        for (const std::string& operation : operations) {
            out << "| " << operation << " |";
            for (const std::string& peer : peers) {
                const std::optional<double> ns = Get(keys, n, peer, operation);
                out << " " << (ns ? FormatFigure(*ns) : "-") << " |";
            }
            out << "\n";
        }
    }
}

void Results::PrintMeasure(std::ostream& out, const std::string& measure, const std::vector<std::string>& peers) const {
    // Rows are gathered before the header is written, so that a measure nobody has prints nothing
    // at all.
    std::string rows;
    for (const auto& [keys, n] : Workloads()) {
        std::string cells;
        bool any = false;
        for (const std::string& peer : peers) {
            const std::optional<double> value = Get(keys, n, peer, measure);
            any = any || value.has_value();
            cells += " " + (value ? FormatFigure(*value) : std::string("-")) + " |";
        }
        if (any) rows += "| " + keys + " | " + std::to_string(n) + " |" + cells + "\n";
    }
    if (rows.empty()) return;
    out << "\n" << measure << "\n\n| keys | N |";
    for (const std::string& peer : peers) out << " " << peer << " |";
    out << "\n|---|---:|";
    for (std::size_t i = 0; i < peers.size(); ++i) out << "---:|";
    out << "\n" << rows;
}

void Results::WriteCsv(std::ostream& out) const {
    out << "keys,n,peer,measure,value\n";
    // Values go out in the stream's own format, by default six significant digits, not through
    // FormatFigure.
    for (const Figure& figure : figures_)
        out << figure.keys << "," << figure.n << "," << figure.peer << "," << figure.measure << "," << figure.value
            << "\n";
}
