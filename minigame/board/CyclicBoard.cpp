/*
 * Models a row of places that each step through 0..steps - 1 and wrap, and compares them with a
 * solution. Saved boards come in through read(), which only checks and converts; set() then stores
 * the result, so a bad save never disturbs the current values.
 */
#include "minigame/board/CyclicBoard.h"

#include <cmath>

namespace vh::minigame {

// At least one step is kept, so the modulo in turn() never divides by zero. If the lists differ in
// length or hold a value out of range, the board stays empty: it cannot turn and never counts as
// solved.
CyclicBoard::CyclicBoard(int steps, std::vector<int> start, std::vector<int> solution) : steps_(steps > 0 ? steps : 1) {
    if (start.size() == solution.size() && valid(start) && valid(solution)) {
        values_ = std::move(start);
        solution_ = std::move(solution);
    }
}

bool CyclicBoard::valid(const std::vector<int>& v) const {
    for (int x : v)
        if (x < 0 || x >= steps_) return false;
    return true;
}

bool CyclicBoard::turn(std::size_t i) {
    if (i >= values_.size()) return false;
    // With 8 steps, 7 becomes (7 + 1) % 8 = 0.
    values_[i] = (values_[i] + 1) % steps_;
    return true;
}

bool CyclicBoard::solved() const { return !values_.empty() && values_ == solution_; }

bool CyclicBoard::set(const std::vector<int>& values) {
    if (values.size() != values_.size() || !valid(values)) return false;
    values_ = values;
    return true;
}

std::optional<std::vector<int>> CyclicBoard::read(const nlohmann::json& saved, int unit) const {
    if (!saved.is_array() || saved.size() != values_.size() || unit <= 0) return std::nullopt;
    std::vector<int> out;
    out.reserve(saved.size());
    for (const auto& e : saved) {
        if (!e.is_number()) return std::nullopt;
        const double d = e.get<double>();
        // Refuses fractions and huge values before the cast, which would be undefined for a number
        // too large for the integer type.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e6) return std::nullopt;
        const long long whole = static_cast<long long>(d);
        // With a unit of 45, 270 reads as 6 and 100 is refused. 360 passes here as 8, but valid()
        // then rejects it on a board of 8 steps.
        if (whole % unit != 0) return std::nullopt;
        out.push_back(static_cast<int>(whole / unit));
    }
    if (!valid(out)) return std::nullopt;
    return out;
}

nlohmann::json CyclicBoard::write(int unit) const {
    nlohmann::json a = nlohmann::json::array();
    // The reverse of read() with the same unit: 6 with a unit of 45 is written as 270.
    for (int v : values_) a.push_back(v * unit);
    return a;
}

}  // namespace vh::minigame
